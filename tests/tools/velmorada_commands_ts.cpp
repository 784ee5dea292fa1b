// velmorada-commands-ts CONFIG [-]: writes the interface's command bindings from the native command
// table, following the typegen settings of the configuration CONFIG (manifest/velmorada.conf.json):
// its type mappings, and commands.ts in its output path (relative to the configuration's folder and
// project path), or to standard output with `-`. scripts/gen-records.sh runs it.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "support/interface_commands.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: velmorada-commands-ts CONFIG [-]\n";
    return 2;
  }
  std::ifstream config(argv[1], std::ios::binary);
  std::stringstream text;
  text << config.rdbuf();
  auto parsed = velmorada::wire::parse(text.str());
  if (!config || !parsed || !parsed->is_object()) {
    std::cerr << "velmorada-commands-ts: cannot read " << argv[1] << "\n";
    return 1;
  }
  const velmorada::Json& plugins = (*parsed)["plugins"];
  velmorada::Json typegen = plugins.is_object() && plugins.contains("typegen") ? plugins["typegen"] : velmorada::Json();
  auto bindings = velmorada::testing::interface_commands_ts(typegen);
  if (!bindings) {
    std::cerr << "velmorada-commands-ts: " << bindings.error().display() << "\n";
    return 1;
  }
  if (argc > 2 && std::string_view(argv[2]) == "-") {
    std::cout << *bindings;
    return 0;
  }
  std::string path = velmorada::testing::configured_commands_path(argv[1], typegen);
  if (path.empty()) {
    std::cerr << "velmorada-commands-ts: no typegen output_path in " << argv[1] << "\n";
    return 1;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << *bindings;
  out.close();
  if (!out) {
    std::cerr << "velmorada-commands-ts: cannot write " << path << "\n";
    return 1;
  }
  return 0;
}
