/*
 * Turns the built-in JSON text into an AppConfig and answers lookups on the result. parse_config
 * checks the root, the three identity texts, the window list and the optional plugins in that
 * order and returns at the first failure, so a caller gets either a complete configuration or one
 * error. Each window goes through read_window and is then compared with the windows already
 * accepted.
 */
#include "shell/config.hpp"

#include <fmt/format.h>

namespace velmorada::shell {
namespace {

Result<std::string> text_at(const Json& obj, const char* key, std::string_view where) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return fail(fmt::format("{}: `{}` must be a text", where, key));
  return it->get<std::string>();
}

Result<WindowConfig> read_window(const Json& w) {
  if (!w.is_object()) return fail("app.windows: every window must be an object");
  WindowConfig out;
  // The label is read first because the messages for the other keys quote it, as in: window
  // "main": `url` must be a text.
  auto label = text_at(w, "label", "window");
  if (!label) return std::unexpected(std::move(label.error()));
  out.label = *label;
  const std::string where = fmt::format("window \"{}\"", out.label);
  auto url = text_at(w, "url", where);
  auto title = text_at(w, "title", where);
  if (!url) return std::unexpected(std::move(url.error()));
  if (!title) return std::unexpected(std::move(title.error()));
  out.url = *url;
  out.title = *title;
  for (auto [key, field] : {std::pair{"width", &out.width}, std::pair{"height", &out.height}}) {
    auto it = w.find(key);
    if (it == w.end()) continue;
    // The type is tested before any conversion, so 800.5 or "800" is refused here. The upper bound
    // also keeps the value within int for the narrowing below; 1 and 100000 both pass.
    if (!it->is_number_integer() || it->get<std::int64_t>() < 1 || it->get<std::int64_t>() > 100000)
      return fail(fmt::format("{}: `{}` must be a positive whole number", where, key));
    *field = it->get<int>();
  }
  if (auto it = w.find("create"); it != w.end()) {
    if (!it->is_boolean()) return fail(fmt::format("{}: `create` must be true or false", where));
    out.create = it->get<bool>();
  }
  return out;
}

}  // namespace

// The pointer leads into `windows`, so adding to that vector can leave it dangling.
const WindowConfig* AppConfig::window(std::string_view label) const {
  for (const auto& w : windows)
    if (w.label == label) return &w;
  return nullptr;
}

Json AppConfig::plugin_section(std::string_view name) const {
  auto it = plugins.find(name);
  return it == plugins.end() ? Json() : *it;
}

// `run` counts the characters since the last dot and `labels` the dots passed. "com.example" ends
// with labels 1 and run 7 and passes; "app" has no dot, "a..b" meets a dot with run 0, and "a."
// ends with run 0, so these three fail.
bool valid_identifier(std::string_view id) {
  if (id.empty() || id.size() > 255) return false;
  std::size_t labels = 0, run = 0;
  for (char c : id) {
    if (c == '.') {
      if (run == 0) return false;
      ++labels;
      run = 0;
      continue;
    }
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
    ++run;
  }
  return run > 0 && labels >= 1;
}

Result<AppConfig> parse_config(std::string_view text) {
  auto parsed = wire::parse(text);
  if (!parsed) return std::unexpected(error::from(parsed.error()).wrap("configuration is not valid JSON"));
  const Json& root = *parsed;
  if (!root.is_object()) return fail("configuration must be a JSON object");

  AppConfig cfg;
  for (auto [key, field] : {std::pair{"productName", &cfg.product_name}, std::pair{"version", &cfg.version},
                            std::pair{"identifier", &cfg.identifier}}) {
    auto v = text_at(root, key, "configuration");
    if (!v) return std::unexpected(std::move(v.error()));
    *field = *v;
  }
  if (!valid_identifier(cfg.identifier))
    return fail(fmt::format("configuration: identifier \"{}\" is not a reverse-domain name", cfg.identifier));

  auto app = root.find("app");
  if (app == root.end() || !app->is_object()) return fail("configuration: `app` must be an object");
  auto windows = app->find("windows");
  if (windows == app->end() || !windows->is_array()) return fail("configuration: `app.windows` must be a list");
  for (const auto& w : *windows) {
    auto win = read_window(w);
    if (!win) return std::unexpected(std::move(win.error()));
    if (cfg.window(win->label)) return fail(fmt::format("configuration: window \"{}\" is listed twice", win->label));
    cfg.windows.push_back(std::move(*win));
  }

  if (auto plugins = root.find("plugins"); plugins != root.end()) {
    if (!plugins->is_object()) return fail("configuration: `plugins` must be an object");
    cfg.plugins = *plugins;
  }
  return cfg;
}

}  // namespace velmorada::shell
