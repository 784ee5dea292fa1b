#pragma once
// The interface's command bindings, written from the command table's signatures: what
// ui/src/lib/generated/commands.ts must hold.
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/command_table.hpp"
#include "error/error.hpp"
#include "wire/json_read.hpp"

namespace velmorada::testing {

inline constexpr const char* kInterfaceCommandsPath = "ui/src/lib/generated/commands.ts";
inline constexpr const char* kConfigurationPath = "manifest/velmorada.conf.json";

// One argument key of a signature: "first?: number" is {first, optional, number}.
struct SignatureKey {
  std::string key;
  bool optional = false;
  std::string type;
};

// The keys of a signature's argument text ("domain: string; first?: number"), in their order.
Result<std::vector<SignatureKey>> signature_keys(const dispatch::CommandEntry& entry);

// `typegen` is the configuration's typegen section: its type_mappings name the TypeScript type of
// a native type the records do not declare. Fails on a signature it cannot read.
Result<std::string> interface_commands_ts(const Json& typegen);

// Where the typegen settings put the bindings: commands.ts in output_path, relative to the
// configuration file's folder and its project_path; empty without an output_path.
std::string configured_commands_path(std::string_view config_path, const Json& typegen);

}  // namespace velmorada::testing
