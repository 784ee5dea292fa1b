#pragma once
// Keeps every log line of this test program in memory, with the production filter, so tests can
// look for an event or make sure a secret never reached the log.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "log/log.hpp"

namespace velmorada::testing {

class LogCapture : public vlog::Sink {
 public:
  // The one capture of this process, installed on first use.
  static LogCapture& instance() {
    static std::shared_ptr<LogCapture> sink = [] {
      auto s = std::make_shared<LogCapture>();
      vlog::install(vlog::Filter::default_filter(), s, false);
      return s;
    }();
    return *sink;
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

  // The lines that hold every one of `parts`.
  std::vector<std::string> matching(std::initializer_list<std::string> parts) const {
    std::vector<std::string> out;
    for (const auto& l : lines()) {
      bool all = true;
      for (const auto& p : parts) all = all && l.find(p) != std::string::npos;
      if (all) out.push_back(l);
    }
    return out;
  }

  std::string all_text() const {
    std::string out;
    for (const auto& l : lines()) out += l + "\n";
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace velmorada::testing
