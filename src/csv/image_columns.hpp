#pragma once
// The numbered image columns of a product file.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace velmorada::csv {

enum class ImageColumnPart { Src, Alt };
// "image{N}Src" / "image{N}Alt" with N from 1.
std::optional<std::pair<std::uint32_t, ImageColumnPart>> parse_indexed_image_column(std::string_view header);

}  // namespace velmorada::csv
