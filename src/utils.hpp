#pragma once
// Store addresses and the numbered image columns.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmorada::utils {

// Every platform store host ends with this (lower case, leading full stop).
inline constexpr std::string_view STORE_DOMAIN_SUFFIX = ".myshopify.com";

struct NormalizedDomain {
  enum class Kind { StoreHost, CustomHost, Empty } kind;
  std::string host;  // empty for Empty
};

NormalizedDomain normalize_domain(std::string_view raw);

// The first platform store host in `text` (a redirect target or a web page), or none.
std::optional<std::string> extract_store_host(std::string_view text);

enum class ImageColumnPart { Src, Alt };
// "image{N}Src" / "image{N}Alt" with N from 1.
std::optional<std::pair<std::uint32_t, ImageColumnPart>> parse_indexed_image_column(std::string_view header);

// Removes the query strings of the http(s) links inside a text (for logs: signed links carry their
// credentials there).
std::string redact_signed_urls(std::string_view text);

}  // namespace velmorada::utils
