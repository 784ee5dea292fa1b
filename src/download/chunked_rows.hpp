#pragma once
// The write pass's rows, made on several threads. The lines are gathered into chunks of whole
// records (a chunk starts at a top-level line, where a record starts), each chunk becomes its CSV
// text on a worker thread, and the texts are written out in the file's order. A failure is the
// one the lines give read one after another: the first in the file wins, and names its line.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "csv/row_hash.hpp"
#include "csv/writer.hpp"
#include "download/line_chunk.hpp"
#include "download/line_handler.hpp"
#include "download/live_labels.hpp"
#include "download/metaobject_cache.hpp"
#include "error/error.hpp"
#include "wire/cores.hpp"

namespace velmorada::download {

// Rows made while the store is still asked for labels: `ids_found(lines)`, asked on the reading
// thread as a chunk closes with the number of lines up to the chunk's end, answers how many ids
// those lines hold (the ids are numbered as they were found) and makes sure they are on their way
// to the store; the chunk becomes rows once `labels` has answered that many, with the labels
// answered by then.
struct LabelGate {
  LiveLabels* labels = nullptr;
  std::function<std::uint64_t(std::uint64_t lines)> ids_found;
};

// How the lines are shared out. A chunk closes at the first record start past `chunk_bytes`, so
// a few chunks per worker in flight keep memory at a few MiB; tests pick tiny chunks. Every chunk
// out holds its CSV text until its turn to be written, and each page of those texts costs a fault
// at its first touch: 128 KiB chunks touch half the memory 256 KiB ones did, for a handover per
// 128 KiB that costs next to nothing.
struct ChunkPlan {
  std::size_t chunk_bytes = 128 * 1024;
  unsigned workers = wire::workers_for(wire::usable_cores());
  // Every line handed over is valid UTF-8 already (the label scan checks each line before it lets
  // it through), so the workers do not check it a second time.
  bool lines_checked = false;
};

// What one chunk gave: its CSV text and row count, or the failure of one of its lines.
struct ChunkRows {
  std::string csv;
  std::string spent;  // the chunk's copied text, given back for its memory
  std::uint64_t rows = 0;
  LineCounts counts;
  std::optional<AppError> failure;
  std::string unreadable;  // the line that did not parse, for the log
};

class ChunkedRows {
 public:
  // `out` holds the header already; `fields` is its field count.
  ChunkedRows(const RowLayout& layout, const LabelMap& labels, bool include_hash, std::size_t fields, csv::Writer& out,
              ChunkPlan plan = {}, LabelGate gate = {});
  ~ChunkedRows();
  ChunkedRows(const ChunkedRows&) = delete;
  ChunkedRows& operator=(const ChunkedRows&) = delete;

  // One line as the stream hands it over (`trailing` for the bytes after the last LF), and the
  // piece of the body it may lie in, which the chunk then holds instead of copying the line.
  // False once a chunk has failed: the stream should stop, and finish() answers the failure.
  bool add_line(std::string_view raw, bool trailing, const BodyPiece* piece = nullptr);
  // After the stream: the lines still waiting become rows. The row count, or the first failure.
  RowsResult finish();
  // The DEBUG summary of the child lines of the chunks written.
  void log_counts() const { counts_.log(); }

 private:
  struct Job {
    std::uint64_t index = 0;
    LineChunk chunk;
    std::uint64_t ids_needed = 0;  // answered ids the chunk waits for
  };
  bool may_start(const Job& job) const;
  // Chunks out, made or not yet written, at most; and whether the reading, stopped there, may go
  // on (under the lock).
  std::uint64_t out_limit() const;
  bool reader_may_go() const;
  void work();
  void send();
  // A worker's finished chunk. The chunks are written in the file's order by whichever worker
  // finishes the next one, so no thread waits for another's chunk and the reading thread only reads.
  void done(std::uint64_t index, ChunkRows rows);
  void write(ChunkRows rows);
  // Used buffers go round, so a large download does not map and unmap memory for every chunk.
  // A chunk's copied text (a few lines that straddle the body's pieces) and its CSV text (all of
  // its rows) go round apart: a buffer that was a chunk's text has had little of its room touched,
  // and each page of it the CSV then touches first costs a fault, so the CSV texts keep to the
  // few buffers that have been CSV text before.
  using Spares = std::vector<std::string>;
  std::string spare(Spares& from);
  std::string chunk_buffer();  // a spare with room for a chunk's text
  void give_back(std::string buffer, Spares& to);

  const RowLayout& layout_;
  const LabelIndex labels_;  // the cache's labels, shared by the workers
  const bool include_hash_;
  const std::size_t fields_;
  csv::Writer& out_;
  const ChunkPlan plan_;
  const LabelGate gate_;

  // The reading thread's own.
  LineChunk filling_;
  std::uint64_t lines_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;  // a job for the workers, or the end
  std::condition_variable room_;  // a chunk written, or a failure
  std::deque<Job> jobs_;
  Spares csv_spares_;
  Spares text_spares_;
  bool closing_ = false;
  std::uint64_t sent_ = 0;
  std::uint64_t written_ = 0;                 // chunks written, all before any unwritten one
  std::map<std::uint64_t, ChunkRows> ready_;  // finished chunks that wait for an earlier one
  bool writing_ = false;                      // a worker is writing: only it touches what follows
  std::atomic<bool> failed_ = false;          // a failure: nothing more is made
  std::uint64_t rows_ = 0;
  LineCounts counts_;
  std::optional<AppError> failure_;
  std::string unreadable_;
  std::vector<std::thread> threads_;
};

// One chunk's rows, on the calling thread, with the state one worker keeps from chunk to chunk.
class ChunkWorker {
 public:
  ChunkWorker(const LabelIndex& labels, bool include_hash, std::size_t fields, const LiveLabels* live = nullptr,
              bool lines_checked = false);
  // `spare` becomes the buffer of the next chunk's CSV text.
  ChunkRows rows_of(LineChunk chunk, const RowLayout& layout, std::string spare = {});

 private:
  CurrentParent parent_;
  const LiveLabels* live_;
  const bool lines_checked_;
  LabelIndex live_index_;
  std::size_t live_seen_ = 0;
  Substituter labels_;
  csv::Writer writer_;
  csv::RowHashBatch hashes_;
  RowSink sink_;
};

}  // namespace velmorada::download
