#pragma once
// The metafield columns of a CSV ("metafields.<namespace>.<key>", "variantMetafields.<namespace>.<key>")
// and the metafield entries one row yields for them. The columns are classified once per plan; each
// row then only coerces its non-empty cells.
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "import_plan/cells.hpp"
#include "import_plan/metafield_coerce.hpp"
#include "records/records.hpp"

namespace velmorada::import_plan {

using import_plan::SortedJson;

// "namespace.key" to the metafield type of the store's definition.
using TypeMap = std::unordered_map<std::string, std::string>;
// A later definition with the same name replaces an earlier one.
TypeMap metafield_type_map(const std::vector<records::MetafieldDefinition>& defs);

// Where a plan collects what the rows could not use.
struct PlanIssues {
  std::set<std::string> unknown_metafields;  // columns without a definition, sorted
  std::vector<std::string> coercion_errors;  // in the order they arise
};

struct MetafieldColumn {
  std::size_t index;
  std::string name;  // "namespace.key"
  std::string namespace_;
  std::string key;
  std::optional<std::string> type;  // none: the store has no such definition
  import_plan::TypeRule rule;
};

// The headers that start with `prefix` and have a "." after it, with their definitions' types.
std::vector<MetafieldColumn> classify_metafield_columns(const Headers& headers, std::string_view prefix,
                                                        const TypeMap& types);

// One metafield entry {key, namespace, type, value}; the column it came from outlives it.
struct Metafield {
  const MetafieldColumn* column;
  std::string value;
};
using Metafields = std::vector<Metafield>;

// The entry as an object of a productSet or collection input.
SortedJson to_json(const Metafield& m);
SortedJson to_json(const Metafields& list);

// The metafield entries of one row, in column order. Cells without a definition go to the unknown
// set, cells that do not fit their type to the errors.
Metafields extract_metafields(const std::vector<MetafieldColumn>& columns, const Row& row,
                              const import_plan::LabelResolver* resolver, PlanIssues& issues);

}  // namespace velmorada::import_plan
