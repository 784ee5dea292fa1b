/*
 * Turns a filter text into a default level and a list of target prefixes with levels, then decides
 * which events pass. Parsing is strict: one bad part rejects the whole text. It ends by sorting
 * the prefixes by length, which lets the lookup stop at its first match.
 */
#include <algorithm>
#include <cctype>

#include "log/log.hpp"
#include "wire/trim.hpp"

namespace velmorada::log {
namespace {

std::optional<Level> parse_level(std::string_view s) {
  std::string l(s);
  std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return std::tolower(c); });
  if (l == "trace") return Level::Trace;
  if (l == "debug") return Level::Debug;
  if (l == "info") return Level::Info;
  if (l == "warn") return Level::Warn;
  if (l == "error") return Level::Error;
  return std::nullopt;
}

bool valid_target(std::string_view t) {
  if (t.empty()) return false;
  return std::all_of(t.begin(), t.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '_' || c == ':' || c == '-'; });
}

// `target` lies under `prefix` when equal or followed by "::".
bool under(std::string_view target, std::string_view prefix) {
  // The "::" check keeps "velmorada_library" from counting as part of "velmorada_lib".
  if (!target.starts_with(prefix)) return false;
  return target.size() == prefix.size() || target.substr(prefix.size()).starts_with("::");
}

}  // namespace

std::optional<Filter> Filter::parse(std::string_view text) {
  Filter f;
  bool any = false;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t comma = text.find(',', pos);
    std::string_view part =
        wire::trim_view(text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
    // One past the end stops the loop after the last part.
    pos = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
    if (part.empty()) continue;
    std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
      // Level names are tried first, in any letter case, so a bare "debug" sets the default level
      // and is never taken as a target.
      if (auto lvl = parse_level(part)) {
        f.default_level_ = *lvl;
      } else if (valid_target(part)) {
        f.directives_.emplace_back(std::string(part), Level::Trace);  // a bare target enables everything under it
      } else {
        return std::nullopt;
      }
    } else {
      std::string_view target = wire::trim_view(part.substr(0, eq));
      auto lvl = parse_level(wire::trim_view(part.substr(eq + 1)));
      if (!lvl || !valid_target(target)) return std::nullopt;
      f.directives_.emplace_back(std::string(target), *lvl);
    }
    any = true;
  }
  if (!any) return std::nullopt;
  // Longest prefix first, so the most specific directive wins.
  std::stable_sort(f.directives_.begin(), f.directives_.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  return f;
}

// Dereferenced unchecked, so kDefaultFilter must stay a text that parse accepts.
Filter Filter::default_filter() { return *parse(kDefaultFilter); }

bool Filter::enabled(Level level, std::string_view target) const {
  for (const auto& [prefix, lvl] : directives_)
    if (under(target, prefix)) return level >= lvl;
  return level >= default_level_;
}

Level Filter::most_verbose() const {
  Level v = default_level_;
  // Lower numbers are more verbose, hence the minimum.
  for (const auto& d : directives_) v = std::min(v, d.second);
  return v;
}

}  // namespace velmorada::log
