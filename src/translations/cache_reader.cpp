/*
 * Cuts a cache file into lines from 8 KiB reads and turns the lines into resource records. next()
 * does the cutting and passes each line through cache_line, and the functions below it loop on
 * next() until it answers false or fails. They share the reader's position, so after check_lines
 * has run to the end, rewind() must be called before the same reader can give out resources.
 */
#include "translations/cache_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "csv/writer.hpp"
#include "translations/cache_files.hpp"
#include "wire/utf8.hpp"

namespace velmorada::translations {
namespace {

constexpr std::size_t kReadSize = 8 * 1024;
constexpr std::string_view kReadContext = "read temp line";

AppError read_error(std::string cause) { return AppError(std::move(cause)).wrap(std::string(kReadContext)); }

}  // namespace

Result<CacheLineReader> CacheLineReader::open(const std::filesystem::path& path) {
  auto fd = open_cache_file(path);
  if (!fd) return std::unexpected(std::move(fd.error()).wrap("open temp " + path.string()));
  return CacheLineReader(*fd);
}

CacheLineReader::CacheLineReader(int fd) : fd_(fd) {}

CacheLineReader::CacheLineReader(CacheLineReader&& other) noexcept
    : fd_(other.fd_), buffer_(std::move(other.buffer_)), pos_(other.pos_), eof_(other.eof_) {
  // Leaves the moved-from reader without a descriptor, so its destructor does not close the one
  // now held here.
  other.fd_ = -1;
}

CacheLineReader::~CacheLineReader() {
  if (fd_ >= 0) ::close(fd_);
}

// Collects a line over as many reads as it takes, so its length is not bound by the buffer. For
// "ab\ncd" the first call gives "ab", the second gives "cd" once a read returns 0, and the third
// answers false. An empty line still answers true.
Result<bool> CacheLineReader::next(std::string& line) {
  line.clear();
  for (;;) {
    auto nl = buffer_.find('\n', pos_);
    if (nl != std::string::npos) {
      line.append(buffer_, pos_, nl - pos_);
      pos_ = nl + 1;
      break;
    }
    line.append(buffer_, pos_, std::string::npos);
    buffer_.clear();
    pos_ = 0;
    if (eof_) {
      if (line.empty()) return false;
      break;
    }
    buffer_.resize(kReadSize);
    ssize_t n;
    do n = ::read(fd_, buffer_.data(), kReadSize);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      int err = errno;
      // The buffer was just resized to filler bytes; left there, a later call would take them for
      // file content.
      buffer_.clear();
      return std::unexpected(read_error(csv::os_error_text(err)));
    }
    buffer_.resize(static_cast<std::size_t>(n));
    if (n == 0) eof_ = true;
  }
  auto checked = cache_line(line);
  if (!checked) return std::unexpected(std::move(checked.error()));
  // The checked view starts where the line does and can only be shorter at its end, so resizing
  // drops the carriage return in place.
  line.resize(checked->size());
  return true;
}

Result<std::string_view> cache_line(std::string_view raw) {
  // Checked on the whole line, since a read may end in the middle of a multi-byte character.
  if (!wire::is_utf8(raw)) return std::unexpected(read_error("stream did not contain valid UTF-8"));
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  return raw;
}

Result<void> CacheLineReader::rewind() {
  if (::lseek(fd_, 0, SEEK_SET) < 0) return std::unexpected(read_error(csv::os_error_text(errno)));
  buffer_.clear();
  pos_ = 0;
  // Without this reset, next() would find an empty buffer at the end and answer false without
  // reading.
  eof_ = false;
  return {};
}

Result<void> check_lines(CacheLineReader& reader) {
  std::string line;
  for (;;) {
    auto more = reader.next(line);
    if (!more) return std::unexpected(more.error());
    if (!*more) return {};
  }
}

Result<void> for_each_resource(CacheLineReader& reader, const std::function<bool(const ParsedResource&)>& fn) {
  std::string line;
  ParsedResource resource;  // reused from line to line; next() checked each line's UTF-8
  for (;;) {
    auto more = reader.next(line);
    if (!more) return std::unexpected(more.error());
    if (!*more) return {};
    if (read_resource_line(line, resource, true) && !fn(resource)) return {};
  }
}

Result<std::vector<ParsedResource>> read_resources_from_temp(const std::filesystem::path& path) {
  auto reader = CacheLineReader::open(path);
  if (!reader) return std::unexpected(reader.error());
  std::vector<ParsedResource> out;
  auto done = for_each_resource(*reader, [&](const ParsedResource& r) {
    // A copy is needed, because the record passed in is overwritten by the next line.
    out.push_back(r);
    return true;
  });
  if (!done) return std::unexpected(done.error());
  return out;
}

}  // namespace velmorada::translations
