/*
 * Splits a header such as "image12Src" into its number and part in one scan, refusing extra text.
 */
#include "csv/image_columns.hpp"

namespace velmorada::csv {

std::optional<std::pair<std::uint32_t, ImageColumnPart>> parse_indexed_image_column(std::string_view header) {
  if (!header.starts_with("image")) return std::nullopt;
  std::size_t i = 5;
  std::uint64_t n = 0;
  std::size_t digits = 0;
  while (i < header.size() && header[i] >= '0' && header[i] <= '9') {
    n = n * 10 + static_cast<unsigned>(header[i] - '0');
    // Checked after each digit, so the 64-bit n cannot wrap, however long the run.
    if (n > 0xFFFFFFFFull) return std::nullopt;
    ++i;
    ++digits;
  }
  // Leading zeros pass: "image01Src" gives 1.
  if (digits == 0 || n == 0) return std::nullopt;
  std::string_view rest = header.substr(i);
  if (rest == "Src") return std::make_pair(static_cast<std::uint32_t>(n), ImageColumnPart::Src);
  if (rest == "Alt") return std::make_pair(static_cast<std::uint32_t>(n), ImageColumnPart::Alt);
  return std::nullopt;
}

}  // namespace velmorada::csv
