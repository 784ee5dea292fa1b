#pragma once
// The product export launch: the interface builds the bulk query; this records what the download
// will need in the job line in front of it and submits it as a bulk query operation.
#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "records/job_meta.hpp"

namespace velmorada::commands::exports {

// The job description of a product export.
records::job_meta::JobMeta product_export_meta(std::vector<std::string> columns, bool include_variants,
                                               bool include_row_hash);

// Command {domain, token, shopifyQuery, columns, includeVariants, includeRowHash} -> BulkOperationDetails.
Result<Json> start_bulk_export(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::exports
