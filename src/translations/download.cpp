#include "translations/download.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "csv/writer.hpp"
#include "http/http.hpp"
#include "http/transfer_thread.hpp"
#include "translations/cache_files.hpp"

namespace velmorada::translations {
namespace {

// The partial file of one download. Created new (never an entry that is already there); closed
// on every path; removed again when the download does not complete.
class PartialFile {
 public:
  explicit PartialFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~PartialFile() { close(); }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  Result<void> create() {
    auto fd = create_partial_file(path_);
    if (!fd) return std::unexpected(std::move(fd.error()).wrap("create temp " + path_.string()));
    fd_ = *fd;
    created_ = true;
    return {};
  }

  Result<void> write(std::string_view chunk) {
    bytes_ += chunk.size();
    while (!chunk.empty()) {
      ssize_t n = ::write(fd_, chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::unexpected(AppError(csv::os_error_text(errno)).wrap("write temp jsonl"));
      chunk.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
  }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Closes and removes the file, when this download created it.
  void discard() {
    if (!created()) return;
    close();
    created_ = false;
    (void)::unlink(path_.c_str());
  }

  bool created() const { return created_; }
  std::uint64_t bytes() const { return bytes_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool created_ = false;
  std::uint64_t bytes_ = 0;
};

bool success(long status) { return status >= 200 && status <= 299; }

}  // namespace

Result<std::uint64_t> fetch_jsonl_to_temp(std::string_view url, const std::filesystem::path& cache_path,
                                          const std::function<wire::Block(wire::Block block)>& on_body) {
  PartialFile partial(unique_partial_path(cache_path));

  // The transfer and its TLS run on a thread of their own; this one writes the file and hands
  // each block of the body on as it is, so the thread that receives does no more than a plain
  // fetch of the file would, and this one no more than the file's writes.
  http::TransferThread transfer(http::result_file_request(std::string(url)));

  // The partial file is made once a 2xx status is in, before its first block (or, for an empty
  // body, at the end), so a refused link leaves nothing behind.
  std::optional<AppError> file_failure;
  auto open_file = [&] {
    if (partial.created() || file_failure) return;
    std::optional<long> status = transfer.status();
    if (!status || !success(*status)) return;
    if (auto c = partial.create(); !c) file_failure = c.error();
  };
  while (std::optional<wire::Block> block = transfer.take()) {
    open_file();
    // A failed write ends the transfer.
    if (file_failure) {
      transfer.stop();
      break;
    }
    if (auto w = partial.write(*block); !w) {
      file_failure = w.error();
      transfer.stop();
      break;
    }
    wire::Block spent = on_body ? on_body(std::move(*block)) : std::move(*block);
    if (spent.has_room()) transfer.recycle(std::move(spent));
  }
  std::expected<long, http::Error> done = transfer.finish();
  if (done) open_file();

  if (!done) {
    if (!partial.created() && !transfer.status()) {
      (void)log_err(done, "bulk URL fetch failed");
      return std::unexpected(error::from(done.error()).wrap("Could not fetch translations bulk URL"));
    }
    (void)log_err(done, "stream chunk error");
    partial.discard();
    return std::unexpected(error::from(done.error()).wrap("Stream read error"));
  }
  if (file_failure) {
    partial.discard();
    return std::unexpected(*file_failure);
  }
  if (!success(*done))
    return fail("HTTP " + status_with_reason(static_cast<std::uint16_t>(*done)) + " fetching translations bulk URL");

  partial.close();
  if (std::rename(partial.path().c_str(), cache_path.c_str()) != 0)
    return std::unexpected(AppError(csv::os_error_text(errno)).wrap("publish temp " + cache_path.string()));
  return partial.bytes();
}

}  // namespace velmorada::translations
