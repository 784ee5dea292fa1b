#pragma once
// Reading numbers out of cells, independent of the process locale.
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmorada::import_plan {

// Decimal digits with an optional leading "+"; none on anything else or on overflow.
std::optional<std::uint64_t> parse_unsigned(std::string_view s, std::uint64_t max = UINT64_MAX);

// A finite decimal floating-point number: optional sign, digits with an optional ".", optional
// exponent. Infinities, NaN and values too large for a double are refused: no weight can be one.
std::optional<double> parse_finite_decimal(std::string_view s);

}  // namespace velmorada::import_plan
