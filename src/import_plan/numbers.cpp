#include "import_plan/numbers.hpp"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include <locale.h>

namespace velmorada::import_plan {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_digits(std::string_view s, std::size_t i) {
  while (i < s.size() && is_digit(s[i])) ++i;
  return i;
}

// Optional sign, then digits with an optional point (at least one digit on one side), then an
// optional exponent with its own sign and digits.
bool is_decimal_float(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t int_end = skip_digits(s, i);
  std::size_t digits = int_end - i;
  i = int_end;
  if (i < s.size() && s[i] == '.') {
    std::size_t frac_end = skip_digits(s, i + 1);
    digits += frac_end - (i + 1);
    i = frac_end;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_end = skip_digits(s, i);
    if (exp_end == i) return false;
    i = exp_end;
  }
  return i == s.size();
}

}  // namespace

std::optional<std::uint64_t> parse_unsigned(std::string_view s, std::uint64_t max) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : s) {
    if (!is_digit(c)) return std::nullopt;
    auto d = static_cast<std::uint64_t>(c - '0');
    if (n > (max - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

std::optional<double> parse_finite_decimal(std::string_view s) {
  if (!is_decimal_float(s)) return std::nullopt;
  // strtod_l with the "C" locale: the decimal point is "." whatever the process locale says.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  std::string text(s);
  double v = strtod_l(text.c_str(), nullptr, c_locale);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace velmorada::import_plan
