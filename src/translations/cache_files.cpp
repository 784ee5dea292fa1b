/*
 * Maps an operation id to a file name in the temporary directory, and creates, opens, checks and
 * deletes such files through POSIX calls. A writer makes a new file under a partial name, and a
 * reader opens the plain cache name. Partial names are the cache name plus a suffix, so they begin
 * with the same prefix and the sweep finds abandoned ones too. Ownership and file type are judged
 * by one shared test, whether by name or on an open descriptor.
 */
#include "translations/cache_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "csv/writer.hpp"
#include "wire/utf8.hpp"

namespace velmorada::translations {
namespace {

// The atomic increment gives concurrent calls different numbers, so two downloads of one operation
// in this process do not pick the same partial name; the process id in the name keeps processes
// apart.
std::atomic<std::uint64_t> g_partial_counter{0};

bool is_ascii_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A file this user may trust: a regular file owned by the effective user.
bool trusted(const struct stat& sb) { return S_ISREG(sb.st_mode) && sb.st_uid == ::geteuid(); }

}  // namespace

std::filesystem::path temp_dir() {
  const char* env = std::getenv("TMPDIR");
  return (env && *env) ? std::filesystem::path(env) : std::filesystem::path("/tmp");
}

// Steps through the id by whole characters, not bytes: "a/é9" becomes "a__9", with one "_" for the
// slash and one for the two bytes of "é".
std::string sanitize_op_id(std::string_view op_id) {
  std::string out;
  out.reserve(op_id.size());
  for (std::size_t i = 0; i < op_id.size();) {
    auto c = static_cast<unsigned char>(op_id[i]);
    // A character becomes one '_'; a byte that starts no well-formed sequence counts as one.
    std::size_t n = std::max<std::size_t>(1, wire::utf8_sequence_length(op_id.substr(i)));
    out += (n == 1 && is_ascii_alnum(c)) ? static_cast<char>(c) : '_';
    i += n;
  }
  return out;
}

std::string cache_file_name(std::string_view op_id) {
  return std::string(kCachePrefix) + sanitize_op_id(op_id) + ".jsonl";
}

std::filesystem::path cache_file_path(std::string_view op_id) { return temp_dir() / cache_file_name(op_id); }

std::filesystem::path unique_partial_path(const std::filesystem::path& path) {
  std::uint64_t seq = g_partial_counter.fetch_add(1);
  return std::filesystem::path(path.string() + ".partial." + std::to_string(::getpid()) + "." + std::to_string(seq));
}

std::filesystem::path partial_file_path(std::string_view op_id) { return unique_partial_path(cache_file_path(op_id)); }

// lstat describes a link itself, which is not a regular file, so links are refused. The answer
// holds only for the moment of the call, which is why open_cache_file tests again on what it
// opened.
bool usable_cache_file(const std::filesystem::path& path) {
  struct stat sb {};
  if (::lstat(path.c_str(), &sb) != 0) return false;
  return trusted(sb) && sb.st_size > 0;
}

Result<int> create_partial_file(const std::filesystem::path& path) {
  // With O_EXCL the call fails if the name exists in any form, even as a dangling link. The caller
  // owns the descriptor returned.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(csv::os_error_text(errno));
  return fd;
}

Result<int> open_cache_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(csv::os_error_text(errno));
  struct stat sb {};
  // Looking at the descriptor and not the name means the file tested is the one that will be read,
  // even if the name is replaced meanwhile.
  if (::fstat(fd, &sb) != 0) {
    // Saved first, because close may overwrite errno.
    int err = errno;
    ::close(fd);
    return fail(csv::os_error_text(err));
  }
  if (!trusted(sb)) {
    ::close(fd);
    return fail("not a regular file owned by this user");
  }
  // Opened non-blocking only so that a planted FIFO could not stall the open; reads of a regular
  // file block as usual either way.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void remove_cache_file(const std::filesystem::path& path) { (void)::unlink(path.c_str()); }

void sweep_stale_translation_temps(const std::filesystem::path& dir, std::filesystem::file_time_type now) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return;
  const auto cutoff = now - kCacheMaxAge;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const fs::path& p = it->path();
    if (!p.filename().string().starts_with(kCachePrefix)) continue;
    // The entry's own metadata: for a link, the link's, so its target is never looked at.
    struct stat sb {};
    if (::lstat(p.c_str(), &sb) != 0 || S_ISDIR(sb.st_mode)) continue;
    // The file clock may count from another epoch than the system clock that stat times use, so
    // the time is converted before it is compared.
    auto mtime = fs::file_time_type::clock::from_sys(
        std::chrono::system_clock::time_point(std::chrono::seconds(sb.st_mtim.tv_sec)) +
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(sb.st_mtim.tv_nsec)));
    // Strictly older: a file of exactly 86400 seconds stays, one of 86401 goes.
    if (mtime < cutoff) ::unlink(p.c_str());
  }
}

void sweep_stale_translation_temps() {
  sweep_stale_translation_temps(temp_dir(), std::filesystem::file_time_type::clock::now());
}

}  // namespace velmorada::translations
