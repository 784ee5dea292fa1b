#pragma once
// Locale-independent Unicode text helpers (the process locale never changes a result).
#include <string>
#include <string_view>

namespace velmorada::wire {

// Full Unicode case mapping, independent of the process locale.
std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);
// ASCII-only case-insensitive comparison.
bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace velmorada::wire
