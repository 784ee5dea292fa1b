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

  // The body's bytes, in order, as the stream hands them over.
  void add(std::string_view bytes);
  // The transfer read the whole body: the copy is complete unless a write to it failed.
  void finish();
  bool complete() const { return complete_; }

  // For a reader on another thread that follows the copy while it is written: the bytes in the
  // file so far (all of the body once finish() found the copy complete), and a read of some of them.
  std::uint64_t bytes_in_file() const { return in_file_; }
  long read_at(char* into, std::size_t n, std::uint64_t at) const;

  // The copy's lines to `on_line`, after `on_ok_status`, as stream_lines hands out a transfer's.
  StreamOutcome replay(const std::function<bool(long)>& on_ok_status, const LineHandler& on_line);

 private:
  explicit ResultCopy(int fd) : fd_(fd) {}

  int fd_;
  std::atomic<std::uint64_t> in_file_ = 0;
  bool failed_ = false;
  bool complete_ = false;
};

}  // namespace velmorada::download
