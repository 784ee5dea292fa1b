#pragma once
// The row fingerprint written into an export's "HASH" column and recomputed by the import
// planners from the edited file: rows whose fingerprint is unchanged are skipped on import, so the
// export and the planners must agree on it byte for byte.
//
// The fields are joined by the unit separator 0x1F (none before the first, none after the last),
// hashed with SHA-256, and the first 8 digest bytes written as 16 lowercase hex digits.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmorada::csv {

std::string row_hash(std::span<const std::string> fields);
std::string row_hash(std::span<const std::string_view> fields);
// The same 16 digits written into `out`, for writers that hash every row.
void row_hash_into(std::span<const std::string_view> fields, char (&out)[16]);
inline std::string row_hash(const std::vector<std::string>& fields) {
  return row_hash(std::span<const std::string>(fields));
}

}  // namespace velmorada::csv
