#pragma once
// The layout of an export CSV that the import planners rely on: the data columns, then the meta
// columns "TYPE", "ORDER", "id", "HASH" (only in files written with row hashes) and "COMMAND".
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmorada::csv {

inline constexpr std::string_view kTypeHeader = "TYPE";
inline constexpr std::string_view kOrderHeader = "ORDER";
inline constexpr std::string_view kIdHeader = "id";
inline constexpr std::string_view kHashHeader = "HASH";
inline constexpr std::string_view kCommandHeader = "COMMAND";
inline constexpr std::string_view kUpdateCommand = "UPDATE";

// Recorded headers that never become product data columns: the meta columns themselves and the
// internal keys older exports recorded ("__vid__", "__hash__"). Compared byte for byte.
bool is_meta_header(std::string_view header);

std::vector<std::string> build_header(const std::vector<std::string>& data_headers, bool include_hash);

// A full data row: the data cells, TYPE, ORDER (empty when none), id, HASH (only when given), "UPDATE".
// `order_text` is the ORDER number already in decimal. The views point at the caller's texts.
// Answers the index of the HASH field in `out` (out.size() when there is none).
std::size_t assemble_record(std::vector<std::string_view>& out, std::span<const std::string_view> cells,
                            std::string_view type, std::string_view order_text, std::string_view id,
                            std::optional<std::string_view> hash);

}  // namespace velmorada::csv
