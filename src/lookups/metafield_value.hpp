#pragma once
// Gives a metafield's text value its JSON type from the metafield's type name, so the preview shows
// numbers, booleans and structured values where the platform sends them as text.
#include <optional>
#include <string>

#include "wire/json_read.hpp"

namespace velmorada::lookups {

// Never fails: a value that does not fit its declared type stays a JSON string, unchanged.
Json coerce_metafield_value(const std::string& value, const std::optional<std::string>& type);

}  // namespace velmorada::lookups
