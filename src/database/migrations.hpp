#pragma once
// The schema migrations of velmorada.db, registered with the SQL plugin under "sqlite:velmorada.db".
// Nothing loads that database through the plugin, so they are kept, not applied.
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmorada::database {

struct Migration {
  std::int64_t version;
  std::string_view description;
  std::string_view sql;
  enum class Kind { Up } kind;
};

inline constexpr std::string_view kDatabaseUrl = "sqlite:velmorada.db";
inline constexpr std::string_view kDatabaseFile = "velmorada.db";

const std::vector<Migration>& migrations();

}  // namespace velmorada::database
