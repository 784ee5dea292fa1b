#pragma once
// The sinks the setup step chooses between: hourly UTC files behind a lossy queue, or standard output.
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "log/log.hpp"

namespace velmorada::log {

// Appends to "<prefix>.YYYY-MM-DD-HH" (UTC hour of the event) in `dir`; opens the next file with the
// first event of a new hour. The logs hold store data (raw answers), so the folder is private to
// the user (0700) and so is every file (0600); files of hours older than kLogRetention are removed
// when the sink is set up at start-up.
class HourlyFileSink : public Sink {
 public:
  // Why the sink could not be set up: "initializing rolling file appender failed: …".
  struct Error {
    std::string text;
  };
  // The sink with the file for `now` open (the directory created), or why it could not be.
  static std::expected<std::shared_ptr<HourlyFileSink>, Error> open(std::filesystem::path dir, std::string prefix,
                                                                    Clock::time_point now);
  ~HourlyFileSink() override;
  void write(Clock::time_point when, std::string_view line) override;
  void flush() override;
  static std::string file_name(std::string_view prefix, Clock::time_point when);
  // Removes the files "<prefix>.YYYY-MM-DD-HH" in `dir` whose hour ended more than `keep` before
  // `now`; other files are left alone.
  static void remove_old_files(const std::filesystem::path& dir, std::string_view prefix, Clock::time_point now,
                               std::chrono::hours keep);

 private:
  HourlyFileSink(std::filesystem::path dir, std::string prefix) : dir_(std::move(dir)), prefix_(std::move(prefix)) {}
  bool open_for(Clock::time_point when);
  std::filesystem::path dir_;
  std::string prefix_;
  std::string current_name_;
  std::FILE* file_ = nullptr;
};

// Hands lines to one background thread through a bounded queue; a full queue drops the new line
// so a caller never waits for the disk.
class QueueSink : public Sink {
 public:
  QueueSink(std::shared_ptr<Sink> inner, std::size_t capacity);
  ~QueueSink() override;
  void write(Clock::time_point when, std::string_view line) override;
  std::size_t dropped() const;
  // Waits until the queue is empty (tests only; the program never waits at exit).
  void flush();

 private:
  void run();
  std::shared_ptr<Sink> inner_;
  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable drained_;
  std::deque<std::pair<Clock::time_point, std::string>> queue_;
  std::size_t dropped_ = 0;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

class StdoutSink : public Sink {
 public:
  void write(Clock::time_point when, std::string_view line) override;
};

inline constexpr std::size_t kLogQueueLines = 128000;
inline constexpr std::chrono::hours kLogRetention{14 * 24};

}  // namespace velmorada::log
