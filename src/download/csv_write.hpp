#pragma once
// How a download writes its CSV: from the lines of a transfer or of the scan's private copy
// (CsvWrite), or behind the label scan itself while the labels are still being asked for
// (WriteDuringScan).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "csv/export_columns.hpp"
#include "csv/replacement.hpp"
#include "download/chunked_rows.hpp"
#include "download/ids_by_line.hpp"
#include "download/line_handler.hpp"
#include "download/metaobject_resolve.hpp"
#include "download/result_copy.hpp"
#include "download/result_stream.hpp"
#include "error/error.hpp"

namespace velmorada::download {

inline constexpr std::string_view kEmptyResultText = "The bulk result file holds no records; no CSV was written.";

// Everything a download writes its CSV with; the same for every pass that writes it.
struct CsvSpec {
  std::string dest_path;
  RowLayout layout;
  std::vector<std::string> recorded_headers;
  const LabelMap& labels;
  bool include_hash = false;
};

RowLayout layout_of(const std::vector<csv::ColumnSpec>& columns, const std::vector<std::string>& recorded_headers,
                    bool collection_mode);

// One write of the CSV: the destination (created once the result's status is in, so a refused
// link leaves the user's file alone), its header, and the rows of the lines handed over.
class CsvWrite {
 public:
  explicit CsvWrite(const CsvSpec& spec) : spec_(spec) {}

  // The status is in: the file and its header. False when they could not be made. With a gate,
  // the lines are the label scan's, which it checked.
  bool open(LabelGate gate = {});
  bool add(std::string_view raw, bool trailing, const BodyPiece* piece = nullptr) {
    return rows_->add_line(raw, trailing, piece);
  }
  // The lines handed over become rows (those still on their way included).
  void finish_rows();
  // After the stream: the row count once the file has replaced the destination, or the failure.
  Result<std::uint64_t> close(const StreamOutcome& outcome);

 private:
  const CsvSpec& spec_;
  std::optional<csv::Replacement> out_;  // the user's previous file stays until the whole result is written
  std::optional<ChunkedRows> rows_;
  std::optional<RowsResult> written_;
  std::optional<AppError> failure_;
};

// The CSV written while the scan still reads the file and the labels are still being asked for.
// While every id the scan has met is labelled already (always so when the local cache knows them
// all), the scan hands its lines straight to the rows and waits for them when they fall behind:
// nothing is asked of the store, so nothing is held up, and no private copy is written. From the
// first line with an id the cache lacks on, the copy is kept and a thread of its own reads it, no
// further than the scan has gone (so the ids of every line it reads are in the batches); each
// chunk of rows waits until the ids of the lines up to its end are answered, so it has the labels
// a write after the scan would have, and the scan no longer waits for the rows. Once every id
// found so far is answered, the scan waits for that thread to hand the rows every line it has
// read, then hands its lines straight to the rows again and the copy is no longer written
// (writing it costs more than all the scan's own work): an id found after that makes its chunk
// wait for the store, the scan waiting behind it. When the scan or a lookup fails, the labels are
// not those, and this write is dropped for one from the copy (when it holds the whole body) or a
// second fetch after the scan; without a copy there is none to drop.
class WriteDuringScan : public ScanFollower {
 public:
  WriteDuringScan(const CsvSpec& spec, ResultCopy* copy) : write_(spec), copy_(copy) {}
  ~WriteDuringScan() override;

  void start(GidBatches& batches) override;
  void line(std::string_view raw, bool trailing, std::uint64_t ids_found, const BodyPiece* piece) override;
  void end() override;
  bool rows_stand() const override { return holds(); }

  // The rows stand: the scan's labels are the download's, and the whole copy became rows (or the
  // destination could not be made, which is the download's answer then).
  bool holds() const;
  Result<std::uint64_t> close();

 private:
  void read_copy(std::uint64_t from);
  void stop_reading();
  // Before the line that starts at `scanned_` and takes the ids found to `ids_found`: when the
  // store has answered them all, the reading of the copy ends here once it has caught up, and the
  // lines go straight to the rows from this one on.
  void hand_back_when_answered(std::uint64_t ids_found);

  CsvWrite write_;
  ResultCopy* copy_;
  bool started_ = false;
  bool opened_ = false;
  bool direct_ = false;                     // the scan hands its lines straight to the rows
  bool copy_kept_ = false;                  // the lines went through the copy (from some line on)
  bool rows_stopped_ = false;               // a line handed straight over failed the rows
  std::atomic<std::uint64_t> scanned_ = 0;  // the file's bytes the scan has taken the ids of
  IdsByLine ids_by_line_;
  std::atomic<bool> scan_over_ = false;
  std::atomic<bool> read_to_end_ = false;
  // Where the reading thread has handed every line before to the rows, at the end of a line, and
  // whether it has ended.
  std::atomic<std::uint64_t> read_lines_to_ = 0;
  std::atomic<bool> reading_over_ = false;
  std::condition_variable caught_up_;
  std::atomic<std::uint64_t> stop_at_ = std::numeric_limits<std::uint64_t>::max();  // the reading ends there
  std::mutex mutex_;
  std::condition_variable progress_;
  std::thread reading_;
};

// The write after the scan: the CSV from `copy` when it is complete, else from a fetch of `url`
// when the scan's transfer (`scan`) failed in a way a second fetch may cure; else the scan's
// failure. Answers the row count.
Result<std::uint64_t> stream_jsonl_to_csv(const std::string& url, const CsvSpec& spec, ResultCopy* copy,
                                          const StreamOutcome& scan);

}  // namespace velmorada::download
