// download_bulk_csv end to end: the job line read back, the answer and notifications, and every
// way the command fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include <sqlite3.h>

#include "commands/download.hpp"
#include "download/csv_write.hpp"
#include "download/download_harness.hpp"
#include "http/http.hpp"
#include "support/event.hpp"
#include "support/log_capture.hpp"

using namespace velmorada;
using namespace velmorada::testing;

namespace {

const std::string kNoQueryText =
    "Bulk operation has no embedded column metadata \u2014 it may have been started outside this app or before @meta "
    "column tracking.";

std::string product_line(int n, const std::string& handle) {
  return fmt::format(R"({{"id":"gid://shopify/Product/{}","handle":"{}"}})", n, handle) + "\n";
}

class DownloadCommand : public ::testing::Test {
 protected:
  void SetUp() override { LogCapture::get().clear(); }
  DownloadRun d;
};

}  // namespace

TEST_F(DownloadCommand, AnswersTheRowCountAndNotifies) {
  struct Case {
    std::string body;
    std::uint64_t rows;
    std::string note;
  };
  const std::vector<Case> cases = {
      {product_line(1, "a"), 1, "1 row written to export.csv"},
      {product_line(1, "a") + "\n\n" + product_line(2, "b"), 2, "2 rows written to export.csv"},
  };
  for (const auto& c : cases) {
    DownloadRun run;
    run.job({"handle"}, false, false);
    auto r = run.run(run.serve(c.body));
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.value(), c.rows);
    auto notes = run.app->notifications();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].title, "Download complete");
    EXPECT_EQ(notes[0].body, c.note);
  }
}

TEST_F(DownloadCommand, ResultFileIsFetchedWithoutTheTokenAndNeverLogged) {
  d.job({"handle"}, false, false);
  auto r = d.run(d.serve(product_line(1, "a")));
  ASSERT_TRUE(r.ok) << r.json;
  auto gets = d.result_requests();
  // One transfer: the label scan keeps a private copy, and the CSV is written from it.
  ASSERT_EQ(gets.size(), 1u);
  for (const auto& g : gets) {
    EXPECT_EQ(g.method, "GET");
    EXPECT_EQ(g.header("x-shopify-access-token"), "");
    EXPECT_EQ(g.query_string, DownloadRun::kSecret);
  }
  // The stored query was read back with the token.
  ASSERT_FALSE(d.fake.graphql_requests().empty());
  EXPECT_EQ(d.fake.graphql_requests()[0].header("x-shopify-access-token"), DownloadRun::kToken);

  for (const auto& line : LogCapture::get().lines()) {
    EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    EXPECT_EQ(line.find(DownloadRun::kToken), std::string::npos) << line;
  }
  EXPECT_FALSE(LogCapture::get()
                   .matching({"download_bulk_csv{", "url=\"https://storage.test/results/op777.jsonl\"", "token_len=25",
                              "CSV write complete", "row_count=1"})
                   .empty());
}

// The result file's transfer starts while the operation's query is read back. When the read-back
// fails or finds no job line, that transfer is stopped without waiting for the file's server (here
// it holds its answer until the test ends), and the answer is the read-back's as ever.
TEST_F(DownloadCommand, RefusesOperationsWithoutAJobLine) {
  auto node = [](const Json& query) {
    return FakeReply::data({{"node", {{"id", DownloadRun::kOpId}, {"query", query}}}});
  };
  struct Case {
    const char* what;
    FakeReply read_back;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"an empty query", node(""), kNoQueryText},
      {"no query", node(nullptr), kNoQueryText},
      {"no job line", node("{ products { edges { node { id } } } }"),
       "Could not parse export column metadata from the bulk operation."},
      {"a job line that is not JSON", node("# @meta: {not json}\n{ products { edges { node { id } } } }"),
       "Could not parse export column metadata from the bulk operation."},
      {"no operation", FakeReply::data(Json::object()), "Bulk operation not found"},
      {"a refused token", FakeReply::text("{\"errors\":\"bad\"}", 401),
       "Invalid Admin API access token. Please check your token."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto asked = std::make_shared<Event>(), released = std::make_shared<Event>();
    auto answered_unreleased = std::make_shared<std::atomic<bool>>(false);
    DownloadRun run;
    run.fake.on_path("GET", "/results/op777.jsonl", [=](const RecordedRequest&) {
      asked->raise();
      if (!released->wait()) *answered_unreleased = true;
      return FakeReply::text(product_line(1, "a"), 200, "application/jsonl");
    });
    // The store answers once the file is asked for, so the early transfer is surely under way.
    run.fake.on("node", [=, reply = c.read_back](const RecordedRequest&) {
      asked->wait();
      return reply;
    });
    auto r = run.run(std::string("https://storage.test/results/op777.jsonl?") + DownloadRun::kSecret);
    EXPECT_FALSE(*answered_unreleased) << "the download waited for the file's server";
    released->raise();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error(), c.error);
    EXPECT_TRUE(run.app->notifications().empty());
    EXPECT_LE(run.result_requests().size(), 1u) << "only the early transfer";
    EXPECT_FALSE(std::filesystem::exists(run.dest()));
  }
}

// The scan reads the transfer started while the operation's query was read back (here the store
// answers only once the file is asked for): the file is fetched once.
TEST_F(DownloadCommand, TheResultFileIsAskedForWhileTheQueryIsReadBack) {
  auto asked = std::make_shared<Event>();
  auto read_back_waited_out = std::make_shared<std::atomic<bool>>(false);
  const std::string body = product_line(1, "a") + product_line(2, "b");
  d.fake.on_path("GET", "/results/op777.jsonl", [=](const RecordedRequest&) {
    asked->raise();
    return FakeReply::text(body, 200, "application/jsonl");
  });
  const Json query = records::job_meta::prepend("{ products { edges { node { id handle } } } }", [] {
    records::job_meta::JobMeta meta;
    meta.kind = "products_export";
    meta.columns = {"handle"};
    return meta;
  }());
  d.fake.on("node", [=](const RecordedRequest&) {
    if (!asked->wait()) *read_back_waited_out = true;
    return FakeReply::data({{"node", {{"id", DownloadRun::kOpId}, {"query", query}}}});
  });
  auto r = d.run(std::string("https://storage.test/results/op777.jsonl?") + DownloadRun::kSecret);
  EXPECT_FALSE(*read_back_waited_out) << "the file was asked for only after the read-back";
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.value(), 2);
  EXPECT_EQ(d.result_requests().size(), 1u);
  EXPECT_NE(read_text(d.dest()).find("\nb,"), std::string::npos) << read_text(d.dest());
}

TEST_F(DownloadCommand, BadStatusCreatesNoFile) {
  d.job({"handle"}, false, false);
  d.fake.on_path("GET", "/results/expired.jsonl",
                 [](const RecordedRequest&) { return FakeReply::text("<Error>AccessDenied</Error>", 403); });
  { std::ofstream(d.dest()) << "keep me\n"; }
  auto r = d.run("https://storage.test/results/expired.jsonl?X-Goog-Signature=s3cr3t");
  EXPECT_EQ(r.error(), "HTTP 403 Forbidden fetching bulk URL");
  EXPECT_EQ(read_text(d.dest()), "keep me\n");
  auto notes = d.app->notifications();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title, "Download failed");
  EXPECT_EQ(notes[0].body, "HTTP 403 Forbidden fetching bulk URL");
  // The label scan failed first and only warned.
  EXPECT_EQ(LogCapture::get()
                .matching({"WARN", "JIT scan failed; proceeding with cache-only map",
                           "error=\"scan: HTTP 403 Forbidden fetching JSONL\""})
                .size(),
            1u);
  EXPECT_EQ(LogCapture::get().matching({"ERROR", "non-success status on bulk URL", "403 Forbidden"}).size(), 1u);
}

TEST_F(DownloadCommand, TransferThatEndsShortFails) {
  d.job({"handle"}, false, false);
  std::string body;
  for (int i = 0; i < 2000; ++i) body += product_line(i, "p" + std::to_string(i));
  d.fake.on_path("GET", "/results/cut.jsonl", [body](const RecordedRequest&) {
    FakeReply reply = FakeReply::text(body, 200, "application/jsonl");
    reply.cut_off = true;
    return reply;
  });
  auto r = d.run("https://storage.test/results/cut.jsonl?X-Goog-Signature=s3cr3t");
  ASSERT_FALSE(r.ok);
  EXPECT_TRUE(r.error().starts_with("Stream read error: ")) << r.error();
  EXPECT_EQ(r.error().find("s3cr3t"), std::string::npos);
  auto notes = d.app->notifications();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title, "Download failed");
  EXPECT_EQ(notes[0].body, r.error());
  EXPECT_EQ(LogCapture::get().matching({"ERROR", "stream chunk error"}).size(), 1u);
}

TEST_F(DownloadCommand, OnlyHttpAndHttpsAreFetched) {
  d.job({"handle"}, false, false);
  for (std::string url : {"ftp://storage.test/results/op.jsonl?X-Goog-Signature=s3cr3t", "file:///etc/passwd",
                          "not a url at all", "gopher://storage.test/x"}) {
    auto r = d.run(url);
    ASSERT_FALSE(r.ok) << url;
    EXPECT_TRUE(r.error().starts_with("Could not fetch bulk URL: ")) << r.error();
    EXPECT_EQ(r.error().find("s3cr3t"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(d.dest()));
  }
  // Nor may a redirect lead elsewhere than http or https.
  d.fake.on_path("GET", "/results/moved.jsonl", [](const RecordedRequest&) {
    FakeReply reply = FakeReply::text("", 302);
    reply.headers.push_back({"Location", "file:///etc/passwd"});
    return reply;
  });
  auto r = d.run("https://storage.test/results/moved.jsonl");
  ASSERT_FALSE(r.ok);
  EXPECT_FALSE(std::filesystem::exists(d.dest()));
}

TEST_F(DownloadCommand, RedirectsToTheFileAreFollowed) {
  d.job({"handle"}, false, false);
  std::string target = d.serve(product_line(1, "a"));
  d.fake.on_path("GET", "/results/moved.jsonl", [target](const RecordedRequest&) {
    FakeReply reply = FakeReply::text("", 302);
    reply.headers.push_back({"Location", target});
    return reply;
  });
  auto r = d.run("https://storage.test/results/moved.jsonl");
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.value(), 1);
}

TEST_F(DownloadCommand, DestinationThatCannotBeWritten) {
  d.job({"handle"}, false, false);
  std::string url = d.serve(product_line(1, "a"));
  std::string missing_dir = (d.dir.path() / "no-such-dir" / "out.csv").string();
  auto r = d.run(url, missing_dir);
  const std::string expected = "Could not create '" + missing_dir + "': No such file or directory (os error 2)";
  EXPECT_EQ(r.error(), expected);
  auto notes = d.app->notifications();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title, "Download failed");
  EXPECT_EQ(notes[0].body, expected);
  EXPECT_EQ(LogCapture::get().matching({"ERROR", "open destination failed", "dest_path="}).size(), 1u);

  // A device that takes no bytes: the buffered rows fail when they are written out.
  DownloadRun small;
  small.job({"handle"}, false, false);
  EXPECT_EQ(small.run(small.serve(product_line(1, "a")), "/dev/full").error(),
            "flush csv: No space left on device (os error 28)");
  DownloadRun large;
  large.job({"handle"}, false, false);
  std::string body;
  for (int i = 0; i < 1000; ++i) body += product_line(i, std::string(40, 'h'));
  EXPECT_EQ(large.run(large.serve(body), "/dev/full").error(), "write row: No space left on device (os error 28)");
  EXPECT_EQ(large.app->notifications().at(0).title, "Download failed");
}

TEST_F(DownloadCommand, InvalidUtf8StopsTheDownload) {
  d.job({"handle", "sku"}, true, false);
  std::string body = product_line(1, "a") + product_line(2, "b") +
                     R"({"id":"gid://shopify/ProductVariant/21","sku":"x)" + std::string("\xFF") +
                     R"(","__parentId":"gid://shopify/Product/2"})" + "\n" + product_line(3, "c");
  auto r = d.run(d.serve(body));
  EXPECT_EQ(r.error(), "non-utf8 line 3: invalid utf-8 sequence of 1 bytes from index 48");
  // No partial file takes the place of a download.
  EXPECT_FALSE(std::filesystem::exists(d.dest()));

  DownloadRun trailing;
  trailing.job({"handle"}, false, false);
  auto t = trailing.run(trailing.serve(product_line(1, "a") + "{\"x\":\xC3"));
  EXPECT_EQ(t.error(), "non-utf8 trailing line 2: incomplete utf-8 byte sequence from index 5");
}

TEST_F(DownloadCommand, ChildOfANonObjectParentFails) {
  d.job({"handle"}, false, false);
  auto r = d.run(d.serve(product_line(1, "a") + "[1,2]\n{\"sku\":\"x\",\"__parentId\":\"gid://shopify/Product/1\"}\n"));
  EXPECT_EQ(r.error(), "parent is not an object");
  EXPECT_EQ(d.app->notifications().at(0).body, "parent is not an object");
}

TEST_F(DownloadCommand, FailedNotificationIsOnlyLogged) {
  d.job({"title"}, false, false);
  d.app->notify_fails = true;
  auto r = d.run(d.serve(product_line(1, "a")));
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.value(), 1);
  EXPECT_EQ(LogCapture::get()
                .matching({"WARN", "failed to fire success notification", "error=\"notification service unavailable\""})
                .size(),
            1u);
  // Without a "handle" column the file is still written, with a warning.
  EXPECT_EQ(LogCapture::get().matching({"WARN", "export columns have no 'handle'"}).size(), 1u);

  DownloadRun failing;
  failing.job({"handle"}, false, false);
  failing.app->notify_fails = true;
  EXPECT_FALSE(failing.run("https://storage.test/none.jsonl").ok);
  EXPECT_EQ(LogCapture::get().matching({"WARN", "failed to fire failure notification"}).size(), 1u);
}

TEST_F(DownloadCommand, MetaHeadersAmongTheRecordedColumnsAreWrittenOnce) {
  d.job({"handle", "id", "HASH", "TYPE", "ORDER", "COMMAND", "__vid__", "__hash__", "Id"}, false, true);
  auto r = d.run(d.serve(product_line(1, "a")));
  ASSERT_TRUE(r.ok) << r.json;
  std::string csv = read_text(d.dest());
  // "Id" is not a meta header, and no column reads it, so it is not a data column either.
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "handle,TYPE,ORDER,id,HASH,COMMAND");
}

// Every way a result can fail part-way: the previous file stays byte for byte, no temporary file
// is left beside it, and the text says what went wrong (and where, for a line).
TEST_F(DownloadCommand, AFailedDownloadLeavesThePreviousFileAsItWas) {
  std::string many;
  for (int i = 0; i < 2000; ++i) many += product_line(i, "p" + std::to_string(i));
  const std::string variant =
      R"({"id":"gid://shopify/ProductVariant/21","sku":"v","__parentId":"gid://shopify/Product/2"})"
      "\n";
  struct Case {
    const char* name;
    std::function<FakeReply()> reply;
    std::string error;  // the whole text, or its start when it ends with ": "
  };
  auto body = [](std::string text) { return [text] { return FakeReply::text(text, 200, "application/jsonl"); }; };
  const std::string empty(velmorada::download::kEmptyResultText);
  const std::vector<Case> cases = {
      {"connection reset mid-body",
       [&] {
         FakeReply r = FakeReply::text(many, 200, "application/jsonl");
         r.reset_midway = true;
         return r;
       },
       "Stream read error: "},
      {"body shorter than announced",
       [&] {
         FakeReply r = FakeReply::text(many, 200, "application/jsonl");
         r.cut_off = true;
         return r;
       },
       "Stream read error: "},
      {"a line that is not UTF-8", body(product_line(1, "a") + "{\"handle\":\"\xFF\"}\n" + product_line(3, "c")),
       "non-utf8 line 2: invalid utf-8 sequence of 1 bytes from index 11"},
      // Once skipped: its variants then joined the product before it, and "Download complete" was shown.
      {"an unreadable product line with its variants",
       body(product_line(1, "a") + "{\"id\":\"gid://shopify/Product/2\",\"handle\n" + variant), "unreadable line 2: "},
      // Once dropped without a word.
      {"a cut last line", body(product_line(1, "a") + product_line(2, "b") + R"({"id":"gid://shopify/Product/3","han)"),
       "unreadable last line 3: "},
      {"a blank line counts in the number", body(product_line(1, "a") + "\n{oops}\n"), "unreadable line 3: "},
      // Nested past the parser's limit: once skipped like any unreadable line, its row silently lost.
      {"a line nested too deep",
       body(product_line(1, "a") +
            R"({"id":"gid://shopify/ProductVariant/11","sku":"deep","__parentId":"gid://shopify/Product/1","nested":)" +
            std::string(200, '[') + std::string(200, ']') + "}\n" + product_line(2, "b")),
       "unreadable line 2: "},
      // Once written under the product before it.
      {"a variant of a product that never appeared", body(product_line(1, "a") + variant + product_line(3, "c")),
       "child line 2 without its parent: its __parentId gid://shopify/Product/2 is not gid://shopify/Product/1, the "
       "record it follows"},
      // Once a bare header row in place of the user's file: an export with no objects has no file.
      {"an empty result file", body(""), empty},
      {"blank lines only", body("\n  \n\r\n"), empty},
      {"an answer without a body", [] { return FakeReply::text("", 204); }, empty},
  };
  const std::string previous = "handle,TYPE\nthe user's previous export,PRODUCT\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadRun run;
    run.job({"handle", "sku"}, true, false);
    auto reply = c.reply();
    run.fake.on_path("GET", "/results/case.jsonl", [reply](const RecordedRequest&) { return reply; });
    { std::ofstream(run.dest(), std::ios::binary) << previous; }
    auto r = run.run("https://storage.test/results/case.jsonl?X-Goog-Signature=s3cr3t");
    ASSERT_FALSE(r.ok) << r.json;
    if (c.error.ends_with(": ")) {
      EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
      EXPECT_GT(r.error().size(), c.error.size());
    } else {
      EXPECT_EQ(r.error(), c.error);
    }
    EXPECT_EQ(run.app->notifications().at(0).title, "Download failed");
    EXPECT_EQ(read_text(run.dest()), previous);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(run.dir.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"data", "export.csv"}));
  }
}

TEST_F(DownloadCommand, ASuccessfulDownloadReplacesThePreviousFile) {
  d.job({"handle"}, false, false);
  { std::ofstream(d.dest()) << "an older and much longer export than the new one\n"; }
  // A link to the file keeps pointing at it: the file it names is replaced, not the link.
  std::filesystem::path link = d.dir.path() / "latest.csv";
  std::filesystem::create_symlink(d.dest(), link);
  auto r = d.run(d.serve(product_line(1, "a")), link.string());
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_text(d.dest()), "handle,TYPE,ORDER,id,COMMAND\na,PRODUCT,,gid://shopify/Product/1,UPDATE\n");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(d.dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"data", "export.csv", "latest.csv"}));
}

TEST_F(DownloadCommand, DisplayNameAndBody) {
  using commands::download::display_name;
  EXPECT_EQ(display_name("/home/u/export.csv"), "export.csv");
  EXPECT_EQ(display_name("export.csv"), "export.csv");
  EXPECT_EQ(display_name("/home/u/dir/"), "dir");
  EXPECT_EQ(display_name("/home/u/dir/."), "dir");
  EXPECT_EQ(display_name("/home/u/.."), "/home/u/..");
  EXPECT_EQ(display_name("/"), "/");
  EXPECT_EQ(commands::download::success_body(1, "a.csv", 3),
            "1 row written to a.csv\n\u26a0 3 metaobject references kept raw gids (token may lack the read_metaobjects "
            "scope)");
  EXPECT_EQ(commands::download::success_body(0, "a.csv", 0), "0 rows written to a.csv");
}

// One event per child line would make the log as large as the result file: those events are
// TRACE only, and one DEBUG event gives the counts per type.
TEST_F(DownloadCommand, ChildLinesAndRecordsAreCountedAtDebugAndLoggedOneByOneOnlyAtTrace) {
  d.job({"handle", "sku", "image1Src"}, true, false);
  const std::string body =
      R"({"id":"gid://shopify/ProductVariant/9","sku":"orphan","__parentId":"gid://shopify/Product/1"})"
      "\n" +
      product_line(1, "a") +
      R"({"id":"gid://shopify/ProductVariant/1","sku":"a-1","__parentId":"gid://shopify/Product/1"})"
      "\n"
      R"({"id":"gid://shopify/MediaImage/1","image":{"url":"https://cdn.test/1.jpg"},"__parentId":"gid://shopify/Product/1"})"
      "\n"
      R"({"id":"gid://shopify/ProductVariant/2","sku":"a-2","__parentId":"gid://shopify/Product/1"})"
      "\n";
  auto r = d.run(d.serve(body));
  ASSERT_TRUE(r.ok) << r.json;
  auto per_line = LogCapture::get().matching({"attaching child to parent"});
  auto orphans = LogCapture::get().matching({"orphan child with no current parent"});
  auto per_record = LogCapture::get().matching({"flushing parent"});
  EXPECT_FALSE(per_line.empty());
  EXPECT_FALSE(per_record.empty());
  for (const auto& lines : {per_line, orphans, per_record})
    for (const auto& line : lines) EXPECT_NE(line.find(" TRACE "), std::string::npos) << line;
  auto counts = LogCapture::get().matching({"child lines attached"});
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_NE(counts[0].find(" DEBUG "), std::string::npos) << counts[0];
  EXPECT_NE(counts[0].find("child_lines=3 by_type=\"ProductVariant=2 MediaImage=1\" orphans_skipped=1"),
            std::string::npos)
      << counts[0];
}

// The CSV is written from the label scan's private copy; when the scan's transfer fails, the
// file is fetched again and written as before. The copy never shows in the temporary directory.
TEST_F(DownloadCommand, ScanCopyLeavesNothingBehindAndAFailedScanFetchesAgain) {
  TempDir tmp;
  const char* old_tmpdir = std::getenv("TMPDIR");
  const std::string saved = old_tmpdir ? old_tmpdir : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);

  d.job({"handle"}, false, false);
  std::atomic<int> gets{0};
  const std::string body = product_line(1, "a") + product_line(2, "b");
  d.fake.on_path("GET", "/results/flaky.jsonl", [&gets, body](const RecordedRequest&) {
    return ++gets == 1 ? FakeReply::text("busy", 503) : FakeReply::text(body, 200, "application/jsonl");
  });
  auto r = d.run("https://storage.test/results/flaky.jsonl?X-Goog-Signature=s3cr3t");
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.value(), 2);
  EXPECT_EQ(gets, 2);

  {
    DownloadRun once;  // its own directory is made under TMPDIR too, and removed with it
    once.job({"handle"}, false, false);
    ASSERT_TRUE(once.run(once.serve(body)).ok);
    EXPECT_EQ(once.result_requests().size(), 1u);
    EXPECT_EQ(read_text(once.dest()), read_text(d.dest()));
    EXPECT_NE(read_text(once.dest()).find("\nb,"), std::string::npos) << read_text(once.dest());
  }

  if (old_tmpdir) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

// The rows are made while the scan still reads the file, each chunk once the store has answered
// for the ids found before its end, however slowly it answers; when a lookup fails, they are
// dropped and the file is written again from the copy. The CSV is always the one a write after
// the scan gives.
TEST_F(DownloadCommand, RowsMadeDuringTheScanStandOnlyWhenTheirLabelsHold) {
  auto body_of = [](int products, int distinct_ids) {
    std::string body;
    for (int i = 0; i < products; ++i)
      body +=
          fmt::format(
              R"({{"id":"gid://shopify/Product/{}","handle":"p{}","mf_custom_color":{{"value":"gid://shopify/Metaobject/{}","type":"metaobject_reference"}},"descriptionHtml":"{}"}})",
              i, i, i % distinct_ids, std::string(200, 'x')) +
          "\n";
    return body;
  };
  const std::string small = body_of(40, 40), large = body_of(20000, 10);  // the large one is many chunks
  struct Case {
    const char* what;
    const std::string& body;
    bool lookup_fails;
    int answer_ms;
    bool dropped;  // the rows made during the scan were dropped
    bool labelled;
  };
  const Case cases[] = {
      {"answers in time", small, false, 0, false, true},
      {"a lookup fails", small, true, 0, true, false},
      {"answers slower than the scan", large, false, 300, false, true},
      {"answers slowly, then a lookup fails", large, true, 300, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture::get().clear();
    DownloadRun run;
    run.job({"handle", "metafields.custom.color"}, false, false);
    for (int i = 0; i < 40; ++i)
      run.live[fmt::format("gid://shopify/Metaobject/{}", i)] = {{"displayName", fmt::format("Colour {}", i)}};
    auto answer = [&run, c](const RecordedRequest& r) {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.answer_ms));
      if (c.lookup_fails) return FakeReply::errors({"Throttled"});
      Json data = Json::object();
      for (auto it = r.variables.begin(); it != r.variables.end(); ++it)
        data["m" + it.key().substr(2)] = run.live.at(it.value().get<std::string>());
      return FakeReply::data(data);
    };
    run.fake.on("metaobject", answer);
    auto r = run.run(run.serve(c.body));
    ASSERT_TRUE(r.ok) << r.json;
    const std::string csv = read_text(run.dest());
    EXPECT_EQ(csv.find("gid://shopify/Metaobject/") == std::string::npos, c.labelled) << csv.substr(0, 300);
    EXPECT_EQ(csv.find(",Colour 7,") != std::string::npos, c.labelled);
    EXPECT_EQ(LogCapture::get().matching({"rows made during the scan are dropped"}).size(), c.dropped ? 1u : 0u);
    if (&c.body == &large && c.labelled) {
      // However the timing falls, a quick store gives the same file.
      DownloadRun quick;
      quick.job({"handle", "metafields.custom.color"}, false, false);
      quick.live = run.live;
      ASSERT_TRUE(quick.run(quick.serve(c.body)).ok);
      EXPECT_EQ(read_text(quick.dest()), csv);
    }
  }
}

// The label scan reads the file first; when its transfer fails, the CSV pass fetches the file
// again only when a second fetch can give what the first did not. A stall or a refusal would
// cost the same wait or give the same answer again.
TEST_F(DownloadCommand, AFailedTransferIsFetchedAgainOnlyWhenThatCanHelp) {
  http::set_test_stall_time(std::chrono::seconds(1));  // instead of the real minute
  std::string body;
  for (int i = 0; i < 2000; ++i) body += product_line(i, "p" + std::to_string(i));
  auto failing = [&body](std::function<void(FakeReply&)> how) {
    FakeReply r = FakeReply::text(body, 200, "application/jsonl");
    how(r);
    return r;
  };
  struct Case {
    const char* what;
    FakeReply first;
    int fetches;
    std::string error;  // its start; empty when the download succeeds
  };
  const Case cases[] = {
      {"a stall", failing([](FakeReply& r) { r.stall_midway = std::chrono::seconds(30); }), 1, "Stream read error: "},
      {"a refusing status", FakeReply::text("<Error>AccessDenied</Error>", 403), 1,
       "HTTP 403 Forbidden fetching bulk URL"},
      {"a missing file", FakeReply::text("", 404), 1, "HTTP 404 Not Found fetching bulk URL"},
      {"a busy server", FakeReply::text("busy", 503), 2, ""},
      {"too many requests", FakeReply::text("slow down", 429), 2, ""},
      {"a cut connection", failing([](FakeReply& r) { r.reset_midway = true; }), 2, ""},
      {"a body shorter than announced", failing([](FakeReply& r) { r.cut_off = true; }), 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DownloadRun run;
    run.job({"handle"}, false, false);
    auto gets = std::make_shared<std::atomic<int>>(0);
    FakeReply first = c.first, good = FakeReply::text(body, 200, "application/jsonl");
    run.fake.on_path("GET", "/results/op777.jsonl",
                     [gets, first, good](const RecordedRequest&) { return ++*gets == 1 ? first : good; });
    auto r = run.run(std::string("https://storage.test/results/op777.jsonl?") + DownloadRun::kSecret);
    EXPECT_EQ(*gets, c.fetches);
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok) << r.json;
      EXPECT_EQ(r.value(), 2000);
    } else {
      EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
      EXPECT_EQ(run.app->notifications().at(0).body, r.error());
    }
  }
  http::set_test_stall_time(std::nullopt);
}

// A child line goes with its own record: a line of a nested connection follows its own parent,
// which the record already holds.
TEST_F(DownloadCommand, ChildLinesOfChildrenStayWithTheirRecord) {
  d.job({"handle", "sku"}, true, false);
  const std::string body =
      product_line(1, "a") +
      R"({"id":"gid://shopify/ProductVariant/11","sku":"a-1","__parentId":"gid://shopify/Product/1"})"
      "\n"
      R"({"id":"gid://shopify/ProductVariant/12","sku":"a-2","__parentId":"gid://shopify/Product/1"})"
      "\n"
      R"({"id":"gid://shopify/InventoryLevel/5","__parentId":"gid://shopify/ProductVariant/12"})"
      "\n" +
      product_line(2, "b");
  auto r = d.run(d.serve(body));
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.value(), 4);  // a, its two variants, b
}

// A download over a file keeps that file's permission bits and owner; a new file gets the user's
// default.
TEST_F(DownloadCommand, TheDestinationKeepsItsMode) {
  struct Case {
    const char* what;
    std::optional<mode_t> existing;  // none: no file there yet
    mode_t umask;
    mode_t want;
  };
  const Case cases[] = {
      {"private file", 0600, 022, 0600},        {"group-readable file", 0640, 077, 0640},
      {"read-only file", 0444, 022, 0444},      {"set-id bits are not carried over", 06644, 022, 0644},
      {"new file, usual umask", {}, 022, 0644}, {"new file, private umask", {}, 077, 0600},
  };
  const bool root = ::geteuid() == 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DownloadRun run;
    run.job({"handle"}, false, false);
    if (c.existing) {
      { std::ofstream(run.dest()) << "handle,TYPE\nold,PRODUCT\n"; }
      ASSERT_EQ(::chmod(run.dest().c_str(), *c.existing), 0);
      if (root) {  // where the system lets us give the file back to its owner
        ASSERT_EQ(::chown(run.dest().c_str(), 4321, 4322), 0);
      }
    }
    const mode_t old_umask = ::umask(c.umask);
    auto r = run.run(run.serve(product_line(1, "a")));
    ::umask(old_umask);
    ASSERT_TRUE(r.ok) << r.json;
    struct stat st {};
    ASSERT_EQ(::stat(run.dest().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.want);
    if (c.existing && root) {
      EXPECT_EQ(st.st_uid, 4321u);
      EXPECT_EQ(st.st_gid, 4322u);
    }
    EXPECT_NE(read_text(run.dest()).find("\na,PRODUCT"), std::string::npos);
  }
}

// While the local cache labels every id met, the rows are made from the scan's own lines and no
// private copy is written; from the first id the cache lacks on, they come from the copy and wait
// for the store. The file is the one a write after the scan gives, wherever that first id stands
// (on the first line, on one that crosses the stream's 1 MiB pieces, on the last line without its
// LF, nowhere); when the lookup fails, the rows are written again from a second fetch unless the
// copy holds the whole file.
TEST_F(DownloadCommand, RowsOfLinesTheCacheLabelsNeedNoCopyUntilAnIdItLacks) {
  constexpr int kProducts = 1500;
  auto line_of = [](int i, int id) {
    return fmt::format(
        R"({{"id":"gid://shopify/Product/{}","handle":"p{}","mf_custom_color":{{"value":"gid://shopify/Metaobject/{}","type":"metaobject_reference"}},"descriptionHtml":"{}"}})",
        i, i, id, std::string(1000 + i % 7, 'x'));
  };
  // Products before `first_new` refer to cached ids (0 to 9), that one and later ones to ids 100+.
  auto body_of = [&](int first_new) {
    std::string body;
    for (int i = 0; i < kProducts; ++i)
      body += line_of(i, i < first_new ? i % 10 : 100 + i % 10) + (i + 1 < kProducts ? "\n" : "");
    return body;
  };
  int crossing = 0;  // the product whose line holds the body's byte 1 MiB
  for (std::size_t at = 0; (at += line_of(crossing, 0).size() + 1) <= (1u << 20);) ++crossing;
  auto seed_cache = [](DownloadRun& run) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((run.app->data_dir / "velmorada.db").c_str(), &db), SQLITE_OK);
    std::string sql =
        "CREATE TABLE metaobject_labels (store_id TEXT NOT NULL, gid TEXT NOT NULL, definition_type TEXT NOT NULL, "
        "display_name TEXT NOT NULL, handle TEXT, fetched_at INTEGER NOT NULL, PRIMARY KEY (store_id, gid));";
    for (int id = 0; id < 10; ++id)
      sql += fmt::format(
          "INSERT INTO metaobject_labels VALUES ('store-1','gid://shopify/Metaobject/{0}','color','Colour "
          "{0}',NULL,0);",
          id);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  };
  struct Case {
    const char* what;
    int first_new;
    bool lookup_fails;
    std::size_t fetches;
  };
  const Case cases[] = {
      {"every id cached", kProducts, false, 1},
      {"the first line lacks one", 0, false, 1},
      {"the first line lacks one, and the lookup fails", 0, true, 1},
      {"a line across the 1 MiB pieces lacks one", crossing, false, 1},
      {"a line across the 1 MiB pieces lacks one, and the lookup fails", crossing, true, 2},
      {"the last line lacks one", kProducts - 1, false, 1},
      {"the last line lacks one, and the lookup fails", kProducts - 1, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string body = body_of(c.first_new);
    DownloadRun run;
    run.job({"handle", "metafields.custom.color"}, false, false);
    seed_cache(run);
    for (int id = 100; id < 110; ++id)
      run.live[fmt::format("gid://shopify/Metaobject/{}", id)] = {{"displayName", fmt::format("Colour {}", id)}};
    if (c.lookup_fails)
      run.fake.on("metaobject", [](const RecordedRequest&) { return FakeReply::errors({"Throttled"}); });
    auto r = run.run(run.serve(body));
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.value(), kProducts);
    EXPECT_EQ(run.result_requests().size(), c.fetches);

    // The file a write after the scan gives: every label answered up front, written in one pass.
    DownloadRun reference;
    reference.job({"handle", "metafields.custom.color"}, false, false);
    for (int id = 0; id < 10; ++id)
      reference.live[fmt::format("gid://shopify/Metaobject/{}", id)] = {{"displayName", fmt::format("Colour {}", id)}};
    if (!c.lookup_fails) reference.live.insert(run.live.begin(), run.live.end());
    ASSERT_TRUE(reference.run(reference.serve(body)).ok);
    EXPECT_TRUE(read_text(run.dest()) == read_text(reference.dest()));
    EXPECT_EQ(read_text(run.dest()).find("gid://shopify/Metaobject/") == std::string::npos,
              !c.lookup_fails || c.first_new == kProducts);
  }
}

// The read-back of the operation leaves its connection to the store open, and the first batch of
// ids goes over it rather than over a new connection; the store receives the same requests in the
// same order.
TEST_F(DownloadCommand, TheFirstLookupGoesOverTheReadBacksConnection) {
  d.job({"handle", "metafields.custom.color"}, false, false);
  std::string body;
  for (int i = 0; i < 120; ++i) {
    const std::string id = fmt::format("gid://shopify/Metaobject/{}", i);
    d.live[id] = {{"displayName", fmt::format("Colour {}", i)}};
    body += fmt::format(R"({{"id":"gid://shopify/Product/{}","handle":"p{}","mf_custom_color":{{"value":"{}"}}}})", i,
                        i, id) +
            "\n";
  }
  auto r = d.run(d.serve(body));
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(read_text(d.dest()).find("gid://shopify/Metaobject/"), std::string::npos);
  const std::vector<RecordedRequest> sent = d.fake.graphql_requests();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].root_field, "node");
  std::vector<std::string> first_ids;
  int first_batch_port = 0;
  for (const auto& asked : d.label_requests()) {
    first_ids.push_back(asked.variables.value("id0", ""));
    if (first_ids.back() == "gid://shopify/Metaobject/0") first_batch_port = asked.remote_port;
  }
  std::sort(first_ids.begin(), first_ids.end());
  EXPECT_EQ(first_ids, (std::vector<std::string>{"gid://shopify/Metaobject/0", "gid://shopify/Metaobject/100",
                                                 "gid://shopify/Metaobject/50"}));
  EXPECT_EQ(first_batch_port, sent[0].remote_port);
}
