// The staged upload of a large import plan: start_bulk_import of a generated plan step (200 MB
// unless a size in MB is given) to the fake Admin API's staged-upload target over loopback, run in
// a child process of its own. Prints the child's peak RSS beside the plan's size (the reference:
// the plan held once, as the arguments hold it) and the child's resident size while it held the
// plan before the command ran; the upload streams from the arguments' text when the peak stays
// near that. Each round checks that the target received the plan whole, byte for byte, and that
// the bulk mutation was started on it.
//   bench_upload [MB]     BENCH_ROUNDS=N rounds (default 3)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "fake/fake_admin.hpp"
#include "plan_lines.hpp"

extern char** environ;

namespace {

using velmorada::Json;
using velmorada::testing::FakeAdmin;

constexpr const char* kKey = "tmp/bench/bulk/upload.jsonl";

struct Child {
  bool ok = false;
  double holding_mb = 0;  // resident with the plan built, before the command ran
  double peak_mb = 0;
  std::string out;
};

Child run_child(const FakeAdmin& fake, std::size_t bytes) {
  std::vector<std::string> argv_text = {BENCH_UPLOAD_RUN, "--connect-port", std::to_string(fake.port()),
                                        "--ca-file",      fake.ca_file(),   std::to_string(bytes)};
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::exit(1);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  Child c;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) c.out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  c.peak_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  c.holding_mb = std::atof(c.out.c_str()) / 1024.0;
  return c;
}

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

  std::printf("plan: %zu bytes (%.1f MiB) of JSON lines\n", plan.size(), plan_mb);
  std::printf("%-8s %16s %16s %14s %14s\n", "", "plan MiB (ref)", "holding MiB", "peak RSS MiB", "peak / plan");
  for (int round = 1; round <= rounds; ++round) {
    fake.clear_requests();
    Child c = run_child(fake, bytes);
    if (!c.ok) {
      std::fprintf(stderr, "round %d: start_bulk_import failed: %s\n", round, c.out.substr(0, 300).c_str());
      return 1;
    }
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
    std::printf("round %d: %16.1f %16.1f %14.1f %14.2f\n", round, plan_mb, c.holding_mb, c.peak_mb,
                c.peak_mb / plan_mb);
  }
  std::printf(
      "each round checked: the target received all %zu bytes unchanged; goal: peak / plan near 1 (the plan\n"
      "held once, as the arguments hold it)\n",
      plan.size());
  return 0;
}
