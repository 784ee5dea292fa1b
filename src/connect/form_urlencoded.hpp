#pragma once
// application/x-www-form-urlencoded as browsers write and read it (the bridge's query strings).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmorada::connect {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One name or value: ASCII letters, digits and "*-._" unchanged, a space as "+", every other byte
// as an upper-case percent escape.
std::string encode(std::string_view text);

// "a=1&b=2" into ordered pairs: empty pieces skipped, a piece without "=" has an empty value, "+"
// is a space, percent escapes are decoded, and invalid UTF-8 becomes U+FFFD.
Pairs parse(std::string_view query);

// The value of the first pair named exactly `name`.
const std::string* first(const Pairs& pairs, std::string_view name);

}  // namespace velmorada::connect
