/*
 * Parses store addresses and image column headers by scanning plain text, without regular
 * expressions. The functions keep no state between calls, and input that does not fit gives Empty
 * or nullopt instead of an error.
 */
#include "utils/utils.hpp"

#include "log/log.hpp"
#include "text.hpp"

namespace velmorada::utils {

NormalizedDomain normalize_domain(std::string_view raw) {
  log::Span span("normalize_domain", {{"input", log::quoted(raw)}});
  std::string s = text::to_lower(text::trim(raw));
  while (s.starts_with("https://")) s.erase(0, 8);
  while (s.starts_with("http://")) s.erase(0, 7);
  while (!s.empty() && s.back() == '/') s.pop_back();
  if (s.empty()) return {NormalizedDomain::Kind::Empty, {}};
  // The suffix is lower case, so this test relies on the lowering above.
  if (s.ends_with(STORE_DOMAIN_SUFFIX)) return {NormalizedDomain::Kind::StoreHost, s};
  if (s.find('.') != std::string::npos) return {NormalizedDomain::Kind::CustomHost, s};
  return {NormalizedDomain::Kind::StoreHost, s + std::string(STORE_DOMAIN_SUFFIX)};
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
      // Just one label may precede the suffix: "a.myshopify.com" is returned, while
      // "x.a.myshopify.com" is passed over and the scan goes on with the next run.
      if (head.find('.') == std::string_view::npos) return std::string(run);
    }
  }
  return std::nullopt;
}

std::optional<std::pair<std::uint32_t, ImageColumnPart>> parse_indexed_image_column(std::string_view header) {
  if (!header.starts_with("image")) return std::nullopt;
  std::size_t i = 5;
  std::uint64_t n = 0;
  std::size_t digits = 0;
  while (i < header.size() && header[i] >= '0' && header[i] <= '9') {
    n = n * 10 + static_cast<unsigned>(header[i] - '0');
    // Checked after each digit, so n stays within 32 bits before the next multiplication and
    // cannot overflow its 64 bits, however long the digits run.
    if (n > 0xFFFFFFFFull) return std::nullopt;
    ++i;
    ++digits;
  }
  // "image12Alt" gives 12 and Alt; "imageSrc" and "image0Src" are refused here.
  if (digits == 0 || n == 0) return std::nullopt;
  std::string_view rest = header.substr(i);
  if (rest == "Src") return std::make_pair(static_cast<std::uint32_t>(n), ImageColumnPart::Src);
  if (rest == "Alt") return std::make_pair(static_cast<std::uint32_t>(n), ImageColumnPart::Alt);
  return std::nullopt;
}

}  // namespace velmorada::utils
