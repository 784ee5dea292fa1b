/*
 * Writes and reads form-encoded text: parse cuts at "&" and at the first "=" before decode touches
 * a piece, so an escaped "%26" or "%3D" stays data inside its name or value.
 */
#include "connect/form_urlencoded.hpp"

#include "wire/percent.hpp"
#include "wire/utf8.hpp"

namespace velmorada::connect {
namespace {

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

// "+" is a space here and only here, before the escapes are decoded: "%2B" stays a plus.
std::string decode(std::string_view piece) {
  std::string spaced(piece);
  for (char& c : spaced)
    if (c == '+') c = ' ';
  return wire::utf8_lossy(wire::percent_decode(spaced));
}

}  // namespace

std::string encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (unreserved(c)) out += static_cast<char>(c);
    else if (c == ' ') out += '+';
    else wire::append_percent_escape(out, c);
  }
  return out;
}

Pairs parse(std::string_view query) {
  Pairs pairs;
  std::size_t start = 0;
  // With start equal to size() the piece is empty and start moves to size() + 1, which ends the
  // loop; an empty query gives no pairs this way.
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    std::string_view piece = query.substr(start, end - start);
    if (!piece.empty()) {
      std::size_t eq = piece.find('=');
      if (eq == std::string_view::npos) pairs.emplace_back(decode(piece), std::string());
      else pairs.emplace_back(decode(piece.substr(0, eq)), decode(piece.substr(eq + 1)));
    }
    start = end + 1;
  }
  return pairs;
}

// The pointer leads into `pairs` and lasts only while that vector is unchanged; null means no such
// name, unlike a name with an empty value.
const std::string* first(const Pairs& pairs, std::string_view name) {
  for (const auto& [k, v] : pairs)
    if (k == name) return &v;
  return nullptr;
}

}  // namespace velmorada::connect
