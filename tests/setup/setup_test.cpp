// The setup step: which writer it picks, how it treats the log folder and the filter variable.
// The setup installs the process's one log pipeline, so each case runs it in a forked child. The
// parent must never have installed a pipeline itself (the child would inherit it and refuse to install
// another), which is why these cases are a program of their own: in the logging program, the log
// capture of the earlier cases installs one first.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "dispatch/setup.hpp"
#include "log/log.hpp"
#include "log/sinks.hpp"
#include "support/temp_dir.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using namespace velmorada::log;

namespace {
// Runs the setup step in a child process (the pipeline installs once per process) and returns
// what it wrote to standard output.
std::string setup_in_child(velmorada::testing::TestApp& app, const char* filter_env) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  // What the test runner has buffered would otherwise be written a second time by the child, into the pipe.
  std::cout.flush();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    if (filter_env) setenv(kFilterEnvVar, filter_env, 1);
    else unsetenv(kFilterEnvVar);
    dispatch::setup(app);
    log::debug("velmorada_lib::graphql", "own debug");
    log::debug("other_lib", "foreign debug");
    // A field of a megabyte, like an unreadable result line.
    log::warn("velmorada_lib::commands::download", "huge line", {{"line", log::quoted(std::string(1 << 20, 'x'))}});
    log::debug("velmorada_lib::graphql", "own debug after");
    std::fflush(stdout);
    // The file writer is a background thread: wait for our last line to reach the disk.
    if (auto dir = app.app_log_dir()) {
      auto file = *dir / HourlyFileSink::file_name("velmorada", Clock::now());
      for (int i = 0; i < 500; ++i) {
        std::ifstream f(file);
        std::stringstream ss;
        ss << f.rdbuf();
        if (ss.str().find("own debug after") != std::string::npos) break;
        usleep(10000);
      }
    }
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return out;
}
}  // namespace

TEST(Setup, WithoutLogDirectoryWritesColouredLinesToStandardOutput) {
  velmorada::testing::TestApp app;  // no log directory
  std::string out = setup_in_child(app, nullptr);
  EXPECT_NE(out.find("velmorada starting version=\""), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b["), std::string::npos);
  EXPECT_NE(out.find("own debug"), std::string::npos);
  EXPECT_EQ(out.find("foreign debug"), std::string::npos);
}

TEST(Setup, InvalidFilterVariableFallsBackToTheDefault) {
  velmorada::testing::TestApp app;
  std::string out = setup_in_child(app, "not a filter!!");
  EXPECT_NE(out.find("own debug"), std::string::npos);
  out = setup_in_child(app, "warn");
  EXPECT_EQ(out.find("velmorada starting"), std::string::npos);
  EXPECT_EQ(out.find("own debug"), std::string::npos);
}

TEST(Setup, WithLogDirectoryWritesTheHourFileAndCreatesNoDatabase) {
  velmorada::testing::TempDir dir;
  velmorada::testing::TestApp app;
  app.log_dir = dir.path() / "logs";
  app.data_dir = dir.path() / "data";
  std::string out = setup_in_child(app, nullptr);
  EXPECT_EQ(out, "");
  std::string name = HourlyFileSink::file_name("velmorada", Clock::now());
  std::ifstream f(app.log_dir / name);
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_NE(ss.str().find("velmorada_lib: velmorada starting"), std::string::npos) << ss.str();
  EXPECT_EQ(ss.str().find("\x1b["), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(app.data_dir / "velmorada.db"));
}

// The logs hold raw answers with store data: private to the user, bounded per line, and kept
// fourteen days. Checked through the setup step, on a folder an earlier run left with wide modes.
TEST(Setup, LogsArePrivateBoundedAndPruned) {
  namespace fs = std::filesystem;
  velmorada::testing::TempDir dir;
  velmorada::testing::TestApp app;
  app.log_dir = dir.path() / "logs";
  fs::create_directories(app.log_dir);
  fs::permissions(app.log_dir, fs::perms(0755));
  auto now = Clock::now();
  struct Old {
    std::string name;
    bool kept;
  };
  const std::vector<Old> files = {
      {HourlyFileSink::file_name("velmorada", now), true},  // this hour's, written on
      {HourlyFileSink::file_name("velmorada", now - std::chrono::hours(24 * 13)), true},
      {HourlyFileSink::file_name("velmorada", now - std::chrono::hours(24 * 14 - 2)), true},
      {HourlyFileSink::file_name("velmorada", now - std::chrono::hours(24 * 14 + 2)), false},
      {HourlyFileSink::file_name("velmorada", now - std::chrono::hours(24 * 400)), false},
      {"velmorada.2025-13-01-00", true},  // not an hour: not ours to judge
      {"velmorada.2020-01-01-00.bak", true},
      {"notes.txt", true},
  };
  for (const auto& f : files) {
    std::ofstream(app.log_dir / f.name) << "old\n";
    fs::permissions(app.log_dir / f.name, fs::perms(0644));
  }

  std::string out = setup_in_child(app, nullptr);
  EXPECT_EQ(out, "");
  EXPECT_EQ(fs::status(app.log_dir).permissions() & fs::perms::all, fs::perms(0700));
  for (const auto& f : files) EXPECT_EQ(fs::exists(app.log_dir / f.name), f.kept) << f.name;
  std::string current = HourlyFileSink::file_name("velmorada", Clock::now());
  EXPECT_EQ(fs::status(app.log_dir / current).permissions() & fs::perms::all, fs::perms(0600));

  std::ifstream in(app.log_dir / current);
  std::string line;
  bool saw_huge = false;
  while (std::getline(in, line)) {
    EXPECT_LE(line.size(), kMaxLineBytes + 64);
    if (line.find("huge line") != std::string::npos) {
      saw_huge = true;
      EXPECT_TRUE(line.ends_with("more bytes not logged]")) << line.substr(line.size() - 80);
    }
  }
  EXPECT_TRUE(saw_huge);

  // A fresh folder is made private too.
  velmorada::testing::TempDir fresh;
  velmorada::testing::TestApp app2;
  app2.log_dir = fresh.path() / "a" / "logs";
  setup_in_child(app2, nullptr);
  EXPECT_EQ(fs::status(app2.log_dir).permissions() & fs::perms::all, fs::perms(0700));
}
