#pragma once
// get_access_scopes: the access scopes the store's token grants, for the interface's checks
// before imports.
#include <string_view>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"

namespace velmorada::commands::inspect_shop {
inline constexpr std::string_view kAccessScopesQuery =
    "query {\n    currentAppInstallation {\n        accessScopes {\n            handle\n        }\n    }\n}";
}  // namespace velmorada::commands::inspect_shop

namespace velmorada::commands::inspect_shop {
// {domain, token} -> the scope handles, sorted byte-wise (duplicates kept).
Result<Json> get_access_scopes(const args::Args& args, app::App& app);
}  // namespace velmorada::commands::inspect_shop
