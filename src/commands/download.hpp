#pragma once
// download_bulk_csv: a finished product or collection export becomes its CSV file. The columns
// come from the job line the export put in front of its bulk query. The result file crosses the
// network once: the label scan reads it and keeps a private copy, from which the rows are made a
// few chunks at a time on several threads while the scan goes on, so memory follows the chunks in
// flight and the longest record, not the file.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "args/args.hpp"
#include "csv/export_columns.hpp"
#include "download/metaobject_cache.hpp"
#include "download/result_copy.hpp"
#include "error/error.hpp"

namespace velmorada::commands::download {

inline constexpr std::string_view kTarget = "velmorada_lib::commands::download";

// Command {url, destPath, opId, domain, token, storeId}: answers the number of data rows written.
Result<Json> download_bulk_csv(const args::Args& args, app::App& app);

// The name the notification shows: the path's last component, or the path itself when it has
// none (it is a root or ends in "..").
std::string display_name(std::string_view dest_path);

// "3 rows written to file.csv", with a second line when some metaobject ids kept no label.
std::string success_body(std::uint64_t rows, std::string_view display, std::uint64_t unresolved_labels);

}  // namespace velmorada::commands::download
