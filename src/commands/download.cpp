#include "commands/download.hpp"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "commands/bulk.hpp"
#include "csv/export_layout.hpp"
#include "csv/replacement.hpp"
#include "download/line_handler.hpp"
#include "download/metaobject_resolve.hpp"
#include "download/result_stream.hpp"
#include "http/http.hpp"
#include "job_meta.hpp"
#include "log/log.hpp"
#include "wire/line_cutter.hpp"

namespace velmorada::commands::download {
namespace {

constexpr std::string_view kNoQueryText =
    "Bulk operation has no embedded column metadata \u2014 it may have been started outside this app or before "
    "@meta column tracking.";
constexpr std::string_view kNoJobLine = "Could not parse export column metadata from the bulk operation.";

AppError chained(std::string message, std::optional<std::string> cause = std::nullopt) {
  if (!cause) return AppError(std::move(message));
  return AppError(std::move(*cause)).wrap(std::move(message));
}

void notify(App& app, const std::string& title, const std::string& body, std::string_view warn_message) {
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

namespace {

// Everything a download writes its CSV with; the same for every pass that writes it.
struct CsvSpec {
  std::string dest_path;
  RowLayout layout;
  std::vector<std::string> recorded_headers;
  const download::LabelMap& labels;
  bool include_hash = false;
  ChunkPlan plan;
};

// One write of the CSV: the destination (created once the result's status is in, so a refused
// link leaves the user's file alone), its header, and the rows of the lines handed over.
class CsvWrite {
 public:
  explicit CsvWrite(const CsvSpec& spec) : spec_(spec) {}

  // The status is in: the file and its header. False when they could not be made.
  bool open(LabelGate gate = {}) {
    auto created = csv::Replacement::create(spec_.dest_path);
    if (!created) {
      log::error(kTarget, "open destination failed",
                 {{"error", log::quoted(created.error().display())}, {"dest_path", log::quoted(spec_.dest_path)}});
      failure_ = std::move(created.error()).wrap(fmt::format("Could not create '{}'", spec_.dest_path));
      return false;
    }
    out_.emplace(std::move(*created));
    const RowLayout& layout = spec_.layout;
    bool has_handle = false;
    for (const auto& c : layout.product_columns) has_handle = has_handle || c.header == "handle";
    if (!has_handle)
      log::warn(kTarget,
                "export columns have no 'handle' \u2014 re-import keys products on handle and will fail without it");
    std::vector<std::string> data_headers;
    if (layout.collection_mode) {
      data_headers = spec_.recorded_headers;
    } else {
      for (const auto& c : layout.product_columns) data_headers.push_back(c.header);
    }
    std::vector<std::string> header = csv::build_header(data_headers, spec_.include_hash);
    std::vector<std::string_view> fields(header.begin(), header.end());
    if (auto w = out_->writer().write_record(fields); !w) {
      failure_ = std::move(w.error()).wrap("write header");
      return false;
    }
    rows_.emplace(layout, spec_.labels, spec_.include_hash, fields.size(), out_->writer(), spec_.plan, std::move(gate));
    return true;
  }
  bool add(std::string_view raw, bool trailing) { return rows_->add_line(raw, trailing); }
  std::optional<ChunkedRows::Behind> fell_behind() const { return rows_ ? rows_->fell_behind() : std::nullopt; }
  void resume() { rows_->resume(); }
  // The lines handed over become rows (those still on their way included).
  void finish_rows() {
    if (rows_ && !written_) written_ = rows_->finish();
  }

  // After the stream: the row count once the file has replaced the destination, or the failure.
  Result<std::uint64_t> close(const StreamOutcome& outcome) {
    // The lines read before the stream ended may still be becoming rows: a failure among them
    // comes first in the file, so it wins over the stream's own.
    finish_rows();
    if (written_ && !*written_) return std::unexpected(std::move(written_->error()));
    switch (outcome.kind) {
      case StreamOutcome::Kind::NotSent:
        log_error_event("bulk URL fetch failed", outcome.error);
        return std::unexpected(chained("Could not fetch bulk URL", outcome.error));
      case StreamOutcome::Kind::BadStatus: {
        std::string status = status_text(outcome.status);
        log::error(kTarget, "non-success status on bulk URL", {{"status", log::quoted(status)}});
        return std::unexpected(chained(fmt::format("HTTP {} fetching bulk URL", status)));
      }
      case StreamOutcome::Kind::BodyFailed:
        // A cut connection or a body shorter than announced: the file lacks rows, so this is a failure.
        log_error_event("stream chunk error", outcome.error);
        return std::unexpected(chained("Stream read error", outcome.error));
      case StreamOutcome::Kind::Stopped: return std::unexpected(std::move(*failure_));
      case StreamOutcome::Kind::Done: break;
    }
    if (!out_) return std::unexpected(chained("Could not fetch bulk URL", "no response"));
    rows_->log_counts();
    if (auto f = out_->commit(); !f) {
      log::error(kTarget, "replace destination failed",
                 {{"error", log::quoted(f.error().display())}, {"dest_path", log::quoted(spec_.dest_path)}});
      return std::unexpected(std::move(f.error()).wrap("flush csv"));
    }
    log::info(kTarget, "CSV write complete", {{"row_count", std::to_string(**written_)}});
    return **written_;
  }

 private:
  const CsvSpec& spec_;
  std::optional<csv::Replacement> out_;  // the user's previous file stays until the whole result is written
  std::optional<ChunkedRows> rows_;
  std::optional<RowsResult> written_;
  std::optional<AppError> failure_;
};

// The CSV written from the scan's own lines while the labels are still being asked for. Each chunk
// of rows waits until the ids found before its end are answered, so it has the labels a write
// after the scan would have. When the answers are so slow that the waiting rows would hold the
// scan up, the rows fall behind: a thread of their own reads the rest from the scan's copy, as
// far as the scan has gone, and waits for the labels instead. When the scan or a lookup fails,
// the labels are not those, and this write is dropped for one from the copy after the scan.
class WriteDuringScan : public ScanFollower {
 public:
  WriteDuringScan(const CsvSpec& spec, const ResultCopy* copy) : write_(spec), copy_(copy) {}
  ~WriteDuringScan() override { stop_reading(); }

  void start(GidBatches& batches) override {
    opened_ = write_.open({&live, [&batches] { return batches.hand_over_rest(); }});
    started_ = true;
  }
  void line(std::string_view raw, bool trailing) override {
    scanned_ += raw.size() + (trailing ? 0 : 1);
    if (reading_.joinable()) {
      progress_.notify_one();
      return;
    }
    if (!opened_ || !going_) return;
    going_ = write_.add(raw, trailing);
    if (auto behind = write_.fell_behind(); behind && copy_) {
      followed_ = true;
      reading_ = std::thread([this, at = *behind] { read_copy(at.offset); });
    }
  }
  void end() override {
    if (reading_.joinable()) {
      scan_over_ = true;
      progress_.notify_all();
      reading_.join();
      log::debug(kTarget, "rows fell behind the scan; they were read from its copy");
    }
    if (holds()) write_.finish_rows();
  }

  // The rows stand: the scan's labels are the download's, and every line became rows (the rows
  // that fell behind read the whole copy).
  bool holds() { return started_ && labels_hold && (followed_ ? read_to_end_.load() : !write_.fell_behind()); }
  Result<std::uint64_t> close() {
    StreamOutcome outcome;
    if (!opened_) outcome.kind = StreamOutcome::Kind::Stopped;
    return write_.close(outcome);
  }

 private:
  // The lines from `offset` on, read from the copy no further than the scan has gone (so their
  // ids are in the batches), until the scan is over.
  void read_copy(std::uint64_t offset) {
    write_.resume();
    std::string block(1 << 20, '\0');
    wire::LineCutter cutter;
    auto take = [&](std::string_view line) { return write_.add(line, false); };
    for (std::uint64_t at = offset;;) {
      const bool over = scan_over_;
      const std::uint64_t ready = std::min(scanned_.load(), copy_->bytes_in_file());
      if (ready > at) {
        long n = copy_->read_at(block.data(), std::min<std::uint64_t>(block.size(), ready - at), at);
        if (n <= 0) return;
        at += static_cast<std::uint64_t>(n);
        // A line that fails ends the rows, and the failure is theirs to answer.
        if (!cutter.feed(std::string_view(block.data(), static_cast<std::size_t>(n)), take)) break;
        continue;
      }
      if (!over) {
        std::unique_lock lock(mutex_);
        progress_.wait_for(lock, std::chrono::milliseconds(1));  // a missed wake-up costs a millisecond
        continue;
      }
      if (!copy_->complete() || at != copy_->bytes_in_file()) return;
      if (!cutter.rest().empty()) write_.add(cutter.rest(), true);
      break;
    }
    read_to_end_ = true;
  }
  void stop_reading() {
    if (!reading_.joinable()) return;
    live.give_up();  // rows waiting for labels go on, so the reader is not held
    scan_over_ = true;
    progress_.notify_all();
    reading_.join();
  }

  CsvWrite write_;
  const ResultCopy* copy_;
  bool started_ = false;
  bool opened_ = false;
  bool going_ = true;
  bool followed_ = false;
  std::atomic<std::uint64_t> scanned_ = 0;  // the file's bytes the scan has taken the ids of
  std::atomic<bool> scan_over_ = false;
  std::atomic<bool> read_to_end_ = false;
  std::mutex mutex_;
  std::condition_variable progress_;
  std::thread reading_;
};

RowLayout layout_of(const std::vector<csv::ColumnSpec>& columns, const std::vector<std::string>& recorded_headers,
                    bool collection_mode) {
  RowLayout layout;
  layout.collection_mode = collection_mode;
  layout.product_columns = product_columns(columns);
  if (collection_mode) layout.collection_columns = collection_columns(recorded_headers);
  return layout;
}

}  // namespace

Result<std::uint64_t> stream_jsonl_to_csv(const std::string& url, const std::string& dest_path,
                                          const std::vector<csv::ColumnSpec>& columns,
                                          const std::vector<std::string>& recorded_headers,
                                          const download::LabelMap& labels, bool include_hash, bool collection_mode,
                                          ResultCopy* copy, const ChunkPlan& plan) {
  log::info(kTarget, "fetching bulk result", {{"url", log::quoted(http::redact_url(url))}});
  CsvSpec spec{dest_path, layout_of(columns, recorded_headers, collection_mode), recorded_headers, labels, include_hash,
               plan};
  CsvWrite write(spec);
  auto on_ok_status = [&](long) { return write.open(); };
  auto on_line = [&](std::string_view raw, bool trailing) { return write.add(raw, trailing); };
  // The label scan's complete copy, when there is one, spares the second transfer.
  StreamOutcome outcome =
      copy && copy->complete() ? copy->replay(on_ok_status, on_line) : stream_lines(url, on_ok_status, on_line);
  return write.close(outcome);
}

Result<Json> download_bulk_csv(const Args& args, App& app) {
  auto read = read_all(args.text("url"), args.text("destPath"), args.text("opId"), args.text("domain"),
                       args.text("token"), args.text("storeId"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [url, dest_path, op_id, domain, token, store_id] = std::move(*read);

  log::SpanFields span("download_bulk_csv", {{"url", log::quoted(http::redact_url(url))},
                                             {"dest_path", log::quoted(dest_path)},
                                             {"dest", log::quoted(dest_path)}});

  auto query = bulk::fetch_bulk_operation_query(domain, token, op_id);
  if (!query) return std::unexpected(query.error());
  if (!*query) return fail(std::string(kNoQueryText));
  auto meta = job_meta::extract(**query);
  if (!meta) return fail(std::string(kNoJobLine));

  const bool collection_mode = meta->resource_type && *meta->resource_type == "COLLECTION";
  auto columns = csv::reconstruct_columns(meta->columns, meta->include_variants);
  const std::vector<std::string> recorded_headers = meta->columns;

  auto labels = download::load_label_map(app, store_id);
  // The scan keeps a private copy of what it reads, so the file crosses the network once, and the
  // rows are written from its lines as it goes. When the scan or a lookup failed, the rows are
  // written again from the copy, or, when the copy cannot be made or the scan's transfer failed,
  // from a second fetch.
  std::unique_ptr<ResultCopy> copy = ResultCopy::create();
  CsvSpec spec{dest_path,
               layout_of(columns, recorded_headers, collection_mode),
               recorded_headers,
               labels,
               meta->include_row_hash,
               {}};
  std::optional<Result<std::uint64_t>> written;
  std::uint64_t unresolved = 0;
  {
    WriteDuringScan during(spec, copy.get());
    unresolved = download::complete_labels(url, domain, token, labels, copy.get(), &during);
    if (during.holds()) written = during.close();
    else log::debug(kTarget, "rows made during the scan are dropped; they are written again");
  }
  // The rows made during the scan (and their file) are gone before they are written again.
  if (!written)
    written = stream_jsonl_to_csv(url, dest_path, columns, recorded_headers, labels, meta->include_row_hash,
                                  collection_mode, copy.get());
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
