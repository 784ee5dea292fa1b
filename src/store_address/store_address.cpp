/*
 * Sorts typed addresses into store hosts and custom hosts, checks host syntax, and picks store
 * hosts out of free text. Normalising only classifies; the strict syntax checks are separate
 * functions that a caller applies to the result.
 */
#include "store_address/store_address.hpp"

#include <fmt/format.h>

#include "log/log.hpp"
#include "wire/casing.hpp"
#include "wire/trim.hpp"
#include "wire/utf8.hpp"

namespace velmorada::store_address {

NormalizedDomain normalize_domain(std::string_view raw) {
  log::Span span("normalize_domain", {{"input", log::quoted(raw)}});
  // The schemes and slashes are cut from a view: erasing them from the string in a loop makes GCC 12 at -O3
  // warn of an overlapping copy.
  const std::string lowered = wire::to_lower(wire::trim(raw));
  std::string_view v = lowered;
  while (v.starts_with("https://")) v.remove_prefix(8);
  while (v.starts_with("http://")) v.remove_prefix(7);
  while (!v.empty() && v.back() == '/') v.remove_suffix(1);
  if (v.empty()) return {NormalizedDomain::Kind::Empty, {}};
  std::string s(v);
  // The suffix alone decides here, so "a.b.myshopify.com" is also classed as StoreHost, though
  // is_store_host refuses it.
  if (s.ends_with(STORE_DOMAIN_SUFFIX)) return {NormalizedDomain::Kind::StoreHost, s};
  // A dot marks a full host name; a bare word is taken as a store's subdomain and given the
  // suffix.
  if (s.find('.') != std::string::npos) return {NormalizedDomain::Kind::CustomHost, s};
  s += STORE_DOMAIN_SUFFIX;
  return {NormalizedDomain::Kind::StoreHost, std::move(s)};
}

namespace {
bool is_label(std::string_view label) {
  if (label.empty() || label.size() > 63) return false;
  for (char c : label)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}
}  // namespace

bool is_store_host(std::string_view host) {
  if (!host.ends_with(STORE_DOMAIN_SUFFIX)) return false;
  // The remainder must be one label: the bare suffix leaves an empty one and "a.b" contains a dot,
  // so both fail. The suffix comparison is case-sensitive.
  return is_label(host.substr(0, host.size() - STORE_DOMAIN_SUFFIX.size()));
}

bool is_host_name(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t pos = 0;
  while (true) {
    std::size_t dot = host.find('.', pos);
    // Empty labels fail, which rules out leading, doubled and trailing dots.
    if (!is_label(host.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos))) return false;
    if (dot == std::string_view::npos) return true;
    pos = dot + 1;
  }
}

std::string shown_address(std::string_view address) { return wire::shortened(address, kShownAddressLimit); }

std::string not_a_store_message(std::string_view host) {
  return fmt::format("'{}' is not a Shopify Admin domain. Please enter your store's {} subdomain (e.g. my-store{}).",
                     shown_address(host), STORE_DOMAIN_SUFFIX, STORE_DOMAIN_SUFFIX);
}

std::optional<std::string> extract_store_host(std::string_view text) {
  auto is_host_char = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  };
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !is_host_char(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && is_host_char(text[i])) ++i;
    std::string_view run = text.substr(start, i - start);
    if (run.size() > STORE_DOMAIN_SUFFIX.size() && run.ends_with(STORE_DOMAIN_SUFFIX)) {
      std::string_view head = run.substr(0, run.size() - STORE_DOMAIN_SUFFIX.size());
      if (head.find('.') == std::string_view::npos) return std::string(run);
    }
  }
  return std::nullopt;
}

}  // namespace velmorada::store_address
