/*
 * Turns outside text into GraphQL string literals in one pass over its bytes; quote only wraps
 * what escape returns, so both follow the same escaping rules.
 */
#include "graphql/text.hpp"

#include <fmt/format.h>

namespace velmorada::graphql {

std::string escape(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (char ch : s) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the c < 0x20 test
    // below.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{:04X}", static_cast<unsigned>(c));
        else out += ch;
    }
  }
  return out;
}

std::string quote(std::string_view s) {
  // Built by appending: GCC 12 at -O3 takes `"\"" + std::string&&` for an overlapping copy and warns.
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  out += escape(s);
  out += '"';
  return out;
}

}  // namespace velmorada::graphql
