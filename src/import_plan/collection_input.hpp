#pragma once
// One row of an edited collections CSV as the platform's CollectionInput: plain fields, image, SEO,
// metafields, and by collection type either the member products or the smart-collection rules.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "import_plan/cells.hpp"
#include "import_plan/metafield_coerce.hpp"
#include "import_plan/metafields.hpp"
#include "records/records.hpp"

namespace velmorada::import_plan {

using import_plan::Headers;
using import_plan::MetafieldColumn;
using import_plan::PlanIssues;
using import_plan::Row;
using import_plan::SortedJson;

// Product handle to product gid; the first entry with a gid counts.
using HandleResolver = std::unordered_map<std::string, std::string>;
std::optional<HandleResolver> handle_resolver(const std::vector<records::HandleResolution>& handles);

// "namespace.key" to the definition's gid; a later definition replaces an earlier one.
using DefinitionIds = std::unordered_map<std::string, std::string>;
DefinitionIds definition_ids(const std::vector<records::MetafieldDefinition>& defs);

// The header roles of a collections CSV, found once per plan.
struct CollectionColumns {
  std::size_t type_meta = 0, id = 0, command = 0;  // "TYPE", "id", "COMMAND"
  std::optional<std::size_t> hash, type, rules, products;
  std::optional<std::size_t> image_src, image_alt, seo_title, seo_description;
  std::vector<std::pair<std::size_t, std::string>> plain_fields;  // header position, input key
  std::vector<MetafieldColumn> metafields;
  std::vector<std::size_t> hashed;  // the data columns, in header order

  static std::optional<CollectionColumns> classify(const Headers& headers, const import_plan::TypeMap& types);
};

struct CollectionContext {
  const CollectionColumns& columns;
  const import_plan::LabelResolver* labels;  // none when no label is known
  const HandleResolver* handles;             // none when no handle was resolved
  const DefinitionIds& product_definitions;
  const DefinitionIds& variant_definitions;
  const Rows& rows;  // the file's rows, which messages name by number
};

struct CollectionIssues {
  PlanIssues& plan;
  std::vector<std::string>& guard_warnings;
};

// The products a custom collection's row names, in cell order (repeats left out). `complete` is
// false when a handle did not resolve: the row then does not say which products belong.
struct MemberList {
  std::vector<std::string> gids;
  bool complete = true;
};

// A row as the CollectionInput of its line, with the members it names (custom collections with a
// "products" column). A created collection gets its first members in `input`; an existing one's
// membership is never part of its input.
struct CollectionBuild {
  SortedJson input;
  std::optional<MemberList> members;
};

// None when the row cannot be planned; its messages are then already recorded.
std::optional<CollectionBuild> build_collection_input(const CollectionContext& ctx, const Row& row, bool creates,
                                                      CollectionIssues issues);

// The label collection messages name a row by: its first cell, quoted.
std::string row_label(const Row& row);

}  // namespace velmorada::import_plan
