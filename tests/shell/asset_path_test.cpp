// How requests of the web view map onto the embedded interface files.
#include <gtest/gtest.h>

#include <set>

#include "shell/asset_path.hpp"

using namespace velmorada::shell;

TEST(AssetPath, RequestsOfOurOriginOnly) {
  struct Case {
    const char* uri;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"velmorada://app/index.html", "/index.html"},
      {"velmorada://app/", "/"},
      {"velmorada://app", "/"},
      {"velmorada://app/history?tab=1#x", "/history"},
      {"velmorada://app?x", "/"},
      {"VELMORADA://APP/x", "/x"},
      {"velmorada://app/a%20b", "/a%20b"},
      {"velmorada://apple/index.html", std::nullopt},
      {"velmorada://app:8080/index.html", std::nullopt},
      {"velmorada://other/index.html", std::nullopt},
      {"https://app/index.html", std::nullopt},
      {"about:blank", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(app_request_path(c.uri), c.path) << c.uri;
}

// The cases cover a file's own name, the name with .html added (/about) and index.html inside a
// folder (/docs), each also with a slash at the end. Escapes are decoded before the lookup, so
// /%61bout finds about.html. Whatever matches nothing, a broken escape or a path with dot-dot
// included, gets the entry page instead of an error.
TEST(AssetPath, LookupOrderAndFallbacks) {
  const std::set<std::string> files{"index.html",      "assets/index-abc.js", "about.html",
                                    "docs/index.html", "velmorada.svg",       "a b.txt"};
  // resolve_asset learns which files exist only through this callback, so the test needs no
  // embedded files.
  auto exists = [&](const std::string& f) { return files.contains(f); };
  struct Case {
    const char* path;
    const char* file;
  };
  const Case cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/index.html", "index.html"},
      {"/assets/index-abc.js", "assets/index-abc.js"},
      {"/about", "about.html"},
      {"/about/", "about.html"},
      {"/docs", "docs/index.html"},
      {"/docs/", "docs/index.html"},
      {"/a%20b.txt", "a b.txt"},
      {"/%61bout", "about.html"},
      // Interface routes and names from older builds reload into the entry page.
      {"/history", "index.html"},
      {"/dashboard/", "index.html"},
      {"/assets/x.js", "index.html"},
      {"/assets/index-old.js", "index.html"},
      {"/index.html%00.js", "index.html"},
      {"/../../etc/passwd", "index.html"},
      {"//", "index.html"},
      {"/bad%zzescape", "index.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_asset(c.path, exists), c.file) << c.path;
}

// The type follows from what stands after the last dot of the file's own name, in either case. The
// dot in dir.v2/file belongs to the folder, so that file counts as having no extension.
TEST(AssetPath, ContentTypes) {
  struct Case {
    const char* file;
    const char* type;
  };
  const Case cases[] = {
      {"index.html", "text/html"},
      {"assets/index-abc.js", "text/javascript"},
      {"assets/index-abc.css", "text/css"},
      {"assets/geist-latin-wght-normal-x.woff2", "font/woff2"},
      {"velmorada.svg", "image/svg+xml"},
      {"icon.PNG", "image/png"},
      {"data.json", "application/json"},
      {"README", "application/octet-stream"},
      {"archive.tar.gz", "application/octet-stream"},
      {"dir.v2/file", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(mime_type(c.file), c.type) << c.file;
}
