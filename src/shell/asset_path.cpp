/*
 * Turns a request URI into the name of an embedded file and its content type. The origin check
 * yields a still-encoded path, which is decoded once and tried against the caller's `exists`. The
 * content type comes from the file name alone, so it needs no access to the file.
 */
#include "shell/asset_path.hpp"

#include <array>
#include <utility>

#include "wire/percent.hpp"

namespace velmorada::shell {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::string> app_request_path(std::string_view uri) {
  if (uri.size() < kAppOrigin.size()) return std::nullopt;
  // Scheme and host compare without regard to case; the web view lower-cases them anyway.
  for (std::size_t i = 0; i < kAppOrigin.size(); ++i)
    if (ascii_lower(uri[i]) != kAppOrigin[i]) return std::nullopt;
  std::string_view rest = uri.substr(kAppOrigin.size());
  if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#') return std::nullopt;
  std::string_view path = rest.substr(0, rest.find_first_of("?#"));
  return std::string(path.empty() ? std::string_view("/") : path);
}

std::string resolve_asset(std::string_view raw_path, const std::function<bool(const std::string&)>& exists) {
  const std::string entry = "index.html";
  std::string path = wire::percent_decode(raw_path);
  // Only one trailing slash goes: "/docs/" becomes "docs", and "/" becomes the entry file.
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) path = entry;
  else if (path.front() == '/') path.erase(0, 1);
  // A NUL would end the name early in the lookup; such a name is never one of ours.
  if (path.find('\0') != std::string::npos) return entry;
  // For "docs" this tries "docs", "docs.html" and "docs/index.html". A path of "//" is empty by
  // now, hence the check for an empty candidate.
  for (const std::string& candidate : {path, path + ".html", path + "/index.html"})
    if (!candidate.empty() && exists(candidate)) return candidate;
  return entry;
}

std::string_view mime_type(std::string_view file) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTypes{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain"},
      {".wasm", "application/wasm"},
  }};
  auto slash = file.rfind('/');
  std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
  // Searching only the last segment keeps a dot in a folder name from counting: "v1.2/readme" has
  // no extension.
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext;
  for (char c : name.substr(dot)) ext.push_back(ascii_lower(c));
  // The last extension decides, compared whole: "app.js.map" is looked up as ".map".
  for (const auto& [suffix, type] : kTypes)
    if (ext == suffix) return type;
  return "application/octet-stream";
}

}  // namespace velmorada::shell
