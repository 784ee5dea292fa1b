#pragma once
// Shared by the lookup and definition tests: the store arguments every command takes, fixture
// files, a log that records what the commands write, and request helpers over the fake Admin API.
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake/fake_admin.hpp"
#include "log/log.hpp"
#include "support/invoke.hpp"
#include "support/test_app.hpp"

namespace velmorada::testing::lookups {

inline constexpr const char* kToken = "shpat_lookup_secret";

// {domain, token} for the fake's store, plus the command's own arguments.
inline Json store_args(Json extra = Json::object()) {
  Json args = Json::object();
  args["domain"] = FakeAdmin::kShop;
  args["token"] = kToken;
  for (auto it = extra.begin(); it != extra.end(); ++it) args[it.key()] = it.value();
  return args;
}

inline std::shared_ptr<app::App> test_app() { return std::make_shared<TestApp>(); }

inline Invocation run(std::string_view name, const Json& args) { return invoke(name, args, test_app()); }

inline Json load_fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(VELMORADA_SOURCE_DIR) / "tests/fixtures/lookups" / name);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::stringstream ss;
  ss << in.rdbuf();
  return Json::parse(ss.str());
}

// Every line the program logs, from the first use on (the pipeline installs once per process).
class LogCapture {
 public:
  static LogCapture& get() {
    static LogCapture* capture = [] {
      auto* c = new LogCapture();
      auto filter = log::Filter::parse("trace");
      log::install(*filter, c->sink_, false);
      return c;
    }();
    return *capture;
  }
  std::size_t mark() const { return sink_->size(); }
  std::vector<std::string> since(std::size_t mark) const { return sink_->since(mark); }
  // The lines since `mark` that contain every one of `parts`.
  std::vector<std::string> matching(std::size_t mark, const std::vector<std::string>& parts) const {
    std::vector<std::string> out;
    for (auto& line : since(mark)) {
      bool all = true;
      for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
      if (all) out.push_back(line);
    }
    return out;
  }

 private:
  class Sink : public log::Sink {
   public:
    void write(log::Clock::time_point, std::string_view line) override {
      std::lock_guard lock(m_);
      lines_.emplace_back(line);
    }
    std::size_t size() const {
      std::lock_guard lock(m_);
      return lines_.size();
    }
    std::vector<std::string> since(std::size_t mark) const {
      std::lock_guard lock(m_);
      return {lines_.begin() + static_cast<std::ptrdiff_t>(std::min(mark, lines_.size())), lines_.end()};
    }

   private:
    mutable std::mutex m_;
    std::vector<std::string> lines_;
  };
  std::shared_ptr<Sink> sink_ = std::make_shared<Sink>();
};

// A throttled answer as the platform gives it: HTTP 200 with a THROTTLED error and no data.
inline FakeReply throttled_reply() {
  Json err = {{"message", "Throttled"},
              {"extensions", {{"code", "THROTTLED"}, {"documentation", "https://shopify.dev/api/usage/rate-limits"}}}};
  Json cost = {{"requestedQueryCost", 752},
               {"actualQueryCost", nullptr},
               {"throttleStatus", {{"maximumAvailable", 2000.0}, {"currentlyAvailable", 12}, {"restoreRate", 100.0}}}};
  return FakeReply::json({{"errors", Json::array({err})}, {"extensions", {{"cost", cost}}}});
}

// A connection page {nodes, pageInfo} as the platform answers one.
inline Json nodes_page(Json nodes, bool has_next, const Json& end_cursor) {
  return {{"nodes", std::move(nodes)}, {"pageInfo", {{"hasNextPage", has_next}, {"endCursor", end_cursor}}}};
}

}  // namespace velmorada::testing::lookups
