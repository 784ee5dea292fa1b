#pragma once
// Just enough of a GraphQL reader for the fake: the first root field of a document's first
// operation (comments, the operation keyword, its name, variable definitions, directives, aliases
// and leading fragment definitions skipped) and that field's arguments, with variables resolved.
#include <optional>
#include <string>
#include <string_view>

#include "wire/json_read.hpp"

namespace velmorada::testing::gql {

struct RootField {
  std::string name;                 // e.g. "bulkOperationRunQuery"
  Json arguments = Json::object();  // literal values as JSON; $variables replaced by their values (null when unset)
};

// None when the text does not get as far as a first field.
std::optional<RootField> first_root_field(std::string_view document, const Json& variables);

}  // namespace velmorada::testing::gql
