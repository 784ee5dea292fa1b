#include "download/chunked_rows.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "log/log.hpp"
#include "wire/trim.hpp"
#include "wire/utf8.hpp"

namespace velmorada::download {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::download";
constexpr std::size_t kOutPerWorker = 4;  // chunks out, made or not yet written, per worker
// The rows' hash texts are digested whenever they reach this size, not once for the whole chunk:
// a chunk's texts are larger than its CSV, and gathered whole they took a worker that much fresh
// memory (twice over, as they grew), to be read back once the cache had lost them. This many still
// give the digests hundreds of texts to share out among their lanes.
constexpr std::size_t kHashTextBytes = 256 * 1024;

// A line where a new chunk may begin: it starts a record for sure. A line without the text
// "__parentId" cannot be a child line (one that has it may still be a record's first line, but
// then the chunk simply goes on).
bool starts_record(std::string_view raw) {
  std::string_view line = wire::trim_view(raw);
  return !line.empty() && line.find("__parentId") == std::string_view::npos;
}

}  // namespace

ChunkWorker::ChunkWorker(const LabelIndex& labels, bool include_hash, std::size_t fields, const LiveLabels* live,
                         bool lines_checked)
    : live_(live),
      lines_checked_(lines_checked),
      labels_(labels, &live_index_),
      writer_(csv::Writer::in_memory(fields)) {
  sink_.writer = &writer_;
  sink_.labels = &labels_;
  sink_.include_hash = include_hash;
  sink_.hashes = &hashes_;
}

ChunkRows ChunkWorker::rows_of(LineChunk chunk, const RowLayout& layout, std::string spare) {
  ChunkRows out;
  parent_.reset();
  if (live_) live_seen_ = live_->index_since(live_seen_, live_index_);
  // Lines are numbered as the file has them (blank ones included), so a failure names the line
  // the user can find in the result file.
  std::uint64_t line_number = chunk.first_line() - 1;
  // The rows' hashes are taken once the chunk's rows are made; rows made before a failure come
  // first in the file, so their hashes failing is the chunk's failure.
  auto fail_with = [&](AppError e) {
    if (!hashes_.empty() && !hashes_.write_into(writer_.text())) {
      e = AppError(std::string(csv::kRowHashUnavailableText));
      out.unreadable.clear();
    }
    hashes_.clear();
    out.failure = std::move(e);
    writer_.take_text(std::move(spare));
    return std::move(out);
  };
  std::optional<AppError> failed;
  chunk.for_each_run([&](std::string_view run) {
    for (std::string_view rest = run; !rest.empty() && !failed;) {
      std::size_t lf = rest.find('\n');
      const bool trailing = lf == std::string_view::npos;  // only the file's last bytes lack their LF
      std::string_view raw = rest.substr(0, lf);
      rest.remove_prefix(trailing ? rest.size() : lf + 1);
      ++line_number;
      if (auto bad = lines_checked_ ? std::nullopt : wire::utf8_error(raw)) {
        failed = AppError(std::move(*bad))
                     .wrap(fmt::format("{} {}", trailing ? "non-utf8 trailing line" : "non-utf8 line", line_number));
        return;
      }
      std::string_view line = wire::trim_view(raw);
      if (line.empty()) continue;
      auto r = parent_.handle_line(line, layout, sink_);
      if (!r) {
        // A line that cannot be read would leave its record (or the record its child lines then
        // join) wrong in the file: the download fails and says where.
        AppError e = std::move(r.error());
        if (e.outermost() == kUnreadableLine) {
          out.unreadable = std::string(line);
          e = std::move(e).reworded(
              fmt::format("{} {}", trailing ? "unreadable last line" : "unreadable line", line_number));
        } else if (e.outermost() == kChildWithoutParent) {
          e = std::move(e).reworded(fmt::format("child line {} without its parent", line_number));
        }
        failed = std::move(e);
        return;
      }
      out.rows += *r;
      if (hashes_.text().size() >= kHashTextBytes && !hashes_.write_into(writer_.text())) {
        failed = AppError(std::string(csv::kRowHashUnavailableText));
        return;
      }
    }
  });
  if (failed) return fail_with(std::move(*failed));
  auto last = parent_.finish(layout, sink_);
  if (!last) return fail_with(std::move(last.error()));
  out.rows += *last;
  if (!hashes_.write_into(writer_.text())) return fail_with(AppError(std::string(csv::kRowHashUnavailableText)));
  out.counts = parent_.take_counts();
  out.csv = writer_.take_text(std::move(spare));
  out.spent = chunk.take_text();
  return out;
}

ChunkedRows::ChunkedRows(const RowLayout& layout, const LabelMap& labels, bool include_hash, std::size_t fields,
                         csv::Writer& out, ChunkPlan plan, LabelGate gate)
    : layout_(layout),
      labels_(index_of(labels)),
      include_hash_(include_hash),
      fields_(fields),
      out_(out),
      plan_(plan),
      gate_(std::move(gate)) {
  if (gate_.labels)
    gate_.labels->on_change([this] {
      // Most answers let no chunk start yet (the oldest one waits for later ids): the workers are
      // woken only for one that may.
      std::lock_guard lock(mutex_);
      if (!jobs_.empty() && may_start(jobs_.front())) wake_.notify_all();
    });
  const unsigned workers = std::max(plan_.workers, 1u);
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

ChunkedRows::~ChunkedRows() {
  if (gate_.labels) gate_.labels->on_change(nullptr);
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    jobs_.clear();  // after a failure nobody waits for the chunks behind it
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void ChunkedRows::work() {
  wire::run_as_bulk_work();
  ChunkWorker worker(labels_, include_hash_, fields_, gate_.labels, plan_.lines_checked);
  for (;;) {
    Job job;
    std::string buffer;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return closing_ || (!jobs_.empty() && may_start(jobs_.front())); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      if (!csv_spares_.empty()) {
        buffer = std::move(csv_spares_.back());
        csv_spares_.pop_back();
      }
    }
    ChunkRows rows;
    if (!failed_) {
      // Nothing below throws but the allocator; what it throws ends this worker's chunk as a
      // failure like any other, which the reading thread answers in the file's order.
      try {
        rows = worker.rows_of(std::move(job.chunk), layout_, std::move(buffer));
        // The chunk's copied text is read: its room goes round now rather than once the chunk's
        // turn to be written comes, so the finished chunks that wait behind a late one hold only
        // their CSV text.
        give_back(std::move(rows.spent), text_spares_);
      } catch (const std::exception& e) {
        log::error(kTarget, "chunk rows failed unexpectedly", {{"error", log::quoted(e.what())}});
        rows.failure = AppError(e.what());
      } catch (...) {
        rows.failure = AppError("internal error");
      }
    }
    done(job.index, std::move(rows));
  }
}

bool ChunkedRows::may_start(const Job& job) const {
  return !gate_.labels || gate_.labels->ids_answered() >= job.ids_needed;
}

void ChunkedRows::done(std::uint64_t index, ChunkRows rows) {
  std::unique_lock lock(mutex_);
  ready_.emplace(index, std::move(rows));
  if (writing_) return;  // the writing worker takes this one too when its turn comes
  writing_ = true;
  // The reading thread is woken outside the lock, so it does not wake only to wait for the lock.
  bool wake_reader = false;
  for (auto next = ready_.find(written_); next != ready_.end() && !failed_; next = ready_.find(written_)) {
    ChunkRows turn = std::move(next->second);
    ready_.erase(next);
    lock.unlock();
    if (wake_reader) room_.notify_all();
    write(std::move(turn));
    lock.lock();
    ++written_;
    wake_reader = reader_may_go();
  }
  writing_ = false;
  lock.unlock();
  if (wake_reader) room_.notify_all();
}

std::uint64_t ChunkedRows::out_limit() const { return kOutPerWorker * threads_.size(); }

bool ChunkedRows::reader_may_go() const { return failed_ || sent_ - written_ <= out_limit() / 2; }

void ChunkedRows::write(ChunkRows rows) {
  auto stop = [&] {
    std::lock_guard lock(mutex_);
    failed_ = true;
  };
  if (rows.failure) {
    failure_ = std::move(rows.failure);
    unreadable_ = std::move(rows.unreadable);
    return stop();
  }
  if (auto w = out_.write_text(rows.csv); !w) {
    failure_ = std::move(w.error()).wrap(layout_.collection_mode ? "write collection row" : "write row");
    return stop();
  }
  rows_ += rows.rows;
  counts_.add(rows.counts);
  give_back(std::move(rows.csv), csv_spares_);
}

bool ChunkedRows::add_line(std::string_view raw, bool trailing, const BodyPiece* piece) {
  if (failed_) return false;
  if (filling_.bytes() >= plan_.chunk_bytes && starts_record(raw)) send();
  filling_.add(raw, trailing, piece);
  ++lines_;
  return true;
}

void ChunkedRows::send() {
  Job job{sent_, std::exchange(filling_, LineChunk(lines_ + 1, chunk_buffer())),
          gate_.ids_found ? gate_.ids_found(lines_) : 0};
  bool startable = false;
  {
    std::unique_lock lock(mutex_);
    // A few chunks per worker may be out; past that the reading waits for the writing (and, with
    // a label gate, for the labels the oldest chunk needs). The chunks are written in order, so
    // one worker that loses its core for a while holds up all the others' finished chunks: four
    // per worker let the reading go on through such a pause, where two stopped it (and the
    // transfer behind it) with every chunk but the oldest one already made. Once stopped, the
    // reading waits until half of them are written, so it is woken once for several chunks
    // rather than once for each.
    if (sent_ - written_ >= out_limit()) room_.wait(lock, [&] { return reader_may_go(); });
    ++sent_;
    jobs_.push_back(std::move(job));
    startable = may_start(jobs_.front());
  }
  if (startable) wake_.notify_one();
}

std::string ChunkedRows::chunk_buffer() {
  // A chunk closes at the first record start past chunk_bytes; with room for a record or two
  // more its text is not moved while it grows (a spare may have had less room).
  std::string s = spare(text_spares_);
  s.reserve(std::min(plan_.chunk_bytes + plan_.chunk_bytes / 4, std::size_t{4} << 20));
  return s;
}

std::string ChunkedRows::spare(Spares& from) {
  std::lock_guard lock(mutex_);
  if (from.empty()) return {};
  std::string s = std::move(from.back());
  from.pop_back();
  return s;
}

void ChunkedRows::give_back(std::string buffer, Spares& to) {
  if (buffer.capacity() == 0) return;
  buffer.clear();
  std::lock_guard lock(mutex_);
  to.push_back(std::move(buffer));
}

RowsResult ChunkedRows::finish() {
  if (!failed_ && !filling_.empty()) send();
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return failed_ || written_ == sent_; });
  if (!unreadable_.empty())
    log::warn(kTarget, "unparseable JSONL line",
              {{"error", log::quoted(failure_->display())}, {"line", log::quoted(unreadable_)}});
  if (failure_) return std::unexpected(*failure_);
  return rows_;
}

}  // namespace velmorada::download
