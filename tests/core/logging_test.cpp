// Logging: the filter, the line format, the hourly files, the lossy queue and the setup step's choice
// of writer.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "dispatch/setup.hpp"
#include "log/log.hpp"
#include "log/sinks.hpp"
#include "support/temp_dir.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using namespace velmorada::log;

TEST(LogFilter, ParsesDirectivesAndRefusesGarbage) {
  struct Case {
    const char* text;
    bool valid;
  };
  for (auto c : std::initializer_list<Case>{{"info,velmorada_lib=debug", true},
                                            {"warn", true},
                                            {"velmorada_lib::graphql=trace", true},
                                            {" info , velmorada_lib = debug ", true},
                                            {"", false},
                                            {"velmorada_lib", true},  // a bare target enables every level under it
                                            {"info;debug", false},
                                            {"velmorada_lib=verbose", false},
                                            {"a b=info", false},
                                            {"=info", false}}) {
    EXPECT_EQ(Filter::parse(c.text).has_value(), c.valid) << c.text;
  }
}

TEST(LogFilter, DefaultKeepsOurDebugAndDropsOthers) {
  Filter f = Filter::default_filter();
  EXPECT_TRUE(f.enabled(Level::Debug, "velmorada_lib::graphql"));
  EXPECT_TRUE(f.enabled(Level::Debug, "velmorada_lib"));
  EXPECT_FALSE(f.enabled(Level::Trace, "velmorada_lib::graphql"));
  EXPECT_FALSE(f.enabled(Level::Debug, "hyper::client"));
  EXPECT_FALSE(f.enabled(Level::Debug, "velmorada_library"));  // a prefix only on "::" boundaries
  EXPECT_TRUE(f.enabled(Level::Info, "hyper::client"));
}

TEST(LogFilter, OverrideReplacesTheDefaultEntirely) {
  Filter f = *Filter::parse("warn,velmorada_lib::utils=trace");
  EXPECT_FALSE(f.enabled(Level::Debug, "velmorada_lib::graphql"));
  EXPECT_FALSE(f.enabled(Level::Info, "velmorada_lib"));
  EXPECT_TRUE(f.enabled(Level::Trace, "velmorada_lib::utils"));
}

TEST(LogFormat, WritesTimestampLevelSpansTargetMessageAndFields) {
  auto when = Clock::from_time_t(1741356309) + std::chrono::microseconds(123456);  // 2025-03-07T14:05:09Z
  std::string line;
  {
    Span outer("verify_store", {{"domain", quoted("a.myshopify.com")}, {"token_len", "5"}});
    line = format_line(when, Level::Info, "velmorada_lib::graphql", "done", {{"n", "3"}}, false);
  }
  EXPECT_EQ(line,
            "2025-03-07T14:05:09.123456Z  INFO verify_store{domain=\"a.myshopify.com\" token_len=5}: "
            "velmorada_lib::graphql: done n=3");
  EXPECT_EQ(format_line(when, Level::Error, "t", "m", {}, false), "2025-03-07T14:05:09.123456Z ERROR t: m");
  {
    Span dispatcher("search_products", {{"domain", quoted("a")}});
    {
      SpanFields command("search_products", {{"domain", quoted("a")}, {"query", quoted("q")}});
      EXPECT_EQ(format_line(when, Level::Info, "t", "m", {}, false),
                "2025-03-07T14:05:09.123456Z  INFO search_products{domain=\"a\" query=\"q\"}: t: m");
    }
    EXPECT_EQ(format_line(when, Level::Info, "t", "m", {}, false),
              "2025-03-07T14:05:09.123456Z  INFO search_products{domain=\"a\"}: t: m");
  }
  {
    // Outside its command's span the function opens that span itself.
    SpanFields reused("list_markets", {{"domain", quoted("a")}});
    EXPECT_EQ(format_line(when, Level::Info, "t", "m", {}, false),
              "2025-03-07T14:05:09.123456Z  INFO list_markets{domain=\"a\"}: t: m");
  }
  EXPECT_NE(format_line(when, Level::Warn, "t", "m", {}, true).find("\x1b["), std::string::npos);
}

// A thread that works for a command logs inside the command's spans, and only while it carries them.
TEST(LogFormat, AThreadCarriesTheSpansOfTheThreadItWorksFor) {
  auto when = Clock::from_time_t(1741356309) + std::chrono::microseconds(123456);
  const std::string inside = "2025-03-07T14:05:09.123456Z  INFO download_bulk_csv{domain=\"a\" store_id=\"s\"}: t: m";
  const std::string outside = "2025-03-07T14:05:09.123456Z  INFO t: m";
  Span dispatcher("download_bulk_csv", {{"domain", quoted("a")}});
  SpanFields command("download_bulk_csv", {{"store_id", quoted("s")}});
  std::vector<std::string> seen;
  std::thread([&, spans = open_spans()]() mutable {
    seen.push_back(format_line(when, Level::Info, "t", "m", {}, false));
    {
      CarriedSpans carried(std::move(spans));
      seen.push_back(format_line(when, Level::Info, "t", "m", {}, false));
    }
    seen.push_back(format_line(when, Level::Info, "t", "m", {}, false));
  }).join();
  EXPECT_EQ(seen, (std::vector<std::string>{outside, inside, outside}));
  EXPECT_EQ(format_line(when, Level::Info, "t", "m", {}, false), inside);  // the command's own thread keeps them
}

TEST(LogFiles, EventsAnHourApartLandInTwoFiles) {
  velmorada::testing::TempDir dir;
  auto t0 = Clock::from_time_t(1741356000);  // 2025-03-07T14:00:00Z
  {
    auto sink = HourlyFileSink::open(dir.path() / "logs", "velmorada", t0);
    ASSERT_TRUE(sink) << sink.error().text;
    (*sink)->write(t0 + std::chrono::minutes(59), "first");
    (*sink)->write(t0 + std::chrono::minutes(61), "second");
  }
  std::ifstream a(dir.path() / "logs" / "velmorada.2025-03-07-14");
  std::ifstream b(dir.path() / "logs" / "velmorada.2025-03-07-15");
  std::string la, lb;
  std::getline(a, la);
  std::getline(b, lb);
  EXPECT_EQ(la, "first");
  EXPECT_EQ(lb, "second");
}

TEST(LogFiles, UnwritableDirectoryFailsWithTheAppenderText) {
  velmorada::testing::TempDir dir;
  std::ofstream(dir.path() / "file") << "x";
  auto sink = HourlyFileSink::open(dir.path() / "file" / "logs", "velmorada", Clock::now());
  ASSERT_FALSE(sink);
  EXPECT_TRUE(sink.error().text.starts_with("initializing rolling file appender failed"));
}

namespace {
class CollectSink : public Sink {
 public:
  void write(Clock::time_point, std::string_view line) override {
    std::unique_lock lock(m);
    if (hold) cv.wait(lock, [&] { return !hold; });
    lines.emplace_back(line);
  }
  std::mutex m;
  std::condition_variable cv;
  bool hold = false;
  std::vector<std::string> lines;
};
}  // namespace

TEST(LogQueue, DropsNewLinesWhenFullInsteadOfBlocking) {
  auto inner = std::make_shared<CollectSink>();
  inner->hold = true;  // the writer is stuck on the disk
  QueueSink q(inner, 3);
  for (int i = 0; i < 10; ++i) q.write(Clock::now(), "line " + std::to_string(i));
  {
    std::lock_guard lock(inner->m);
    inner->hold = false;
  }
  inner->cv.notify_all();
  q.flush();
  // The writer may already hold a batch of up to three; the queue held three more; the rest were dropped.
  EXPECT_LE(inner->lines.size(), 6u);
  EXPECT_GE(q.dropped(), 4u);
  EXPECT_EQ(inner->lines.size() + q.dropped(), 10u);
  EXPECT_EQ(inner->lines.front(), "line 0");
}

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
