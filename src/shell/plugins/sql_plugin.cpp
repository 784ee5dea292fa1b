/*
 * Maps a database URL to its schema migrations, filled once in the constructor; an unregistered
 * URL yields a shared static empty list, so the returned reference is valid either way.
 */
#include "shell/plugins/sql_plugin.hpp"

namespace velmorada::shell {

SqlPlugin::SqlPlugin() { migrations_.emplace(std::string(database::kDatabaseUrl), database::migrations()); }

const std::vector<database::Migration>& SqlPlugin::migrations_for(std::string_view url) const {
  static const std::vector<database::Migration> kNone;
  auto it = migrations_.find(url);
  return it == migrations_.end() ? kNone : it->second;
}

}  // namespace velmorada::shell
