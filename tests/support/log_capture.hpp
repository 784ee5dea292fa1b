#pragma once
// Collects this test program's log lines in memory, so tests can look for the events a command must
// record and make sure a secret never reached the log. The pipeline installs once per process, with
// our own modules at every level and other targets at INFO, as in production but more verbose.
//
// Use the shared capture (`LogCapture::get()`), or construct a LogCapture to start from an empty list.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "log/log.hpp"

namespace velmorada::testing {

class LogCapture {
 public:
  LogCapture() {
    store();
    clear();
  }

  static LogCapture& get() {
    static LogCapture capture;
    return capture;
  }
  static LogCapture& instance() { return get(); }

  void clear() { store()->clear(); }
  std::vector<std::string> lines() const { return store()->lines(); }

  // The lines that hold every one of `parts`.
  std::vector<std::string> matching(std::initializer_list<std::string_view> parts) const {
    std::vector<std::string> out;
    for (const auto& l : lines())
      if (std::all_of(parts.begin(), parts.end(), [&](std::string_view p) { return l.find(p) != std::string::npos; }))
        out.push_back(l);
    return out;
  }
  std::size_t count(std::initializer_list<std::string_view> parts) const { return matching(parts).size(); }
  bool mentions(std::string_view text) const { return count({text}) > 0; }

  std::string text() const {
    std::string all;
    for (const auto& l : lines()) all += l + "\n";
    return all;
  }
  std::string all_text() const { return text(); }

 private:
  class Sink : public log::Sink {
   public:
    void write(log::Clock::time_point, std::string_view line) override {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    }
    std::vector<std::string> lines() const {
      std::lock_guard lock(mutex_);
      return lines_;
    }
    void clear() {
      std::lock_guard lock(mutex_);
      lines_.clear();
    }

   private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
  };

  static std::shared_ptr<Sink> store() {
    static std::shared_ptr<Sink> sink = [] {
      auto s = std::make_shared<Sink>();
      log::install(*log::Filter::parse("info,velmorada_lib=trace"), s, false);
      return s;
    }();
    return sink;
  }
};

}  // namespace velmorada::testing
