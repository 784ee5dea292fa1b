// Finds the platform store host behind a custom (vanity) host: the admin pages of a custom host
// redirect to the store's own host, and failing that its storefront page usually names it.
#include <chrono>

#include "http/http.hpp"
#include "log/log.hpp"
#include "store_address/store_address.hpp"

namespace velmorada::store_address {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::utils";

// A host that accepts the connection and never answers would otherwise keep the store check
// waiting for ever; past this the request counts as failed.
constexpr std::chrono::seconds kRequestTimeout{30};

bool visible_ascii(std::string_view v) {
  for (unsigned char c : v)
    if (!((c >= 0x20 && c <= 0x7E) || c == '\t')) return false;
  return true;
}

// One admin probe: the store host named by its redirect target, if any.
std::optional<std::string> probe_admin_redirect(const std::string& url) {
  log::debug(kTarget, "probing admin redirect", {{"url", log::quoted(url)}});
  http::Request req;
  req.url = url;
  req.follow_redirects = false;  // the redirect answer itself is what we read
  req.timeout = kRequestTimeout;
  auto resp = http::perform(req);
  if (!resp) {
    log::warn(kTarget, "redirect probe failed", {{"url", log::quoted(url)}, {"error", log::quoted(resp.error().text)}});
    return std::nullopt;
  }
  auto location = resp->header("Location");
  if (!location || !visible_ascii(*location)) return std::nullopt;
  log::debug(kTarget, "got redirect location", {{"location", log::quoted(*location)}});
  auto host = extract_store_host(*location);
  if (host) log::info(kTarget, "resolved via redirect", {{"host", log::quoted(*host)}, {"url", log::quoted(url)}});
  return host;
}

// The storefront page, redirects followed: the store host it names, if any.
std::optional<std::string> scrape_storefront(const std::string& url) {
  log::debug(kTarget, "fallback storefront scrape", {{"url", log::quoted(url)}});
  http::Request req;
  req.url = url;
  req.follow_redirects = true;  // no token travels with this request
  req.timeout = kRequestTimeout;
  auto resp = http::perform(req);
  if (!resp) {
    log::error(kTarget, "storefront fetch failed",
               {{"url", log::quoted(url)}, {"error", log::quoted(resp.error().text)}});
    return std::nullopt;
  }
  if (resp->body_error) {
    log::error(kTarget, "failed to read storefront body",
               {{"url", log::quoted(url)}, {"error", log::quoted(resp->body_error->text)}});
    return std::nullopt;
  }
  auto host = extract_store_host(http::decode_body(*resp));
  if (host)
    log::info(kTarget, "resolved via storefront scrape", {{"host", log::quoted(*host)}, {"url", log::quoted(url)}});
  return host;
}

}  // namespace

std::optional<std::string> resolve_store_domain(std::string_view custom_host) {
  log::Span span("resolve_store_domain", {{"custom_domain", log::quoted(custom_host)}});
  const std::string base = "https://" + std::string(custom_host);
  for (const char* path : {"/admin", "/admin/auth/login"})
    if (auto host = probe_admin_redirect(base + path)) return host;
  return scrape_storefront(base + "/");
}

}  // namespace velmorada::store_address
