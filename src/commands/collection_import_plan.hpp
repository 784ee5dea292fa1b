#pragma once
// build_collection_import_plan: an edited collections CSV and the store's reference data in, the
// reviewed collection import plan out. Synchronous and side-effect free.
#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "import_plan/collection_plan.hpp"

namespace velmorada::commands::collection_import_plan {

Result<Json> build_collection_import_plan(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::collection_import_plan
