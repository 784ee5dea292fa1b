#include "csv/replacement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fmt/format.h>

#include "csv/part_files.hpp"

namespace velmorada::csv {
namespace {

std::atomic<std::uint64_t> g_sequence{0};

// ".<name>.<pid>-<n>.part" beside the destination: hidden, and unique within this process.
std::filesystem::path temp_beside(const std::filesystem::path& dest) {
  std::filesystem::path dir = dest.parent_path();
  std::string name = part_file_name(dest.filename().string(), ::getpid(), g_sequence.fetch_add(1));
  return dir.empty() ? std::filesystem::path(name) : dir / name;
}

// The file being replaced keeps its permission bits (and owner and group, where the system lets
// us give them), rather than taking those of a new file. Set-id bits are never carried over to a
// file this program wrote.
void keep_mode_of(const std::filesystem::path& dest, int fd) {
  struct stat st {};
  if (::stat(dest.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;  // a new file: 0666 less the umask
  if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) (void)::fchown(fd, st.st_uid, st.st_gid);
  (void)::fchmod(fd, st.st_mode & 0777);
}

}  // namespace

Result<Replacement> Replacement::create(const std::filesystem::path& dest) {
  std::error_code ec;
  auto status = std::filesystem::status(dest, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    // A device or a pipe cannot be replaced by renaming: it is written as it is.
    auto writer = Writer::create(dest);
    if (!writer) return std::unexpected(writer.error());
    return Replacement(std::move(*writer), {}, dest);
  }
  // Through a link, the file it names is replaced and the link stays.
  std::filesystem::path target = std::filesystem::is_symlink(std::filesystem::symlink_status(dest, ec))
                                     ? std::filesystem::canonical(dest, ec)
                                     : dest;
  if (ec) target = dest;
  // A process killed while writing here left its part file behind: it goes now.
  std::filesystem::path dir = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  remove_stale_parts(dir);
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path temp = temp_beside(target);
    // A new file only (never one that is already there, nor through a link), 0666 less the umask
    // as a new destination gets; one that replaces a file takes that file's mode then.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      keep_mode_of(target, fd);
      if (auto absolute = std::filesystem::absolute(dir, ec); !ec) note_folder(absolute);
      return Replacement(Writer::adopt(fd), std::move(temp), target);
    }
    if (errno != EEXIST || attempt >= 16) return fail(os_error_text(errno));
  }
}

Replacement::Replacement(Writer writer, std::filesystem::path temp, std::filesystem::path dest)
    : writer_(std::move(writer)), temp_(std::move(temp)), dest_(std::move(dest)) {}

Replacement::Replacement(Replacement&& other) noexcept
    : writer_(std::move(other.writer_)),
      temp_(std::move(other.temp_)),
      dest_(std::move(other.dest_)),
      done_(other.done_) {
  other.writer_.reset();
  other.done_ = true;
}

Replacement::~Replacement() {
  if (done_) return;
  writer_.reset();
  if (!temp_.empty()) (void)::unlink(temp_.c_str());
}

Result<void> Replacement::commit() {
  auto closed = writer_->close();
  writer_.reset();
  if (closed && !temp_.empty() && std::rename(temp_.c_str(), dest_.c_str()) != 0)
    closed = std::unexpected(AppError(os_error_text(errno)));
  if (!closed) return closed;  // the destructor removes the temporary file
  done_ = true;
  return {};
}

}  // namespace velmorada::csv
