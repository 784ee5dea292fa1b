#pragma once
// Small readings shared by the translation commands: the user errors of a mutation payload and
// the log form of an optional argument.
#include <optional>
#include <string>

#include "graphql/answer.hpp"
#include "log/log.hpp"

namespace velmorada::translations {

// The messages of a non-empty `userErrors` list, in order, joined by "; " (elements without a
// text message add nothing); none when the list is absent, empty or not a list.
inline std::optional<std::string> user_error_text(const Json& payload) {
  const Json* errors = graphql::array_member(payload, "userErrors");
  if (!errors || errors->empty()) return std::nullopt;
  std::string joined;
  bool first = true;
  for (const auto& e : *errors) {
    const std::string* message = graphql::text_member(e, "message");
    if (!message) continue;
    if (!first) joined += "; ";
    joined += *message;
    first = false;
  }
  return joined;
}

// Some("text") or None.
inline std::string optional_field(const std::optional<std::string>& v) {
  return v ? "Some(" + log::quoted(*v) + ")" : std::string("None");
}

}  // namespace velmorada::translations
