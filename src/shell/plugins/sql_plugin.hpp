#pragma once
// The SQL database plugin: keeps the schema migrations registered for "sqlite:velmorada.db" for
// the moment that database is loaded through it. Nothing loads it, so it never opens a file.
#include <map>
#include <string>
#include <vector>

#include "database/migrations.hpp"
#include "shell/plugin.hpp"

namespace velmorada::shell {

class SqlPlugin : public Plugin {
 public:
  SqlPlugin();
  std::string_view group() const override { return "sql"; }
  bool invoke(const PluginCall&) override { return false; }

  // The migrations registered for a connection URL (empty when none).
  const std::vector<database::Migration>& migrations_for(std::string_view url) const;

 private:
  std::map<std::string, std::vector<database::Migration>, std::less<>> migrations_;
};

}  // namespace velmorada::shell
