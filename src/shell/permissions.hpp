#pragma once
// Which commands of the shell and its plugins the page of a window may invoke. The program's own
// commands are never restricted; a "plugin:GROUP|command" name only when the resolved table
// grants it to the calling window for local content. The table is data (the manifest's capability
// and permission sets); the decision is `decide`.
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.hpp"
#include "wire/json_read.hpp"

namespace velmorada::shell {

struct PermissionEntry {
  std::vector<std::string> windows;  // window label patterns ('*' matches any run of characters)
  bool local = true;                 // granted to pages of the embedded interface only
};

struct PermissionTable {
  std::map<std::string, PermissionEntry, std::less<>> allowed;          // full command name -> grant
  std::map<std::string, std::vector<std::string>, std::less<>> scopes;  // group -> allowed URL patterns
};

// Resolves a capability (windows, local, permission set names) against the shell's permission
// sets into the table. An unknown set name is an error.
Result<PermissionTable> resolve_permissions(const Json& capability, const Json& sets);

struct Decision {
  bool allowed = false;
  std::string refusal;  // names the command when refused
};

// The access decision for one invocation from the page of window `window` (whose page is, or is
// not, local content).
Decision decide(const PermissionTable& table, std::string_view command, std::string_view window, bool local);

// True when `url` matches one of the group's scope patterns (none: nothing passes).
bool in_scope(const PermissionTable& table, std::string_view group, std::string_view url);

// '*' matches any run of characters (also none); everything else matches itself.
bool wildcard_match(std::string_view pattern, std::string_view text);

inline constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace velmorada::shell
