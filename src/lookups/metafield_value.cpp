#include "lookups/metafield_value.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace velmorada::lookups {
namespace {

// One JSON text (white space around it allowed), or none. Repeated keys keep the later value.
// Out-of-range numbers (1e400) do not read, and nesting deeper than the reader's limit stays text:
// writing such a value back out would recurse without bound.
std::optional<Json> read_json_text(const std::string& text) {
  auto v = wire::parse_map<Json>(text);
  if (!v) return std::nullopt;
  return std::move(*v);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An optional single sign, then ASCII digits only, within the signed 64-bit range.
std::optional<std::int64_t> read_integer_text(std::string_view s) {
  std::string_view digits = s;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (!is_digit(c)) return std::nullopt;
  // from_chars reads a leading '-' (so the most negative value fits) but not a '+'.
  const std::string_view text = s[0] == '+' ? digits : s;
  std::int64_t out = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return out;
}

bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// A decimal number in the looser form people type: "+1.5", ".5", "5.", "007", "1E3"; also the words
// inf, infinity and nan in any case (which the caller then refuses as not finite).
std::optional<double> read_decimal_text(std::string_view s) {
  std::string_view body = s;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (iequals_ascii(body, "inf") || iequals_ascii(body, "infinity")) return negative ? -HUGE_VAL : HUGE_VAL;
  if (iequals_ascii(body, "nan")) return std::nan("");

  std::size_t i = 0, int_digits = 0, frac_digits = 0;
  while (i < body.size() && is_digit(body[i])) ++i, ++int_digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && is_digit(body[i])) ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  bool negative_exponent = false;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative_exponent = body[i++] == '-';
    std::size_t exp_digits = 0;
    while (i < body.size() && is_digit(body[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != body.size()) return std::nullopt;

  double out = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), out, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too small to represent reads as zero; too large is infinite.
    out = negative_exponent ? 0.0 : HUGE_VAL;
  } else if (ec != std::errc() || end != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -out : out;
}

bool is_list_type(const std::string& type) { return type.starts_with("list."); }

bool is_measure_type(const std::string& type) {
  return type == "number_decimal" || type == "rating" || type == "weight" || type == "volume" || type == "dimension";
}

}  // namespace

Json coerce_metafield_value(const std::string& value, const std::optional<std::string>& type) {
  if (!type) return Json(value);
  const std::string& t = *type;
  if (t == "json" || is_list_type(t)) {
    if (auto v = read_json_text(value)) return std::move(*v);
    return Json(value);
  }
  if (t == "boolean") {
    if (value == "true") return Json(true);
    if (value == "false") return Json(false);
    return Json(value);
  }
  if (t == "number_integer") {
    if (auto n = read_integer_text(value)) return Json(*n);
    return Json(value);
  }
  if (is_measure_type(t)) {
    if (auto v = read_json_text(value)) return std::move(*v);
    if (auto d = read_decimal_text(value); d && std::isfinite(*d)) return Json(*d);
    return Json(value);
  }
  return Json(value);
}

}  // namespace velmorada::lookups
