#pragma once
// Text from outside (a filter, a metafield namespace or key) that goes inside a query we build is
// always written as a GraphQL string literal, so no value can end the string early or add syntax.
#include <string>
#include <string_view>

namespace velmorada::graphql {

// `s` as a GraphQL string literal, quotes included: backslash and double quote are preceded by a
// backslash, line feed, carriage return, tab, backspace and form feed use their short escapes, and
// every other control character (below U+0020, and U+007F) is written as \u00XX (upper-case hex).
// A format of its own, kept apart from the JSON string writer (wire/json_write.hpp) on purpose:
// query texts are sent and compared byte for byte, and this one escapes U+007F, which JSON leaves.
std::string quote(std::string_view s);

// The same escaping without the surrounding quotes.
std::string escape(std::string_view s);

}  // namespace velmorada::graphql
