#pragma once
// Collects this test program's log lines in memory (the pipeline installs once per process, with
// the default filter, so DEBUG events of our own modules are recorded as in production).
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "log/log.hpp"

namespace velmorada::testing {

class LogCapture {
 public:
  // Installs the collecting pipeline on first use and clears what earlier tests left.
  LogCapture() {
    static const bool installed = [] {
      return vlog::install(vlog::Filter::default_filter(), sink(), false);
    }();
    (void)installed;
    sink()->clear();
  }
  std::vector<std::string> lines() const { return sink()->lines(); }
  std::string text() const {
    std::string all;
    for (const auto& l : lines()) all += l + "\n";
    return all;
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

 private:
  class Sink : public vlog::Sink {
   public:
    void write(vlog::Clock::time_point, std::string_view line) override {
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
  static std::shared_ptr<Sink> sink() {
    static auto s = std::make_shared<Sink>();
    return s;
  }
};

}  // namespace velmorada::testing
