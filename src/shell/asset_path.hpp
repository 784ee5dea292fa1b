#pragma once
// How a request of the web view maps onto the embedded interface files: the application's own
// origin, the lookup order with its fall-backs, and the content type of each file.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmorada::shell {

inline constexpr std::string_view kAppScheme = "velmorada";
inline constexpr std::string_view kAppOrigin = "velmorada://app";

// The raw (still percent-encoded) path of a URI on our origin, "/" when it has none; none for any
// other origin (another scheme, host or a port).
std::optional<std::string> app_request_path(std::string_view uri);
inline bool is_app_origin(std::string_view uri) { return app_request_path(uri).has_value(); }

// The file that answers a request for `raw_path`: the path itself, then with ".html", then with
// "/index.html", and last "index.html", so every interface route reloads into the interface.
// `exists` tells whether a file name (no leading '/') is among the embedded files.
std::string resolve_asset(std::string_view raw_path, const std::function<bool(const std::string&)>& exists);

// The content type a file is answered with, by its extension.
std::string_view mime_type(std::string_view file);

}  // namespace velmorada::shell
