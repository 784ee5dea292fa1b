#pragma once
// The bulk export of translations: starting the bulk query, fetching the finished result file
// once into the operation's cache file and offering its filter facets, and writing the filtered
// translations CSV from that file. The rows, facets, filter, cache reading and CSV live in
// src/translations/; the cache file names and the start-up sweep in translations/cache_files.hpp.
#include <string_view>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "records/job_meta.hpp"
#include "translations/bulk_query.hpp"
#include "translations/cache_files.hpp"
#include "translations/cache_reader.hpp"
#include "translations/download.hpp"
#include "translations/facets.hpp"
#include "translations/filter.hpp"
#include "translations/rows.hpp"
#include "translations/translations_csv.hpp"

namespace velmorada::commands::translations_bulk {

inline constexpr std::string_view kTarget = "velmorada_lib::commands::translations_bulk";

// Asks for grouped output like every bulk query of this program, so each resource's line is
// complete and in order.
inline constexpr std::string_view kRunBulkQueryMutation =
    "mutation RunBulkQuery($query: String!) {\n    bulkOperationRunQuery(query: $query, groupObjects: true) {\n"
    "        bulkOperation {\n            id\n            type\n            status\n            errorCode\n"
    "            createdAt\n            completedAt\n            objectCount\n            url\n        }\n"
    "        userErrors {\n            field\n            message\n        }\n    }\n}";

inline constexpr std::string_view kCacheGoneText =
    "Buffered translation data is no longer available \xE2\x80\x94 reopen the download dialog to refetch.";

// The job description of an export: the market only when both its id and name are given.
records::job_meta::JobMeta export_meta(std::string resource_type, std::string target_locale,
                                       const std::optional<std::string>& market_id,
                                       const std::optional<std::string>& market_name);

// The "{n} row(s) written to {file}" body of the completion notification.
std::string completion_body(std::uint64_t rows, std::string_view dest_path);

// Commands.
Result<Json> start_translations_bulk_export(const args::Args& args, app::App& app);
Result<Json> prepare_translations_download(const args::Args& args, app::App& app);
Result<Json> write_translations_csv_filtered(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::translations_bulk
