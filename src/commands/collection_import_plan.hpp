#pragma once
// build_collection_import_plan: an edited collections CSV and the store's reference data in, the
// reviewed collection import plan out. Synchronous and side-effect free.
#include "app.hpp"
#include "commands/args.hpp"
#include "error.hpp"
#include "import_plan/collection_plan.hpp"

namespace velmorada::commands::collection_import_plan {

// The subsystem this command family answers for.
using namespace velmorada::import_plan;

Result<Json> build_collection_import_plan(const Args& args, App& app);

}  // namespace velmorada::commands::collection_import_plan
