#include "download/csv_write.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "csv/export_layout.hpp"
#include "http/http.hpp"
#include "log/log.hpp"
#include "wire/block.hpp"
#include "wire/cores.hpp"
#include "wire/line_cutter.hpp"

namespace velmorada::download {
RowLayout layout_of(const std::vector<csv::ColumnSpec>& columns, const std::vector<std::string>& recorded_headers,
                    bool collection_mode) {
  RowLayout layout;
  layout.collection_mode = collection_mode;
  layout.product_columns = product_columns(columns);
  if (collection_mode) layout.collection_columns = collection_columns(recorded_headers);
  return layout;
}

bool CsvWrite::open(LabelGate gate) {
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
  ChunkPlan plan;
  plan.lines_checked = gate.labels != nullptr;
  rows_.emplace(layout, spec_.labels, spec_.include_hash, fields.size(), out_->writer(), plan, std::move(gate));
  return true;
}

void CsvWrite::finish_rows() {
  if (rows_ && !written_) written_ = rows_->finish();
}

Result<std::uint64_t> CsvWrite::close(const StreamOutcome& outcome) {
  // The lines read before the stream ended may still be becoming rows: a failure among them
  // comes first in the file, so it wins over the stream's own.
  finish_rows();
  if (written_ && !*written_) return std::unexpected(std::move(written_->error()));
  switch (outcome.kind) {
    case StreamOutcome::Kind::NotSent:
      log_error_event("bulk URL fetch failed", outcome.error);
      return std::unexpected(with_cause("Could not fetch bulk URL", outcome.error));
    case StreamOutcome::Kind::BadStatus: {
      std::string status = status_text(outcome.status);
      log::error(kTarget, "non-success status on bulk URL", {{"status", log::quoted(status)}});
      return std::unexpected(with_cause(fmt::format("HTTP {} fetching bulk URL", status)));
    }
    case StreamOutcome::Kind::BodyFailed:
      // A cut connection or a body shorter than announced: the file lacks rows, so this is a failure.
      log_error_event("stream chunk error", outcome.error);
      return std::unexpected(with_cause("Stream read error", outcome.error));
    case StreamOutcome::Kind::Stopped: return std::unexpected(std::move(*failure_));
    case StreamOutcome::Kind::Done: break;
  }
  if (!out_) return std::unexpected(with_cause("Could not fetch bulk URL", "no response"));
  rows_->log_counts();
  if (**written_ == 0) {
    // An export with no objects has no result file at all: an empty one (or an answer without a
    // body) is a fault of the transfer, and must not replace the user's file with a bare header.
    log::error(kTarget, "bulk result has no records");
    return std::unexpected(AppError(std::string(kEmptyResultText)));
  }
  if (auto f = out_->commit(); !f) {
    log::error(kTarget, "replace destination failed",
               {{"error", log::quoted(f.error().display())}, {"dest_path", log::quoted(spec_.dest_path)}});
    return std::unexpected(std::move(f.error()).wrap("flush csv"));
  }
  log::info(kTarget, "CSV write complete", {{"row_count", std::to_string(**written_)}});
  return **written_;
}

WriteDuringScan::~WriteDuringScan() { stop_reading(); }

void WriteDuringScan::start(GidBatches& batches) {
  started_ = true;
  if (!copy_) return;
  copy_->hold_back();
  direct_ = true;
  opened_ = write_.open({&live, [this, &batches](std::uint64_t lines) {
                           const std::uint64_t ids = ids_by_line_.ids_in_first(lines);
                           batches.hand_over_first(ids);
                           return ids;
                         }});
}

void WriteDuringScan::line(std::string_view raw, bool trailing, std::uint64_t ids_found, const BodyPiece* piece) {
  ids_by_line_.note(ids_found);  // before the line is let through to the reading
  if (direct_ && ids_found > 0 && !copy_kept_) {
    // This line's rows wait for the store: from here on the lines go through the copy, and the
    // scan, which the store's answers depend on, goes on without waiting for the rows.
    direct_ = false;
    copy_kept_ = true;
    copy_->keep_from(scanned_, raw, trailing);
    if (opened_)
      reading_ = std::thread([this, from = scanned_.load()] {
        wire::run_as_bulk_work();
        read_copy(from);
        reading_over_ = true;
        std::lock_guard lock(mutex_);
        caught_up_.notify_all();
      });
  } else if (!direct_) {
    hand_back_when_answered(ids_found);
  }
  if (direct_ && opened_ && !rows_stopped_) {
    // A line that fails ends the rows, and the failure is theirs to answer.
    rows_stopped_ = !write_.add(raw, trailing, piece);
  }
  scanned_ += raw.size() + (trailing ? 0 : 1);
  if (reading_.joinable()) progress_.notify_one();
}

void WriteDuringScan::hand_back_when_answered(std::uint64_t ids_found) {
  // After a failed lookup the rows are written again, from the copy when it holds the whole body;
  // a reading that ended early (the rows failed, or the copy could not be read) stays as it ended.
  if (!reading_.joinable() || reading_over_ || live.given_up() || live.ids_answered() < ids_found) return;
  {
    // The reading thread waits for no label now, so it catches up with the rows' pace.
    std::unique_lock lock(mutex_);
    caught_up_.wait(lock, [&] { return read_lines_to_ == scanned_ || reading_over_; });
  }
  if (read_lines_to_ != scanned_) return;
  // It has handed every line before this one to the rows and reads no further; once it has
  // ended, this thread is the one that hands lines to the rows.
  stop_at_ = scanned_.load();
  progress_.notify_all();
  reading_.join();
  copy_->stop_keeping();
  direct_ = true;
  log::debug(kTarget, "the rows take the scan's lines straight again; the private copy is no longer written",
             {{"at_byte", std::to_string(scanned_.load())}});
}

void WriteDuringScan::end() {
  if (reading_.joinable()) {
    scan_over_ = true;
    progress_.notify_all();
    reading_.join();
  } else if (direct_) {
    read_to_end_ = true;  // every line the scan handed out is with the rows
  }
  if (holds()) write_.finish_rows();
}

bool WriteDuringScan::holds() const { return started_ && copy_ && labels_hold && (!opened_ || read_to_end_); }

Result<std::uint64_t> WriteDuringScan::close() {
  StreamOutcome outcome;
  if (!opened_) outcome.kind = StreamOutcome::Kind::Stopped;
  return write_.close(outcome);
}

// The copy's lines from `from` on, read no further than the scan has gone, until the scan is over.
void WriteDuringScan::read_copy(std::uint64_t from) {
  // The copy is read into blocks that the rows' chunks hold, as they hold the transfer's, so its
  // lines are not copied once more. Each read goes on in the block the last one filled (a reader
  // that follows the scan closely reads a few KiB at a time), and a new block is taken only once
  // that one is full.
  std::shared_ptr<wire::Block> block;
  BodyPiece piece;
  wire::LineCutter cutter;
  auto take = [&](std::string_view line) { return write_.add(line, false, &piece); };
  for (std::uint64_t at = from;;) {
    if (at == stop_at_) return;  // the scan hands the lines from here on to the rows itself
    const bool over = scan_over_;
    const std::uint64_t ready = std::min(scanned_.load(), copy_->bytes_in_file());
    if (ready > at) {
      if (!block || block->room_left() == 0) piece = block = std::make_shared<wire::Block>(wire::Block::with_room());
      char* into = block->unfilled();
      long n = copy_->read_at(into, std::min<std::uint64_t>(block->room_left(), ready - at), at);
      if (n <= 0) return;
      block->filled(static_cast<std::size_t>(n));
      at += static_cast<std::uint64_t>(n);
      // A line that fails ends the rows, and the failure is theirs to answer.
      if (!cutter.feed(std::string_view(into, static_cast<std::size_t>(n)), take)) break;
      if (cutter.rest().empty()) {
        std::lock_guard lock(mutex_);  // so a wait that has just found it behind does not miss it
        read_lines_to_ = at;
        caught_up_.notify_all();
      }
      continue;
    }
    if (!over) {
      std::unique_lock lock(mutex_);
      progress_.wait_for(lock, std::chrono::milliseconds(1));  // a missed wake-up costs a millisecond
      continue;
    }
    if (!copy_->complete_from(from) || at != copy_->bytes_in_file()) return;
    if (!cutter.rest().empty()) write_.add(cutter.rest(), true);
    break;
  }
  read_to_end_ = true;
}

void WriteDuringScan::stop_reading() {
  if (!reading_.joinable()) return;
  live.give_up();  // rows waiting for labels go on, so the reader is not held
  scan_over_ = true;
  progress_.notify_all();
  reading_.join();
}

Result<std::uint64_t> stream_jsonl_to_csv(const std::string& url, const CsvSpec& spec, ResultCopy* copy,
                                          const StreamOutcome& scan) {
  CsvWrite write(spec);
  auto on_ok_status = [&](long) { return write.open(); };
  BodyPiece piece;  // of a second fetch: the one its lines handed out now lie in
  auto on_line = [&](std::string_view raw, bool trailing) { return write.add(raw, trailing, &piece); };
  // The label scan's complete copy, when there is one, spares the second transfer; a scan whose
  // transfer failed in a way a second one would repeat is the answer itself.
  if (copy && copy->complete()) return write.close(copy->replay(on_ok_status, on_line));
  if (!scan.worth_fetching_again()) return write.close(scan);
  log::info(kTarget, "fetching bulk result", {{"url", log::quoted(http::redact_url(url))}});
  return write.close(stream_lines(url, on_ok_status, on_line, [&](const BodyPiece& p) { piece = p; }));
}

}  // namespace velmorada::download
