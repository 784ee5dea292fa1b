// The staged upload of a large import plan: start_bulk_import of a generated plan step (200 MB
// unless a size in MB is given) to the fake Admin API's staged-upload target over loopback, run in
// a child process of its own. Prints the child's peak RSS beside the plan's size (the reference:
// the plan held once, as the arguments hold it) and the child's resident size while it held the
// plan before the command ran; the upload streams from the arguments' text when the peak stays
// near that. Each round checks that the target received the plan whole, byte for byte, and that
// the bulk mutation was started on it.
//   bench_upload [MB]     BENCH_ROUNDS=N rounds (default 3)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "child_runs.hpp"
#include "fake/document_log.hpp"
#include "fake/fake_admin.hpp"
#include "plan_lines.hpp"

namespace {

using velmorada::Json;
using velmorada::testing::FakeAdmin;

constexpr const char* kKey = "tmp/bench/bulk/upload.jsonl";

Json operation() {
  return {{"id", "gid://shopify/BulkOperation/901"},
          {"status", "CREATED"},
          {"errorCode", nullptr},
          {"createdAt", "2026-07-12T08:00:00Z"},
          {"completedAt", nullptr},
          {"objectCount", "0"},
          {"type", "MUTATION"},
          {"url", nullptr}};
}

}  // namespace

int main(int argc, char** argv) {
  velmorada::bench::Spawner spawner;  // first, while this process is small
  const double mb = argc > 1 ? std::atof(argv[1]) : 200;
  const int rounds = std::getenv("BENCH_ROUNDS") ? std::atoi(std::getenv("BENCH_ROUNDS")) : 3;
  const auto bytes = static_cast<std::size_t>(mb * 1e6);
  const std::string plan = bench_upload::plan_lines(bytes);
  const double plan_mb = static_cast<double>(plan.size()) / 1048576.0;

  FakeAdmin fake;
  Json target = fake.staged_upload_target(kKey);
  fake.on_data("stagedUploadsCreate",
               {{"stagedUploadsCreate", {{"stagedTargets", Json::array({target})}, {"userErrors", Json::array()}}}});
  fake.on_data("bulkOperationRunMutation",
               {{"bulkOperationRunMutation", {{"bulkOperation", operation()}, {"userErrors", Json::array()}}}});

  const std::string out_file =
      (std::filesystem::temp_directory_path() / fmt::format("bench_upload_{}.out", getpid())).string();
  std::printf("plan: %zu bytes (%.1f MiB) of JSON lines\n", plan.size(), plan_mb);
  std::printf("%-8s %16s %16s %14s %14s\n", "", "plan MiB (ref)", "holding MiB", "peak RSS MiB", "peak / plan");
  for (int round = 1; round <= rounds; ++round) {
    fake.clear_requests();
    const velmorada::bench::Measured c = spawner.run({BENCH_UPLOAD_RUN, "--connect-port", std::to_string(fake.port()),
                                                      "--ca-file", fake.ca_file(), std::to_string(bytes)},
                                                     out_file);
    if (c.status != 0) {
      std::fprintf(stderr, "round %d: start_bulk_import failed: %s\n", round, c.out.substr(0, 300).c_str());
      return 1;
    }
    // The child's first line: its resident size in kB with the plan built, before the command ran.
    const double holding_mb = std::atof(c.out.c_str()) / 1024.0;
    // The work was done: the whole plan arrived, and the mutation was started on its path.
    auto got = fake.uploaded_file(kKey);
    if (!got || *got != plan) {
      std::fprintf(stderr, "round %d: the target received %zu bytes, not the plan's %zu\n", round,
                   got ? got->size() : 0, plan.size());
      return 1;
    }
    auto calls = fake.graphql_requests();
    if (calls.empty() || calls.back().root_field != "bulkOperationRunMutation" ||
        calls.back().variables["path"] != kKey) {
      std::fprintf(stderr, "round %d: the bulk mutation was not started on the uploaded file\n", round);
      return 1;
    }
    std::printf("round %d: %16.1f %16.1f %14.1f %14.2f\n", round, plan_mb, holding_mb, c.peak_rss_mb,
                c.peak_rss_mb / plan_mb);
  }
  std::printf(
      "each round checked: the target received all %zu bytes unchanged; goal: peak / plan near 1 (the plan\n"
      "held once, as the arguments hold it)\n",
      plan.size());
  return 0;
}
