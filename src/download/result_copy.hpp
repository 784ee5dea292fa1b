#pragma once
// A private copy of a result file, kept while the label scan reads it from the network so that
// the CSV is written from the copy instead of a second transfer of the whole file. The copy is an
// unnamed file in the temporary directory: created 0600 with O_EXCL and unlinked at once, so
// nobody else can open it and nothing stays behind, not even after a crash.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "download/result_stream.hpp"

namespace velmorada::download {

class ResultCopy {
 public:
  // None when no such file can be made; the download then reads the file twice.
  static std::unique_ptr<ResultCopy> create();
  ~ResultCopy();
  ResultCopy(const ResultCopy&) = delete;
  ResultCopy& operator=(const ResultCopy&) = delete;

  // The body's bytes, in order, as the stream hands them over, each piece before its lines.
  void add(std::string_view bytes);
  // Before the body: its bytes are only seen, not written, until keep_from(); a copy that starts
  // later than the body is never complete.
  void hold_back() { holding_ = true; }
  // From the line `raw` on, which starts `at` bytes into the body and whose end lies in the piece
  // added last (it is called while that piece's lines are handed out), the bytes are written.
  void keep_from(std::uint64_t at, std::string_view raw, bool trailing);
  // Nobody reads the copy any more: nothing more is written, it is never complete, and what it
  // holds goes back to the system now, while the download goes on, rather than at its end.
  void stop_keeping();
  // The transfer read the whole body: the copy is complete unless a write to it failed or it was
  // no longer kept, and holds the whole body unless it was kept only from a later line on.
  void finish();
  bool complete() const { return complete_from(0); }
  // Whether the copy holds the body from `at` to its end.
  bool complete_from(std::uint64_t at) const { return complete_ && !holding_ && first_ <= at; }

  // For a reader on another thread that follows the copy while it is written, in places of the
  // body: where the bytes in the file so far end (all of the body once finish() found the copy
  // complete), and a read of some of them.
  std::uint64_t bytes_in_file() const { return in_file_; }
  long read_at(char* into, std::size_t n, std::uint64_t at) const;

  // The copy's lines to `on_line`, after `on_ok_status`, as stream_lines hands out a transfer's.
  StreamOutcome replay(const std::function<bool(long)>& on_ok_status, const LineHandler& on_line);

 private:
  explicit ResultCopy(int fd) : fd_(fd) {}
  void write(std::string_view bytes);

  int fd_;
  std::atomic<std::uint64_t> in_file_ = 0;
  std::uint64_t first_ = 0;  // where in the body the file begins
  bool failed_ = false;
  bool dropped_ = false;
  bool complete_ = false;
  bool holding_ = false;
  std::string_view last_;  // while held back: the piece added last, valid while its lines are out
  std::uint64_t seen_ = 0;
};

}  // namespace velmorada::download
