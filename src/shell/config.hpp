#pragma once
// The built-in application configuration: identity, the window list and the plugin sections,
// compiled into the executable and read once at start. Nothing changes it afterwards.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.hpp"
#include "wire/json_read.hpp"

namespace velmorada::shell {

struct WindowConfig {
  std::string label;
  std::string url;  // a page of the embedded interface files, e.g. "index.html"
  std::string title;
  int width = 800;  // inner size in logical pixels
  int height = 600;
  bool create = true;  // opened when the event loop is ready
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;  // reverse-domain name; the per-application directories are named after it
  std::vector<WindowConfig> windows;
  Json plugins = Json::object();  // section name -> JSON value

  const WindowConfig* window(std::string_view label) const;
  // The plugin section `name`, or null when the configuration has none.
  Json plugin_section(std::string_view name) const;
};

// Reads the configuration text. Every failure names what is wrong; the caller treats it as fatal.
Result<AppConfig> parse_config(std::string_view text);

// A reverse-domain name safe to use as one directory name: ASCII letters, digits, '-' and '_' in
// at least two dot-separated labels.
bool valid_identifier(std::string_view id);

}  // namespace velmorada::shell
