// Log redaction of the secrets that answers carry: signed links (result files, partial results,
// staged-upload targets) hold their credentials in the query string, and a staged-upload target's
// form parameters are credentials themselves.
#include <string.h>  // memmem

#include <cctype>
#include <cstdint>
#include <cstring>

#include "log/redact.hpp"

namespace velmorada::log {
namespace {

constexpr std::string_view kRedacted = "[redacted]";
constexpr std::string_view kStagedTargetsKey = "\"stagedTargets\"";
constexpr std::string_view kParametersKey = "\"parameters\"";

// Where `key` next occurs in `s` from `from` on, or npos. Every key starts with a quote, and an
// answer has one every few bytes: a search led by its first byte stopped at each of them.
std::size_t find_key(std::string_view s, std::string_view key, std::size_t from) {
  if (from >= s.size()) return std::string_view::npos;
  const void* at = ::memmem(s.data() + from, s.size() - from, key.data(), key.size());
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - s.data()) : std::string_view::npos;
}

// The end of the JSON string that starts with the quote at `open` (one past its closing quote).
std::size_t string_end(std::string_view s, std::size_t open) {
  std::size_t i = open + 1;
  while (i < s.size()) {
    if (s[i] == '\\') i += 2;
    else if (s[i] == '"') return i + 1;
    else ++i;
  }
  return s.size();
}

std::size_t skip_space(std::string_view s, std::size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  return i;
}

// Copies the JSON value at `i` to `out` with every string that is not an object key replaced, and
// returns the position after it. Only arrays and objects are walked; anything else is left as is.
std::size_t copy_with_values_hidden(std::string_view text, std::size_t i, std::string& out) {
  if (i >= text.size() || (text[i] != '[' && text[i] != '{')) return i;
  std::string nesting;  // the open brackets
  bool expect_key = false;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      std::size_t end = string_end(text, i);
      if (!nesting.empty() && nesting.back() == '{' && expect_key) out.append(text.substr(i, end - i));
      else out += "\"[redacted]\"";
      i = end;
      continue;
    }
    out += c;
    ++i;
    if (c == '{' || c == '[') {
      nesting += c;
      expect_key = c == '{';
    } else if (c == '}' || c == ']') {
      if (!nesting.empty()) nesting.pop_back();
      if (nesting.empty()) break;
      expect_key = false;
    } else if (c == ':') {
      expect_key = false;
    } else if (c == ',') {
      expect_key = nesting.back() == '{';
    }
  }
  return i;
}

// Hides the values inside every "stagedTargets" member: a staged upload's target URL and form
// parameters (policy, signature, credential) grant the upload and must not reach a log.
std::string hide_staged_targets(std::string_view text) {
  constexpr std::string_view kKey = kStagedTargetsKey;
  std::string out;
  std::size_t i = 0;
  for (std::size_t at = find_key(text, kKey, 0); at != std::string_view::npos; at = find_key(text, kKey, i)) {
    std::size_t v = skip_space(text, at + kKey.size());
    if (v >= text.size() || text[v] != ':') {
      out.append(text.substr(i, v - i));
      i = v;
      continue;
    }
    v = skip_space(text, v + 1);
    out.append(text.substr(i, v - i));
    i = copy_with_values_hidden(text, v, out);
  }
  out.append(text.substr(i));
  return out;
}

// Copies the array that starts at `open` ('[') into `out` with the string value of every "value"
// member replaced; returns the index after the array.
std::size_t redact_parameter_values(std::string_view s, std::size_t open, std::string& out) {
  int depth = 0;
  std::size_t i = open;
  while (i < s.size()) {
    char c = s[i];
    if (c == '"') {
      std::size_t end = string_end(s, i);
      out.append(s.substr(i, end - i));
      bool is_value_key = s.substr(i, end - i) == "\"value\"";
      i = end;
      if (!is_value_key) continue;
      std::size_t colon = skip_space(s, i);
      if (colon >= s.size() || s[colon] != ':') continue;
      std::size_t val = skip_space(s, colon + 1);
      if (val >= s.size() || s[val] != '"') continue;
      out.append(s.substr(i, val - i));
      out += '"';
      out += kRedacted;
      out += '"';
      i = string_end(s, val);
      continue;
    }
    out += c;
    ++i;
    if (c == '[' || c == '{') ++depth;
    if (c == ']' || c == '}') {
      if (--depth == 0) break;
    }
  }
  return i;
}

// Every "parameters": [ … ] list with its entries' values redacted.
std::string redact_parameters(std::string_view s) {
  constexpr std::string_view kKey = kParametersKey;
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t at = find_key(s, kKey, i);
    if (at == std::string_view::npos) {
      out.append(s.substr(i));
      break;
    }
    std::size_t after = at + kKey.size();
    out.append(s.substr(i, after - i));
    i = after;
    std::size_t colon = skip_space(s, i);
    if (colon >= s.size() || s[colon] != ':') continue;
    std::size_t open = skip_space(s, colon + 1);
    if (open >= s.size() || s[open] != '[') continue;
    out.append(s.substr(i, open - i));
    i = redact_parameter_values(s, open, out);
  }
  return out;
}

bool starts_link(std::string_view s, std::size_t i) {
  // Most h's start a word, not a scheme: the second letter tells without the locale's help.
  if (i + 1 >= s.size() || (static_cast<unsigned char>(s[i + 1]) | 0x20) != 't') return false;
  auto lower_at = [&](std::size_t k) {
    return k < s.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(s[k]))) : '\0';
  };
  auto word = [&](std::string_view w) {
    for (std::size_t k = 0; k < w.size(); ++k)
      if (lower_at(i + k) != w[k]) return false;
    return true;
  };
  if (i > 0 && std::isalnum(static_cast<unsigned char>(s[i - 1]))) return false;
  std::size_t scheme = word("https") ? 5 : word("http") ? 4 : 0;
  if (!scheme) return false;
  std::string_view rest = s.substr(i + scheme);
  return rest.starts_with("://") || rest.starts_with(":\\/\\/");
}

// The position of the first 'h' or 'H' in `s` from `i` on, or its size; eight bytes looked at at once.
std::size_t next_h(std::string_view s, std::size_t i) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const std::size_t n = s.size();
  for (; n - i >= 8; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, s.data() + i, 8);
    const std::uint64_t x = (v | (kOnes * 0x20)) ^ (kOnes * 'h');  // a zero byte where an h is
    if ((x - kOnes) & ~x & kHighs) break;
  }
  while (i < n && (static_cast<unsigned char>(s[i]) | 0x20) != 'h') ++i;
  return i;
}

bool ends_link(char c) {
  return c == '"' || c == '\'' || c == '<' || c == '>' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Every http(s) link without its query string and fragment. Inside JSON text a link may hold
// escapes (\/ or \u0026); an escaped quote ends it.
std::string redact_links(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    // A link starts at an 'h' or 'H' (the only bytes that are 'h' with bit 5 set): the text up to
    // the next one is copied whole, not byte by byte, as nearly all of an answer lies outside links.
    std::size_t h = next_h(s, i);
    out.append(s.substr(i, h - i));
    i = h;
    if (i == s.size()) break;
    if (!starts_link(s, i)) {
      out += s[i++];
      continue;
    }
    bool in_query = false;
    while (i < s.size() && !ends_link(s[i])) {
      if (s[i] == '\\') {
        if (i + 1 < s.size() && s[i + 1] == '"') break;  // the JSON string ends here
        if (!in_query) out.append(s.substr(i, 2));
        i += 2;
        continue;
      }
      if (s[i] == '?' || s[i] == '#') in_query = true;
      if (!in_query) out += s[i];
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string redact_signed_urls(std::string_view text) {
  // Most answers hold neither member: their text goes to the link pass as it is, not copied by
  // the other two passes first.
  std::string staged, parameters;
  std::string_view s = text;
  if (find_key(s, kStagedTargetsKey, 0) != std::string_view::npos) s = staged = hide_staged_targets(s);
  if (find_key(s, kParametersKey, 0) != std::string_view::npos) s = parameters = redact_parameters(s);
  return redact_links(s);
}

}  // namespace velmorada::log
