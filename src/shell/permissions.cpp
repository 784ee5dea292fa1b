/*
 * Flattens a capability and the permission sets it names into a lookup table, then answers from
 * that table whether a window may run a command and whether an address is in a group's scope.
 * Resolving stops at the first malformed value, so a caller gets a whole table or an error. Both
 * lookups match through `wildcard_match`, and a plugin command or address that matches nothing is
 * refused.
 */
#include "shell/permissions.hpp"

#include <fmt/format.h>

namespace velmorada::shell {
namespace {

// Callers pass null for a missing key, which fails here like any other non-list, so a required
// list cannot be left out. An empty list passes.
Result<std::vector<std::string>> text_list(const Json& v, std::string_view what) {
  if (!v.is_array()) return fail(fmt::format("{} must be a list of texts", what));
  std::vector<std::string> out;
  for (const auto& e : v) {
    if (!e.is_string()) return fail(fmt::format("{} must be a list of texts", what));
    out.push_back(e.get<std::string>());
  }
  return out;
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view text) {
  // Greedy matching with one backtrack point: the last '*' seen.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Lets the last '*' take one more character and retries after it. With "a*bc" on "abxbc",
      // the '*' first takes nothing and 'c' fails against 'x'; after two retries it has taken "bx"
      // and the rest matches.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up, so pattern left over is a mismatch: "ab*" matches "ab", but "abc" does
  // not.
  return p == pattern.size();
}

Result<PermissionTable> resolve_permissions(const Json& capability, const Json& sets) {
  if (!capability.is_object()) return fail("capability must be an object");
  if (!sets.is_object()) return fail("permission sets must be an object");
  auto windows = text_list(capability.value("windows", Json()), "capability `windows`");
  if (!windows) return std::unexpected(std::move(windows.error()));
  auto grants = text_list(capability.value("permissions", Json()), "capability `permissions`");
  if (!grants) return std::unexpected(std::move(grants.error()));
  auto local = capability.find("local");
  if (local != capability.end() && !local->is_boolean()) return fail("capability `local` must be true or false");
  // A missing `local` gives the narrower grant, local pages only.
  const bool local_only = local == capability.end() || local->get<bool>();

  PermissionTable table;
  for (const auto& grant : *grants) {
    auto set = sets.find(grant);
    if (set == sets.end() || !set->is_object()) return fail(fmt::format("unknown permission set \"{}\"", grant));
    // A set may leave out `commands` or `scope`; either then counts as empty.
    const Json commands = set->value("commands", Json::object());
    if (!commands.is_object()) return fail(fmt::format("permission set \"{}\": `commands` must be an object", grant));
    for (const auto& [group, names] : commands.items()) {
      auto list = text_list(names, fmt::format("permission set \"{}\" group \"{}\"", grant, group));
      if (!list) return std::unexpected(std::move(list.error()));
      // Group "store" with name "load" gives the key "plugin:store|load". A command granted by two
      // sets is simply overwritten, as both entries carry the same windows and `local` value.
      for (const auto& name : *list)
        table.allowed[fmt::format("{}{}|{}", kPluginPrefix, group, name)] = PermissionEntry{*windows, local_only};
    }
    const Json scope = set->value("scope", Json::object());
    if (!scope.is_object()) return fail(fmt::format("permission set \"{}\": `scope` must be an object", grant));
    for (const auto& [group, rule] : scope.items()) {
      // A rule that is not an object is turned into null, so `text_list` reports it as an error.
      auto allow = text_list(rule.is_object() ? rule.value("allow", Json()) : Json(),
                             fmt::format("permission set \"{}\" scope \"{}\" `allow`", grant, group));
      if (!allow) return std::unexpected(std::move(allow.error()));
      // Sets that name the same group add their patterns together.
      auto& patterns = table.scopes[group];
      patterns.insert(patterns.end(), allow->begin(), allow->end());
    }
  }
  return table;
}

Decision decide(const PermissionTable& table, std::string_view command, std::string_view window, bool local) {
  if (!command.starts_with(kPluginPrefix)) return {true, {}};
  auto it = table.allowed.find(command);
  if (it != table.allowed.end() && (local || !it->second.local)) {
    // One matching label pattern is enough; an entry with an empty window list grants nothing.
    for (const auto& pattern : it->second.windows)
      if (wildcard_match(pattern, window)) return {true, {}};
  }
  return {false, fmt::format("Command {} not allowed on window {}", command, window)};
}

// A pattern has to cover the whole address: "mailto:*" matches "mailto:a", while "mailto:" would
// match only itself.
bool in_scope(const PermissionTable& table, std::string_view group, std::string_view url) {
  auto it = table.scopes.find(group);
  if (it == table.scopes.end()) return false;
  for (const auto& pattern : it->second)
    if (wildcard_match(pattern, url)) return true;
  return false;
}

}  // namespace velmorada::shell
