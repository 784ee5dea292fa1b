#pragma once
// A collection record becomes its one COLLECTION row: plain fields, its type, its rules in the
// rules cell grammar, its member handles, image and search-engine fields, and its metafields.
#include <string>
#include <vector>

#include "csv/collection_rules.hpp"
#include "download/record.hpp"
#include "download/row_sink.hpp"

namespace velmorada::download {

// One recorded column of a collection export, with what its cell is made from.
struct CollectionColumn {
  enum class Kind { Type, Field, ImageSrc, ImageAlt, SeoTitle, SeoDescription, Rules, Products, Metafield, Empty };
  std::string name;
  Kind kind = Kind::Empty;
  std::string key;  // the record key of a Field, the metafield alias of a Metafield
};

// The columns as recorded; a metafield column reads the alias its export query selected it under.
std::vector<CollectionColumn> collection_columns(const std::vector<std::string>& names);

// The rule set of a smart collection's "ruleSet" object.
csv::RuleSet rule_set_of(const JValue& rule_set);

std::string_view collection_cell(const Record& record, const CollectionColumn& column, RowSink& sink);

RowsResult flush_collection(const Record& record, const std::vector<CollectionColumn>& columns, RowSink& sink);

}  // namespace velmorada::download
