#include "wire/quoted.hpp"

#include <cstdint>

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace velmorada::wire {
namespace {

// Characters written as \u{…}.
bool needs_unicode_escape(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return true;
    case U_SPACE_SEPARATOR: return c != ' ';
    default: return u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND);
  }
}

// The short escape of `c`, or none.
std::string_view short_escape(UChar32 c) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case 0: return "\\0";
    default: return {};
  }
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const auto n = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < n) {
    // Log fields are mostly plain ASCII: runs of it are copied without asking ICU.
    int32_t run = i;
    while (run < n && p[run] >= 0x20 && p[run] < 0x7F && p[run] != '"' && p[run] != '\\') ++run;
    if (run > i) {
      out.append(text.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(run - i)));
      i = run;
      continue;
    }
    int32_t start = i;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0) {  // a byte that is not UTF-8 shows as the replacement character
      out += "\xEF\xBF\xBD";
      continue;
    }
    if (auto e = short_escape(c); !e.empty()) out += e;
    else if (needs_unicode_escape(c)) out += fmt::format("\\u{{{:x}}}", static_cast<uint32_t>(c));
    else out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
  }
  out += '"';
}

std::string quoted(std::string_view text) {
  std::string out;
  append_quoted(out, text);
  return out;
}

}  // namespace velmorada::wire
