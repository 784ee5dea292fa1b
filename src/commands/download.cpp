#include "commands/download.hpp"

#include <future>

#include <fmt/format.h>

#include "commands/bulk.hpp"
#include "download/csv_write.hpp"
#include "download/metaobject_resolve.hpp"
#include "download/result_stream.hpp"
#include "http/http.hpp"
#include "log/log.hpp"
#include "records/job_meta.hpp"

namespace velmorada::commands::download {

// The subsystem this command family answers for.
using namespace velmorada::download;
namespace {

constexpr std::string_view kNoQueryText =
    "Bulk operation has no embedded column metadata \u2014 it may have been started outside this app or before "
    "@meta column tracking.";
constexpr std::string_view kNoJobLine = "Could not parse export column metadata from the bulk operation.";

void notify(app::App& app, const std::string& title, const std::string& body, std::string_view warn_message) {
  if (auto shown = app.notify(title, body); !shown)
    log::warn(kTarget, warn_message, {{"error", log::quoted(shown.error().display())}});
}

}  // namespace

std::string display_name(std::string_view dest_path) {
  // The last component, with empty and "." components skipped; none when it is "..", a root,
  // or a leading ".".
  std::string_view last;
  bool first = true;
  bool normal = false;
  std::size_t pos = 0;
  while (pos <= dest_path.size()) {
    std::size_t slash = dest_path.find('/', pos);
    if (slash == std::string_view::npos) slash = dest_path.size();
    std::string_view part = dest_path.substr(pos, slash - pos);
    if (!part.empty() && !(part == "." && !first)) {
      last = part;
      normal = part != "." && part != "..";
    }
    if (!part.empty() || slash == 0) first = false;
    pos = slash + 1;
  }
  return normal ? std::string(last) : std::string(dest_path);
}

std::string success_body(std::uint64_t rows, std::string_view display, std::uint64_t unresolved) {
  std::string body = fmt::format("{} {} written to {}", rows, rows == 1 ? "row" : "rows", display);
  if (unresolved > 0)
    body += fmt::format("\n\u26a0 {} metaobject {} kept raw gids (token may lack the read_metaobjects scope)",
                        unresolved, unresolved == 1 ? "reference" : "references");
  return body;
}

Result<Json> download_bulk_csv(const args::Args& args, app::App& app) {
  auto read = args::read_all(args.text("url"), args.text("destPath"), args.text("opId"), args.text("domain"),
                             args.text("token"), args.text("storeId"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [url, dest_path, op_id, domain, token, store_id] = std::move(*read);

  log::SpanFields span("download_bulk_csv", {{"url", log::quoted(http::redact_url(url))},
                                             {"dest_path", log::quoted(dest_path)},
                                             {"dest", log::quoted(dest_path)}});

  // The label cache is read, and the result file's transfer started, while the store reads back
  // the operation's query: by its answer the cache is in, and the storage host's connection, its
  // TLS and the file's first blocks are done. A read-back that fails leaves before either is used;
  // the transfer is then stopped and waited for, and the cache's read too.
  auto cache_read =
      std::async(std::launch::async, [data_dir = app.app_data_dir(), &store_id, spans = log::open_spans()]() mutable {
        log::CarriedSpans carried(std::move(spans));
        return download::load_label_map(data_dir, store_id);
      });
  download::StartedTransfer early = download::start_transfer(url);

  // The read-back's connection to the store is kept for the first label lookup, which then
  // skips a connection's setup while the rows wait for its answer.
  auto kept = std::make_shared<http::Session>();
  auto query = bulk::fetch_bulk_operation_query(domain, token, op_id, kept);
  if (!query) return std::unexpected(query.error());
  if (!*query) return fail(std::string(kNoQueryText));
  auto meta = records::job_meta::extract(**query);
  if (!meta) return fail(std::string(kNoJobLine));

  const bool collection_mode = meta->resource_type && *meta->resource_type == "COLLECTION";
  auto columns = csv::reconstruct_columns(meta->columns, meta->include_variants);
  const std::vector<std::string> recorded_headers = meta->columns;

  LabelMap labels = cache_read.get();
  // The scan keeps a private copy of what it reads while the store is asked for labels, so the
  // file crosses the network once, and the rows are written from its lines as it goes. When the
  // scan or a lookup failed, the rows are written again from the copy, or, when the copy cannot be
  // made, was left once every label asked for had come, or the scan's transfer failed in a way a
  // second transfer may cure, from a second fetch.
  std::unique_ptr<ResultCopy> copy = ResultCopy::create();
  // `labels` takes the store's answers once the scan is over, so a write after it has them too.
  const CsvSpec spec{dest_path, layout_of(columns, recorded_headers, collection_mode), recorded_headers, labels,
                     meta->include_row_hash};
  std::optional<Result<std::uint64_t>> written;
  std::uint64_t unresolved = 0;
  StreamOutcome scan;
  {
    WriteDuringScan during(spec, copy.get());
    unresolved =
        download::complete_labels(url, domain, token, labels, copy.get(), &during, std::move(kept), std::move(early));
    scan = during.transfer;
    if (during.holds()) written = during.close();
    else log::debug(kTarget, "rows made during the scan are dropped; they are written again");
  }
  // The rows made during the scan (and their file) are gone before they are written again.
  if (!written) written = stream_jsonl_to_csv(url, spec, copy.get(), scan);
  copy.reset();
  if (!*written) {
    std::string text = written->error().display();
    notify(app, "Download failed", text, "failed to fire failure notification");
    return fail(std::move(text));
  }
  notify(app, "Download complete", success_body(**written, display_name(dest_path), unresolved),
         "failed to fire success notification");
  return Json(**written);
}

}  // namespace velmorada::commands::download
