#pragma once
// Lenient reading of answers taken as plain JSON: a missing member, or one of another JSON type,
// reads as nothing, so the caller can skip it without a message.
#include <optional>
#include <string>
#include <string_view>

#include "wire/json_read.hpp"

namespace velmorada::graphql {

// The member `key` of `v` when `v` is an object that has it; null members included.
inline const Json* member(const Json& v, std::string_view key) {
  if (!v.is_object()) return nullptr;
  auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

// The text of member `key` when it is a JSON string.
inline const std::string* text_member(const Json& v, std::string_view key) {
  const Json* m = member(v, key);
  return m && m->is_string() ? &m->get_ref<const std::string&>() : nullptr;
}

// The elements of member `key` when it is an array.
inline const Json* array_member(const Json& v, std::string_view key) {
  const Json* m = member(v, key);
  return m && m->is_array() ? m : nullptr;
}

// The messages of a non-empty `userErrors` list, in order, joined by "; " (elements without a
// text message add nothing); none when the list is absent, empty or not a list.
inline std::optional<std::string> user_error_text(const Json& payload) {
  const Json* errors = array_member(payload, "userErrors");
  if (!errors || errors->empty()) return std::nullopt;
  std::string joined;
  bool first = true;
  for (const auto& e : *errors) {
    const std::string* message = text_member(e, "message");
    if (!message) continue;
    if (!first) joined += "; ";
    joined += *message;
    first = false;
  }
  return joined;
}

// From a connection object: its pageInfo's endCursor, when hasNextPage is the JSON value true and
// endCursor is a text. Anything else ends the paging.
inline std::optional<std::string> next_page_cursor(const Json& connection) {
  const Json* page = member(connection, "pageInfo");
  if (!page) return std::nullopt;
  const Json* more = member(*page, "hasNextPage");
  const std::string* cursor = text_member(*page, "endCursor");
  if (!more || !more->is_boolean() || !more->get<bool>() || !cursor) return std::nullopt;
  return *cursor;
}

// A cursor variable: the text, or null before the first page.
inline Json cursor_value(const std::optional<std::string>& cursor) { return cursor ? Json(*cursor) : Json(nullptr); }

}  // namespace velmorada::graphql
