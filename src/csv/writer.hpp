#pragma once
// The CSV writer of the export files: UTF-8 without BOM, "," between fields, LF after every
// record, a field quoted only when it holds a comma, a double quote, CR or LF (inner quotes
// doubled). Every record must have as many fields as the first one. Output goes through a 64 KiB
// buffer straight into the file.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include "error/error.hpp"

namespace velmorada::csv {

class Writer {
 public:
  // Creates or truncates the file (a new file gets 0666 less the umask). The error is the
  // system's text, e.g. "No such file or directory (os error 2)".
  static Result<Writer> create(const std::filesystem::path& path);
  // Writes into a file the caller has opened for writing; the writer closes it.
  static Writer adopt(int fd) { return Writer(fd); }
  // Keeps the records in memory, for take_text(); every record must have `fields_per_record` fields.
  static Writer in_memory(std::size_t fields_per_record);

  Writer(Writer&& other) noexcept;
  Writer& operator=(Writer&&) = delete;
  Writer(const Writer&) = delete;
  ~Writer();  // writes out what is still buffered (errors cannot be reported here) and closes

  Result<void> write_record(std::span<const std::string_view> fields);
  // The same, but a field whose entry `n` in `as_csv` is not 0 is CSV text already: the text of
  // `n` fields (made by append_field, with commas between), which goes in as it is and counts as
  // those `n` fields. Cells many records share are then quoted once, not once per record, and
  // those next to each other go in as one.
  Result<void> write_record(std::span<const std::string_view> fields, std::span<const std::uint8_t> as_csv);
  // The same into an in-memory writer, answering where the text of field `marked` begins in
  // text(): the caller fills in that field's placeholder bytes later.
  Result<std::size_t> write_record_marking(std::span<const std::string_view> fields,
                                           std::span<const std::uint8_t> as_csv, std::size_t marked);
  // Whole records already in CSV form, such as an in-memory writer's text.
  Result<void> write_text(std::string_view records);
  // An in-memory writer's records so far; it goes on in `next` (emptied), whose memory it reuses.
  std::string take_text(std::string next = {});
  // An in-memory writer's text so far, to fill in fields written with placeholder bytes.
  std::span<char> text() { return buffer_; }
  // Writes out the buffer; the file then holds every record written so far.
  Result<void> flush();
  // Writes out the buffer and closes the file, reporting either failure; nothing can be written after.
  Result<void> close();

  // Appends one field's CSV text (quoted when needed) to `out`.
  static void append_field(std::string& out, std::string_view field);

 private:
  explicit Writer(int fd);
  Result<void> drain();
  // Writes `bytes` out; on a failure the bytes not yet written are what the buffer keeps.
  Result<void> write_out(std::string_view bytes);

  int fd_ = -1;
  std::string buffer_;
  std::size_t fields_per_record_ = 0;  // 0 until the first record
};

// The text of an OS error as the messages show it: "<description> (os error N)".
std::string os_error_text(int err);

}  // namespace velmorada::csv
