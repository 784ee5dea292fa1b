#pragma once
// Collects the log lines of this test program in memory, so tests can look for the events a
// command must record (and for secrets it must not).
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "log/log.hpp"

namespace velmorada::testing {

class LogCapture : public vlog::Sink {
 public:
  // The one capture of this process, installed on first use (everything down to DEBUG).
  static LogCapture& get() {
    static std::shared_ptr<LogCapture> capture = [] {
      auto c = std::make_shared<LogCapture>();
      vlog::install(*vlog::Filter::parse("debug"), c, false);
      return c;
    }();
    return *capture;
  }

  void write(vlog::Clock::time_point, std::string_view line) override {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  }

  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

  // Lines holding every one of `parts`.
  std::vector<std::string> matching(std::initializer_list<std::string_view> parts) const {
    std::vector<std::string> out;
    for (const auto& l : lines())
      if (std::all_of(parts.begin(), parts.end(), [&](std::string_view p) { return l.find(p) != std::string::npos; }))
        out.push_back(l);
    return out;
  }
  std::size_t count(std::initializer_list<std::string_view> parts) const { return matching(parts).size(); }

  bool mentions(std::string_view text) const {
    for (const auto& l : lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace velmorada::testing
