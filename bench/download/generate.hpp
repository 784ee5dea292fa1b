#pragma once
// Writes a realistic product export result file: products with 1 to 50 variants, media on child
// lines of their own, product and variant metafields, metaobject references (single and lists).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmorada::bench {

struct Generated {
  std::uint64_t bytes = 0;
  std::uint64_t products = 0;
  std::uint64_t variants = 0;
  std::uint64_t lines = 0;
};

// The metaobject ids the file refers to: gid://shopify/Metaobject/<first> to <first + count - 1>.
inline constexpr int kFirstMetaobject = 1000;
inline constexpr int kMetaobjectPool = 3000;

// The headers the export of this file records (variants and row hashes included).
std::vector<std::string> generated_columns();

// Writes at least `target_bytes` (whole products) into `path`.
Generated generate_result_file(const std::filesystem::path& path, std::uint64_t target_bytes, std::uint32_t seed = 42);

}  // namespace velmorada::bench
