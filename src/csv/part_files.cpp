/*
 * Names hidden part files so that the writing process can be read back from the name, and deletes
 * those whose process has ended. The folders to look in are kept in a notes file, whose path is
 * shared state under one mutex. Until note_folders_in sets that path, note_folder and
 * sweep_noted_folders do nothing. note_folder adds to the list, and the sweep cleans each listed
 * folder and keeps those where a live process still has a part file.
 */
#include "csv/part_files.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <limits>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "log/log.hpp"

namespace velmorada::csv {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::csv";
// The folders noted since the last start-up; a user who writes into more has the oldest forgotten.
constexpr std::size_t kMaxNotedFolders = 100;

std::mutex g_notes_mutex;
std::optional<std::filesystem::path> g_notes;

// One folder after another, each ended by NUL: the one byte no path holds.
std::vector<std::string> read_notes(const std::filesystem::path& file) {
  std::vector<std::string> dirs;
  std::ifstream in(file, std::ios::binary);
  for (std::string dir; std::getline(in, dir, '\0');)
    if (!dir.empty()) dirs.push_back(std::move(dir));
  return dirs;
}

void write_notes(const std::filesystem::path& file, const std::vector<std::string>& dirs) {
  std::error_code ec;
  // No folders is stored as no file, which read_notes gives back as an empty list.
  if (dirs.empty()) {
    std::filesystem::remove(file, ec);
    return;
  }
  std::filesystem::path temp = file;
  // The process id keeps two processes from writing the same temporary file; the rename then swaps
  // the list in whole, and a failed write leaves the old notes standing.
  temp += fmt::format(".{}.tmp", ::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const auto& dir : dirs) out << dir << '\0';
    if (!out.flush()) {
      std::filesystem::remove(temp, ec);
      return;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) std::filesystem::remove(temp, ec);
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A process that the system still has, this one included. One we may not signal is alive too.
bool process_alive(long pid) {
  if (pid == ::getpid()) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace

std::string part_file_name(std::string_view dest_name, long pid, std::uint64_t n) {
  return fmt::format(".{}.{}-{}.part", dest_name, pid, n);
}

std::optional<long> part_file_pid(std::string_view name) {
  constexpr std::string_view kEnd = ".part";
  if (!name.starts_with('.') || !name.ends_with(kEnd)) return std::nullopt;
  // For ".part" alone the length wraps round and substr takes what is left, "part", which has no
  // dot and is refused below.
  name = name.substr(1, name.size() - 1 - kEnd.size());  // "<dest name>.<pid>-<n>"
  // The last dot, as the destination name may hold dots itself: ".a.csv.412-7.part" gives 412.
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string_view numbers = name.substr(dot + 1);
  std::size_t dash = numbers.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::string_view pid_text = numbers.substr(0, dash);
  if (!all_digits(pid_text) || !all_digits(numbers.substr(dash + 1))) return std::nullopt;
  long pid = 0;
  auto [end, ec] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
  // The bounds matter to process_alive: kill reads 0 or a negative id as a process group, and a
  // larger one would not survive the cast to pid_t.
  if (ec != std::errc() || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return pid;
}

bool remove_stale_parts(const std::filesystem::path& dir) {
  bool live_left = false;
  std::error_code ec;
  // A folder that cannot be opened ends the loop at once and answers false, so the sweep forgets
  // it.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    std::optional<long> pid = part_file_pid(path.filename().string());
    if (!pid) continue;
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link is passed over even when it names a
    // regular file.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (process_alive(*pid)) {
      live_left = true;
      continue;
    }
    if (::unlink(path.c_str()) == 0)
      log::info(kTarget, "removed a part file left by an ended process", {{"path", log::quoted(path.string())}});
  }
  return live_left;
}

void note_folders_in(std::optional<std::filesystem::path> notes) {
  std::lock_guard lock(g_notes_mutex);
  g_notes = std::move(notes);
}

void note_folder(const std::filesystem::path& dir) {
  std::lock_guard lock(g_notes_mutex);
  if (!g_notes) return;
  std::vector<std::string> dirs = read_notes(*g_notes);
  if (std::find(dirs.begin(), dirs.end(), dir.string()) != dirs.end()) return;
  dirs.push_back(dir.string());
  // New folders go at the end, so the front is the oldest: with 101 entries the first one goes.
  if (dirs.size() > kMaxNotedFolders) dirs.erase(dirs.begin(), dirs.end() - kMaxNotedFolders);
  write_notes(*g_notes, dirs);
}

void sweep_noted_folders() {
  std::lock_guard lock(g_notes_mutex);
  if (!g_notes) return;
  std::vector<std::string> dirs = read_notes(*g_notes);
  std::vector<std::string> still;
  for (const auto& dir : dirs)
    if (remove_stale_parts(dir)) still.push_back(dir);
  if (still != dirs) write_notes(*g_notes, still);
}

}  // namespace velmorada::csv
