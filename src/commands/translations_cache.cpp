/*
 * Maps an operation id to file names in the temporary directory and deletes leftovers there. Final
 * and partial paths build on the same sanitised name, so equal ids meet at one cache file while
 * partial names stay distinct. Both start with the prefix by which the sweep picks its entries, so
 * a change to the naming must keep it in front.
 */
#include "commands/translations_cache.hpp"

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

namespace velmorada::commands::translations_bulk {
namespace {

// Atomic, so threads asking at once get different numbers; the process id in the name keeps
// processes apart.
std::atomic<std::uint64_t> g_partial_counter{0};

// Length of the UTF-8 sequence starting with `lead`; invalid bytes count as one character each.
std::size_t utf8_len(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

bool is_ascii_alnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string sanitize_op_id(std::string_view op_id) {
  std::string out;
  out.reserve(op_id.size());
  // Walks by character, so a multi-byte one gives a single underscore: "a/é7" is read in steps of
  // 1, 1, 2 and 1 bytes and becomes "a__7". A sequence that is cut off or lacks continuation bytes
  // counts as one byte, which keeps reads inside the id.
  for (std::size_t i = 0; i < op_id.size();) {
    auto c = static_cast<unsigned char>(op_id[i]);
    std::size_t n = utf8_len(c);
    bool well_formed = i + n <= op_id.size();
    for (std::size_t k = 1; well_formed && k < n; ++k)
      well_formed = (static_cast<unsigned char>(op_id[i + k]) & 0xC0) == 0x80;
    if (!well_formed) n = 1;
    out += (n == 1 && is_ascii_alnum(c)) ? static_cast<char>(c) : '_';
    i += n;
  }
  return out;
}

std::string cache_file_name(std::string_view op_id) {
  return std::string(kCachePrefix) + sanitize_op_id(op_id) + ".jsonl";
}

std::filesystem::path cache_file_path(std::string_view op_id) {
  return std::filesystem::temp_directory_path() / cache_file_name(op_id);
}

std::filesystem::path partial_file_path(std::string_view op_id) {
  return std::filesystem::temp_directory_path() /
         (cache_file_name(op_id) + ".partial." + std::to_string(::getpid()) + "." +
          std::to_string(g_partial_counter.fetch_add(1)));
}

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
    // An entry that vanished meanwhile is skipped like a directory; the next increment resets ec,
    // so the sweep goes on.
    fs::file_status st = fs::symlink_status(p, ec);
    if (ec || fs::is_directory(st)) continue;
    // The entry's own time: for a link, the link's, so its target is never looked at.
    struct stat sb{};
    if (::lstat(p.c_str(), &sb) != 0) continue;
    auto mtime = fs::file_time_type::clock::from_sys(
        std::chrono::system_clock::time_point(std::chrono::seconds(sb.st_mtim.tv_sec)) +
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(sb.st_mtim.tv_nsec)));
    // An entry aged exactly 86400 seconds stays.
    if (mtime < cutoff) ::unlink(p.c_str());
  }
}

void sweep_stale_translation_temps() {
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec);
  if (ec) return;
  sweep_stale_translation_temps(dir, std::filesystem::file_time_type::clock::now());
}

}  // namespace velmorada::commands::translations_bulk
