// The staged upload of a large import plan: start_bulk_import of a generated plan step (200 MB
// unless a size in MB is given) to the fake Admin API's staged-upload target over loopback, run in
// a child process of its own. Prints the child's peak RSS beside the plan's size (the reference:
// the plan held once, as the arguments hold it) and the child's resident size while it held the
// plan before the command ran; the upload streams from the arguments' text when the peak stays
// near that. Each round checks that the target received the plan whole, byte for byte, and that
// the bulk mutation was started on it.
//   bench_upload [MB]     BENCH_ROUNDS=N rounds (default 3)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "fake/document_log.hpp"
#include "fake/fake_admin.hpp"
#include "plan_lines.hpp"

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

std::string read_line(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// Children are started by a small process forked before this one holds the plan or the fake's
// copies of it: a child's peak RSS counts from the process it was forked from, so it must be small.
class Spawner {
 public:
  Spawner() {
    int to[2], from[2];
    if (pipe(to) != 0 || pipe(from) != 0) std::exit(1);
    pid_ = fork();
    if (pid_ == 0) {
      close(to[1]);
      close(from[0]);
      serve(to[0], from[1]);
      _exit(0);
    }
    close(to[0]);
    close(from[1]);
    out_ = to[1];
    in_ = from[0];
  }
  ~Spawner() {
    close(out_);
    waitpid(pid_, nullptr, 0);
  }

  // Runs the upload of `bytes` of plan against the fake in a child; its standard output goes to
  // `out_file`.
  Child run(const FakeAdmin& fake, std::size_t bytes, const std::string& out_file) {
    std::string msg = fmt::format("{}\t{}\t{}\t{}\n", fake.port(), bytes, out_file, fake.ca_file());
    if (write(out_, msg.data(), msg.size()) != static_cast<ssize_t>(msg.size())) std::exit(1);
    Child c;
    long status = -1, maxrss_kb = 0;
    std::sscanf(read_line(in_).c_str(), "%ld %ld", &status, &maxrss_kb);
    std::ifstream in(out_file);
    std::stringstream ss;
    ss << in.rdbuf();
    c.out = ss.str();
    c.ok = status == 0;
    c.peak_mb = static_cast<double>(maxrss_kb) / 1024.0;
    c.holding_mb = std::atof(c.out.c_str()) / 1024.0;
    return c;
  }

 private:
  static void serve(int in, int out) {
    for (std::string line; !(line = read_line(in)).empty();) {
      std::istringstream fields(line);
      std::string port, bytes, out_file, ca_file;
      std::getline(fields, port, '\t');
      std::getline(fields, bytes, '\t');
      std::getline(fields, out_file, '\t');
      std::getline(fields, ca_file);
      pid_t pid = fork();
      if (pid == 0) {
        std::FILE* f = std::fopen(out_file.c_str(), "w");
        if (f) dup2(fileno(f), STDOUT_FILENO);
        std::vector<std::string> argv_text = {BENCH_UPLOAD_RUN, "--connect-port", port, "--ca-file", ca_file, bytes};
        std::vector<char*> argv;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
      }
      int status = 0;
      rusage ru{};
      wait4(pid, &status, 0, &ru);
      std::string reply = fmt::format("{} {}\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, ru.ru_maxrss);
      if (write(out, reply.data(), reply.size()) < 0) return;
    }
  }
  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
};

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
  Spawner spawner;  // first, while this process is small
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
    Child c = spawner.run(fake, bytes, out_file);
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
