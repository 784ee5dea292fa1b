/*
 * Log lines pass from the calling threads through a bounded in-memory queue to one writer thread,
 * which hands them to an inner sink such as the hourly file. The file sink picks its file from the
 * time given with the line, not from the clock at writing, and prunes old files once, while it is
 * being opened. Its own write and flush take no lock, so they rely on one thread calling them at a
 * time, which the queue's single writer provides.
 */
#include "log/sinks.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <optional>

#include <fmt/format.h>

namespace velmorada::log {

// The offsets undo how std::tm counts: years from 1900, months from 0. Zero padding keeps the
// stamp at 13 characters, which hour_of relies on: prefix "app" at 07:59 UTC on 5 March 2024 gives
// "app.2024-03-05-07".
std::string HourlyFileSink::file_name(std::string_view prefix, Clock::time_point when) {
  std::time_t tt = Clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  return fmt::format("{}.{:04}-{:02}-{:02}-{:02}", prefix, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour);
}

std::expected<std::shared_ptr<HourlyFileSink>, HourlyFileSink::Error> HourlyFileSink::open(std::filesystem::path dir,
                                                                                           std::string prefix,
                                                                                           Clock::time_point now) {
  std::shared_ptr<HourlyFileSink> sink(new HourlyFileSink(std::move(dir), std::move(prefix)));
  std::error_code ec;
  std::filesystem::create_directories(sink->dir_, ec);
  if (ec) return std::unexpected(Error{"initializing rolling file appender failed: " + ec.message()});
  // Also a folder left by an earlier version with wider modes becomes private.
  std::filesystem::permissions(sink->dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                               ec);
  // Pruning reports nothing back, so an old file that cannot be removed does not stop the sink
  // from opening.
  remove_old_files(sink->dir_, sink->prefix_, now, kLogRetention);
  if (!sink->open_for(now))
    return std::unexpected(Error{"initializing rolling file appender failed: cannot open " +
                                 (sink->dir_ / file_name(sink->prefix_, now)).string()});
  return sink;
}

HourlyFileSink::~HourlyFileSink() {
  if (file_) std::fclose(file_);
}

// The new file is fully open before the old one is closed. After a failure file_ and current_name_
// are therefore unchanged, and the next line tries again because the names still differ.
bool HourlyFileSink::open_for(Clock::time_point when) {
  std::string name = file_name(prefix_, when);
  if (file_ && name == current_name_) return true;
  int fd = ::open((dir_ / name).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);  // a file made before with wider modes
  // From here the stream owns the descriptor and fclose closes it too; only when fdopen fails does
  // it have to be closed by hand.
  std::FILE* f = ::fdopen(fd, "a");
  if (!f) {
    ::close(fd);
    return false;
  }
  if (file_) std::fclose(file_);
  file_ = f;
  current_name_ = std::move(name);
  return true;
}

namespace {
// The UTC hour a file name "<prefix>.YYYY-MM-DD-HH" stands for, or none for any other name.
std::optional<Clock::time_point> hour_of(std::string_view name, std::string_view prefix) {
  // 14 is the dot plus the 13-character stamp. The size is tested before the dot is looked up, so
  // that index is in range.
  if (!name.starts_with(prefix) || name.size() != prefix.size() + 14 || name[prefix.size()] != '.') return std::nullopt;
  std::string_view stamp = name.substr(prefix.size() + 1);  // YYYY-MM-DD-HH
  int parts[4] = {0, 0, 0, 0};
  // In "2024-03-05-07" the parts begin at 0, 5, 8 and 11, and the characters just before the last
  // three must be dashes.
  const std::size_t starts[4] = {0, 5, 8, 11}, lengths[4] = {4, 2, 2, 2};
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && stamp[starts[i] - 1] != '-') return std::nullopt;
    for (std::size_t k = 0; k < lengths[i]; ++k) {
      char c = stamp[starts[i] + k];
      if (c < '0' || c > '9') return std::nullopt;
      parts[i] = parts[i] * 10 + (c - '0');
    }
  }
  using namespace std::chrono;
  year_month_day day{year(parts[0]), month(static_cast<unsigned>(parts[1])),
                     std::chrono::day(static_cast<unsigned>(parts[2]))};
  // Digits alone do not make a date: 2023-02-30 and hour 24 are refused here.
  if (!day.ok() || parts[3] > 23) return std::nullopt;
  return time_point_cast<Clock::duration>(sys_days(day) + hours(parts[3]));
}
}  // namespace

void HourlyFileSink::remove_old_files(const std::filesystem::path& dir, std::string_view prefix, Clock::time_point now,
                                      std::chrono::hours keep) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    auto hour = hour_of(it->path().filename().string(), prefix);
    // A file's hour ends one hour after its stamp. With 336 hours kept, the file stamped
    // 2024-03-01-10 stays up to and including 11:00 on 15 March.
    if (!hour || *hour + std::chrono::hours(1) + keep >= now) continue;
    std::error_code ignored;
    if (it->is_regular_file(ignored)) std::filesystem::remove(it->path(), ignored);
  }
}

// If the file for this hour cannot be opened while an earlier one still is, the line goes into the
// earlier one. A late line from a past hour switches back to that hour's file, which append mode
// leaves intact.
void HourlyFileSink::write(Clock::time_point when, std::string_view line) {
  // A failed write or a file that cannot be opened loses the line; logging never reports itself.
  if (!open_for(when) && !file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
}

void HourlyFileSink::flush() {
  if (file_) std::fflush(file_);
}

// The thread starts inside the initializer list, so thread_ must stay the last member: run uses
// the others at once.
QueueSink::QueueSink(std::shared_ptr<Sink> inner, std::size_t capacity)
    : inner_(std::move(inner)), capacity_(capacity), thread_([this] { run(); }) {}

// run returns only once the queue is empty, so the join waits until the lines still queued have
// been handed on.
QueueSink::~QueueSink() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void QueueSink::write(Clock::time_point when, std::string_view line) {
  bool was_empty;
  {
    std::lock_guard lock(mutex_);
    // Lines the writer has already taken no longer count here, so a full queue and a batch in
    // progress can be in memory together.
    if (queue_.size() >= capacity_) {
      ++dropped_;
      return;
    }
    was_empty = queue_.empty();
    queue_.emplace_back(when, std::string(line));
  }
  // The writer drains everything it finds, so it only needs waking when the queue was empty.
  if (was_empty) cv_.notify_one();
}

std::size_t QueueSink::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void QueueSink::flush() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: the last batch may still be on its way to the inner sink, which
  // busy_ shows.
  drained_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void QueueSink::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty() && stop_) return;
    std::deque<std::pair<Clock::time_point, std::string>> batch;
    // Taking the whole queue at once lets callers add lines while the batch is written without the
    // lock. busy_ is set before unlocking, so flush cannot see an empty queue and an idle writer
    // in between.
    batch.swap(queue_);
    busy_ = true;
    lock.unlock();
    for (const auto& [when, line] : batch) inner_->write(when, line);
    inner_->flush();
    lock.lock();
    busy_ = false;
    // Lines that arrived during the write are taken on the next pass, which then does the
    // notifying.
    if (queue_.empty()) drained_.notify_all();
  }
}

void StdoutSink::write(Clock::time_point, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace velmorada::log
