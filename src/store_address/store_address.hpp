#pragma once
// Store addresses: which hosts are stores, how a typed address is normalised, and the store host
// behind a custom domain.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmorada::store_address {

// Every platform store host ends with this (lower case, leading full stop).
inline constexpr std::string_view STORE_DOMAIN_SUFFIX = ".myshopify.com";

struct NormalizedDomain {
  enum class Kind { StoreHost, CustomHost, Empty } kind;
  std::string host;  // empty for Empty
};

NormalizedDomain normalize_domain(std::string_view raw);

// A bare platform store host: one label of ASCII letters, digits and hyphens, then the suffix.
// Only such a host is ever sent an access token.
bool is_store_host(std::string_view host);
// A plain host name: dot-separated labels of ASCII letters, digits and hyphens, nothing else (no
// port, path, user part, query or fragment). Only such a custom host is probed for its store.
bool is_host_name(std::string_view host);
// An address as a message shows it: cut with "…" past the longest host name (253), so a huge
// text typed or sent as an address is not echoed back whole.
inline constexpr std::size_t kShownAddressLimit = 255;
std::string shown_address(std::string_view address);
// The refusal of an address that names no store host the token may go to.
std::string not_a_store_message(std::string_view host);

// The first platform store host in `text` (a redirect target or a web page), or none.
std::optional<std::string> extract_store_host(std::string_view text);

// The platform store host behind a custom host: asks https://{host}/admin and then
// /admin/auth/login for a redirect (not followed) that names a store host, and failing that reads
// the storefront page / (redirects followed) for one. None when nothing names a store host.
std::optional<std::string> resolve_store_domain(std::string_view custom_host);

}  // namespace velmorada::store_address
