#pragma once
// Reading a translation cache file line by line, one line in memory at a time. The file is
// opened once without following a link and only when it is a regular file of this user (see
// cache_files.hpp); every line must be UTF-8.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "error/error.hpp"
#include "translations/rows.hpp"

namespace velmorada::translations {

class CacheLineReader {
 public:
  // Fails with "open temp {path}" and the cause.
  static Result<CacheLineReader> open(const std::filesystem::path& path);

  CacheLineReader(CacheLineReader&& other) noexcept;
  CacheLineReader& operator=(CacheLineReader&&) = delete;
  CacheLineReader(const CacheLineReader&) = delete;
  ~CacheLineReader();

  // The next line without its line feed (and a carriage return before it); false at the end.
  // Fails with "read temp line" and the cause, also for a line that is not valid UTF-8.
  Result<bool> next(std::string& line);
  // Back to the first line of the same file (the one opened, even if the name has moved on since).
  Result<void> rewind();

 private:
  explicit CacheLineReader(int fd);

  int fd_ = -1;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
};

// One line as the reader hands it out: without a carriage return before its line feed. Fails with
// "read temp line" and the cause for a line that is not valid UTF-8.
Result<std::string_view> cache_line(std::string_view raw);

// Reads every line to the end, so a bad line is found before anything is written from the file.
Result<void> check_lines(CacheLineReader& reader);

// Hands every resource line's record to `fn`, in file order; lines that give none are skipped.
// `fn` returns false to stop early.
Result<void> for_each_resource(CacheLineReader& reader, const std::function<bool(const ParsedResource&)>& fn);

// Every resource of the file at `path`, in file order.
Result<std::vector<ParsedResource>> read_resources_from_temp(const std::filesystem::path& path);

}  // namespace velmorada::translations
