// Logging: the filter, the line format, the hourly files and the lossy queue. The setup step's
// choice of writer is tested in tests/setup.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "log/log.hpp"
#include "log/sinks.hpp"
#include "support/temp_dir.hpp"

using namespace velmorada;
using namespace velmorada::log;

// Only whether the text parses is checked here, not what the resulting filter lets through. Blanks
// around a comma or an equals sign are tolerated, but a blank inside a target, an unknown level
// name or an empty target makes parse return no filter at all.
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

// Our own target and the modules under it pass from Debug upwards, so Trace is refused. The target
// hyper::client passes at Info but not at Debug.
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
  // The text names no level for velmorada_lib itself, so that target falls under the bare warn. If
  // parse merged its text into the default filter, the first Debug check below would come out
  // true.
  Filter f = *Filter::parse("warn,velmorada_lib::utils=trace");
  EXPECT_FALSE(f.enabled(Level::Debug, "velmorada_lib::graphql"));
  EXPECT_FALSE(f.enabled(Level::Info, "velmorada_lib"));
  EXPECT_TRUE(f.enabled(Level::Trace, "velmorada_lib::utils"));
}

TEST(LogFormat, WritesTimestampLevelSpansTargetMessageAndFields) {
  auto when = Clock::from_time_t(1741356309) + std::chrono::microseconds(123456);  // 2025-03-07T14:05:09Z
  std::string line;
  {
    // format_line is not handed the span. It finds the spans open at the time of the call, so the
    // span object has to live in the same block, and the ERROR line after the block shows none. A
    // value appears as it was passed: domain has quotation marks because quoted() added them,
    // token_len has none.
    Span outer("verify_store", {{"domain", quoted("a.myshopify.com")}, {"token_len", "5"}});
    line = format_line(when, Level::Info, "velmorada_lib::graphql", "done", {{"n", "3"}}, false);
  }
  // The level is right-aligned to five characters, which is why INFO has two blanks before it and
  // ERROR only one.
  EXPECT_EQ(line,
            "2025-03-07T14:05:09.123456Z  INFO verify_store{domain=\"a.myshopify.com\" token_len=5}: "
            "velmorada_lib::graphql: done n=3");
  EXPECT_EQ(format_line(when, Level::Error, "t", "m", {}, false), "2025-03-07T14:05:09.123456Z ERROR t: m");
  {
    Span dispatcher("search_products", {{"domain", quoted("a")}});
    {
      // A SpanFields with the name of the span already open adds to that span instead of nesting a
      // second one: domain is given twice but shown once, and query joins it. When the inner block
      // ends, query disappears again while the dispatcher's domain stays.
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
  // The last argument switches on terminal colours. Only the presence of an escape sequence is
  // checked, so the colours themselves can change freely.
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
  // The initialiser of the capture runs on the calling thread, so open_spans() takes the command's
  // spans and not those of the new thread, which has none. The lambda is mutable because the
  // captured spans are moved out of it.
  std::thread([&, spans = open_spans()]() mutable {
    seen.push_back(format_line(when, Level::Info, "t", "m", {}, false));
    {
      // The inner block limits how long the spans are carried; the third line is formatted after
      // it and must be bare again.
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
    // The time given with each write picks the file, not the time of day the test runs: 14:00 plus
    // 59 minutes is 14:59 and goes to the -14 file, plus 61 minutes is 15:01 and goes to the -15
    // file. The sink is destroyed at the end of the block, before the files are read back.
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
  // An ordinary file stands where a parent directory is needed, so the logs directory cannot be
  // made whatever rights the user running the test has.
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
    // Waiting gives up the mutex, so the test can take it and clear hold while the writer is
    // parked here.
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
  // Ten lines go to a queue with room for three while the writer is held. The release comes only
  // after this loop, so a write that waited for room would hang the test here.
  for (int i = 0; i < 10; ++i) q.write(Clock::now(), "line " + std::to_string(i));
  {
    std::lock_guard lock(inner->m);
    inner->hold = false;
  }
  inner->cv.notify_all();
  // The flush has to follow the release, since the held writer could not finish before it. The
  // lines are then read without the lock, which relies on flush returning only when the accepted
  // lines have been written.
  q.flush();
  // The writer may already hold a batch of up to three; the queue held three more; the rest were dropped.
  EXPECT_LE(inner->lines.size(), 6u);
  EXPECT_GE(q.dropped(), 4u);
  EXPECT_EQ(inner->lines.size() + q.dropped(), 10u);
  EXPECT_EQ(inner->lines.front(), "line 0");
}
