/*
 * Keeps a body's bytes in an unlinked temporary file and hands its lines out again later. Pieces
 * go in through add() in body order, finish() settles whether the copy is complete, and replay()
 * or read_at() reads it back. A failed write is not reported to whoever adds; it only keeps the
 * copy from becoming complete. Positions are places in the body, which first_ turns into places in
 * the file.
 */
#include "download/result_copy.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "log/log.hpp"
#include "wire/line_cutter.hpp"

namespace velmorada::download {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::download";
// replay() reads the copy into a room of this size, a block at a time.
constexpr std::size_t kReadBlock = 256 * 1024;

// A write may take only part of the bytes, so the rest is offered again; a return of 0 counts as
// failure, or the loop might never end.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::unique_ptr<ResultCopy> ResultCopy::create() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) return nullptr;
  std::string name = (dir / "velmorada-result-XXXXXX").string();
  int fd = ::mkostemp(name.data(), O_CLOEXEC);  // O_CREAT | O_EXCL, mode 0600
  if (fd < 0) {
    log::debug(kTarget, "no private copy of the result file; it is read twice");
    return nullptr;
  }
  ::unlink(name.c_str());
  return std::unique_ptr<ResultCopy>(new ResultCopy(fd));
}

ResultCopy::~ResultCopy() { ::close(fd_); }

void ResultCopy::write(std::string_view bytes) {
  if (failed_ || dropped_) return;
  if (!write_all(fd_, bytes)) {
    failed_ = true;
    return;
  }
  // Raised only after the bytes are written, so a reader following on another thread never asks
  // for bytes not yet there.
  in_file_ += bytes.size();
}

void ResultCopy::add(std::string_view bytes) {
  if (!holding_) return write(bytes);
  last_ = bytes;
  seen_ += bytes.size();
}

void ResultCopy::keep_from(std::uint64_t at, std::string_view raw, bool trailing) {
  if (!holding_) return;
  holding_ = false;
  first_ = at;
  in_file_ = at;
  // The line itself may have begun in a piece before; the rest of the last piece follows it.
  write(raw);
  if (trailing) return;
  write("\n");
  // With at 100, a raw of 20 bytes, seen_ 200 and a last piece of 90, end is 121 and last_at 110:
  // the piece is written from its byte 11 on, and in_file_ comes to 200.
  const std::uint64_t end = at + raw.size() + 1;
  const std::uint64_t last_at = seen_ - last_.size();
  if (end >= last_at && end < seen_) write(last_.substr(static_cast<std::size_t>(end - last_at)));
  last_ = {};
}

void ResultCopy::stop_keeping() {
  // Set before the cut: ftruncate leaves the write position where it was, so a later write would
  // leave a gap of zeros before it.
  dropped_ = true;
  // Only a wish: should it fail, the bytes go with the file at the end, as they did before.
  [[maybe_unused]] const int truncated = ::ftruncate(fd_, 0);
}

long ResultCopy::read_at(char* into, std::size_t n, std::uint64_t at) const {
  for (;;) {
    // pread does not move the position that writes go on from. `at` must not lie before first_;
    // the result may be short, 0 at the file's end or negative on error.
    ssize_t got = ::pread(fd_, into, n, static_cast<off_t>(at - first_));
    if (got < 0 && errno == EINTR) continue;
    return static_cast<long>(got);
  }
}

void ResultCopy::finish() {
  complete_ = !failed_ && !dropped_;
  if (failed_) log::debug(kTarget, "private copy of the result file failed; it is read again");
}

StreamOutcome ResultCopy::replay(const std::function<bool(long)>& on_ok_status, const LineHandler& on_line) {
  StreamOutcome out;
  out.status = 200;
  if (!on_ok_status(200)) {
    out.kind = StreamOutcome::Kind::Stopped;
    return out;
  }
  auto block = std::make_unique_for_overwrite<char[]>(kReadBlock);
  wire::LineCutter cutter;
  // Reads from the body's first byte, so the copy must be complete(), not just complete from a
  // later line.
  for (std::uint64_t at = 0;;) {
    const long n = read_at(block.get(), kReadBlock, at);
    if (n < 0) {
      out.kind = StreamOutcome::Kind::BodyFailed;
      out.error = "reading the private copy of the result file failed";
      return out;
    }
    if (n == 0) break;
    at += static_cast<std::uint64_t>(n);
    if (!cutter.feed(std::string_view(block.get(), static_cast<std::size_t>(n)),
                     [&](std::string_view line) { return on_line(line, false); })) {
      out.kind = StreamOutcome::Kind::Stopped;
      return out;
    }
  }
  if (!cutter.rest().empty() && !on_line(cutter.rest(), true)) out.kind = StreamOutcome::Kind::Stopped;
  return out;
}

}  // namespace velmorada::download
