// The download cache end to end through the fake Admin API: a finished export's result file is
// fetched once into the operation's cache file in a private TMPDIR, offered as facets, written to
// the filtered CSV and removed; and every way the fetch, the cache and the destination can fail.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fmt/format.h>

#include "commands/translations_bulk.hpp"
#include "csv/writer.hpp"
#include "fake/fake_admin.hpp"
#include "support/invoke.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"
#include "translations/translations_support.hpp"

namespace fs = std::filesystem;
namespace tb = velmorada::commands::translations_bulk;
using namespace velmorada;
using velmorada::testing::FakeAdmin;
using velmorada::testing::FakeReply;
using velmorada::testing::invoke;
using velmorada::testing::LogCapture;
using velmorada::testing::TestApp;

namespace {

constexpr const char* kOpId = "gid://shopify/BulkOperation/1234";
constexpr const char* kCacheName = "brisquel-trans-gid___shopify_BulkOperation_1234.jsonl";
constexpr const char* kToken = "shpat_translations_secret";
constexpr const char* kSignature = "X-Goog-Signature=deadbeefcafe";

// Three empty lists restrict nothing: an empty list means any value, not none. With this filter
// the first test gets the seven rows of the fixture.
const Json kAll = {{"fields", Json::array()}, {"statuses", Json::array()}, {"markets", Json::array()}};

// Each test gets its own TMPDIR, fake server and app, and serves the same fixture file. The log
// capture is one instance shared by the process, so SetUp empties it before a test counts lines.
// The usual order is prepare, which fills the cache, then write, which reads and removes it; tests
// that plant or damage a cache file by hand do so between such calls.
class TranslationCache : public ::testing::Test {
 protected:
  void SetUp() override {
    LogCapture::instance().clear();
    body = velmorada::testing::fixture("result.jsonl");
    // The URL carries a query, but the fake records the path without it, as the comparison in
    // file_fetches() shows. This has to run before prepare_args(), which copies url.
    url = fake.serve_file(std::string("/results/op1234.jsonl?") + kSignature, body);
  }

  Json prepare_args(const std::string& op_id = kOpId) const {
    return {{"url", url},
            {"opId", op_id},
            {"domain", "test-shop"},
            {"token", kToken},
            {"resourceType", "PRODUCT"},
            {"targetLocale", "fr"},
            {"marketName", nullptr}};
  }
  // opId must lead to the same cache name that prepare used, because the write is given no url and
  // cannot download anything itself.
  Json write_args(const fs::path& dest, const Json& filter = kAll, const std::string& op_id = kOpId) const {
    return {{"opId", op_id},         {"destPath", dest.string()}, {"domain", "test-shop"},
            {"token", kToken},       {"resourceType", "PRODUCT"}, {"targetLocale", "fr"},
            {"marketName", nullptr}, {"filter", filter}};
  }
  fs::path cache() const { return tmp.path() / kCacheName; }
  std::size_t file_fetches() const {
    std::size_t n = 0;
    for (const auto& r : fake.requests())
      if (r.path == "/results/op1234.jsonl") ++n;
    return n;
  }
  // Every name in TMPDIR that belongs to the cache.
  std::vector<std::string> cache_entries() const {
    // Partial downloads begin with the cache name too, so the prefix finds them as well as
    // finished files. Directory order is unspecified, hence the sort before comparing.
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(tmp.path()))
      if (e.path().filename().string().starts_with("brisquel-trans-")) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  velmorada::testing::TmpdirScope tmp;  // before the fake, which keeps its own files there too
  FakeAdmin fake;
  std::shared_ptr<TestApp> app = std::make_shared<TestApp>();
  std::string body;
  std::string url;
};

}  // namespace

TEST_F(TranslationCache, FetchedOnceReusedThenWrittenAndRemoved) {
  auto first = invoke("prepare_translations_download", prepare_args(), app);
  ASSERT_TRUE(first.ok) << first.error();
  EXPECT_EQ(first.value()["rowCount"], 7);
  EXPECT_EQ(first.value()["markets"], Json::array({"(all markets)", "Canada", "France"}));
  EXPECT_EQ(velmorada::testing::read_file(cache()), body) << "the bytes exactly as received";
  struct stat sb {};
  // lstat reports on the name itself, so a link in place of the file would show its own mode here
  // instead of the target's. The mask leaves the permission bits.
  ASSERT_EQ(::lstat(cache().c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u) << "the shared temporary directory must not expose the file";
  EXPECT_EQ(cache_entries(), std::vector<std::string>{kCacheName}) << "no partial file left behind";
  EXPECT_EQ(LogCapture::instance()
                .matching({"buffered translations JSONL to temp", "bytes=" + std::to_string(body.size())})
                .size(),
            1u);

  // The result link is signed; it is fetched without our token and never logged with its signature.
  for (const auto& r : fake.requests()) {
    EXPECT_TRUE(r.header("x-shopify-access-token").empty());
    EXPECT_EQ(r.method, "GET");
  }
  // Same op id and a cache in place: the answer now comes from the file and must equal the one
  // given for the download. The fetch count staying at 1 proves which route was taken.
  auto second = invoke("prepare_translations_download", prepare_args(), app);
  ASSERT_TRUE(second.ok) << second.error();
  EXPECT_EQ(second.value(), first.value());
  EXPECT_EQ(file_fetches(), 1u) << "a present, non-empty cache is reused";
  EXPECT_EQ(LogCapture::instance().matching({"buffered translations JSONL to temp"}).size(), 1u);

  fs::path dest = tmp.path() / "out dir";
  fs::create_directory(dest);
  dest /= "PRODUCT_fr.csv";
  auto written = invoke("write_translations_csv_filtered", write_args(dest), app);
  ASSERT_TRUE(written.ok) << written.error();
  EXPECT_EQ(written.value(), 7);
  // Seven records after the header, though the text has more lines, because the cell starting
  // "Blue, long" contains a line feed and is quoted. Quotes inside a cell are doubled. The
  // all-digit ids 1024 and 2048 get a leading apostrophe and abc-7 does not; the import takes it
  // off again.
  EXPECT_EQ(velmorada::testing::read_file(dest),
            "Type,Identification,Field,Locale,Market,Status,Default content,Translated content\n"
            "PRODUCT,'1024,title,fr,(all markets),up_to_date,Red shirt,Chemise rouge\n"
            "PRODUCT,'1024,body_html,fr,(all markets),missing,\"<p>Soft, \"\"warm\"\" cotton</p>\",\n"
            "PRODUCT,'1024,handle,fr,(all markets),n/a,,\n"
            "PRODUCT,'1024,meta_title,fr,Canada,outdated,Shirt,Chemise\n"
            "PRODUCT,'2048,title,fr,France,up_to_date,\"Blue, long\nsleeves\",Bleu\n"
            "PRODUCT,'2048,body_html,fr,(all markets),n/a,,\n"
            "PRODUCT,abc-7,title,fr,(all markets),missing,Été,\n");
  EXPECT_TRUE(cache_entries().empty()) << "the cache file goes once the CSV is complete";
  ASSERT_EQ(app->notifications().size(), 1u);
  EXPECT_EQ(app->notifications()[0].title, "Translation export complete");
  EXPECT_EQ(app->notifications()[0].body, "7 rows written to PRODUCT_fr.csv");

  fs::path again = tmp.path() / "again.csv";
  auto gone = invoke("write_translations_csv_filtered", write_args(again), app);
  ASSERT_FALSE(gone.ok);
  EXPECT_EQ(gone.error(),
            "Buffered translation data is no longer available \xE2\x80\x94 reopen the download dialog to refetch.");
  EXPECT_FALSE(fs::exists(again)) << "nothing is created without a cache";

  // The capture was last emptied in SetUp, so this text covers both prepares and both writes. The
  // token's length is logged in place of the token: 25 characters give token_len=25.
  std::string log = LogCapture::instance().all_text();
  EXPECT_EQ(log.find(kSignature), std::string::npos);
  EXPECT_EQ(log.find(kToken), std::string::npos);
  EXPECT_NE(log.find("token_len=" + std::to_string(std::string(kToken).size())), std::string::npos);
}

TEST_F(TranslationCache, FacetCountsEqualTheRowsWrittenForEveryFilter) {
  // Counted on the seven rows of the first test: "title" fits 3, "missing" or "n/a" 4, "(all
  // markets)" 5, and 2 rows satisfy all three filled lists, the Canada meta_title and the France
  // title. "Title" and "gone" equal no value there, so they cover a filter that matches nothing.
  const Json filters[] = {
      kAll,
      {{"fields", {"title"}}, {"statuses", Json::array()}, {"markets", Json::array()}},
      {{"fields", Json::array()}, {"statuses", {"missing", "n/a"}}, {"markets", Json::array()}},
      {{"fields", Json::array()}, {"statuses", Json::array()}, {"markets", {"(all markets)"}}},
      {{"fields", {"title", "meta_title"}},
       {"statuses", {"up_to_date", "outdated"}},
       {"markets", {"France", "Canada"}}},
      {{"fields", {"Title"}}, {"statuses", Json::array()}, {"markets", Json::array()}},
      {{"fields", Json::array()}, {"statuses", {"gone"}}, {"markets", Json::array()}},
  };
  // Two markets times seven filters make 14 rounds. A successful write removes the cache, so each
  // round starts with a new download.
  for (const auto& market : {Json(nullptr), Json("France")}) {
    for (const auto& filter : filters) {
      Json args = prepare_args();
      args["marketName"] = market;
      auto facets = invoke("prepare_translations_download", args, app);
      ASSERT_TRUE(facets.ok) << facets.error();
      const Json offered = facets.value();
      std::uint64_t total = 0;
      for (const auto& c : offered["combos"]) total += c["n"].get<std::uint64_t>();
      EXPECT_EQ(total, offered["rowCount"].get<std::uint64_t>());

      fs::path dest = tmp.path() / "filtered.csv";
      Json wargs = write_args(dest, filter);
      wargs["marketName"] = market;
      auto written = invoke("write_translations_csv_filtered", wargs, app);
      ASSERT_TRUE(written.ok) << written.error();
      // Parsed as CSV instead of counted by line feeds, because a quoted cell may span lines. The
      // check for an empty result must come before the subtractions: size() - 1 on an empty vector
      // would wrap to a huge number.
      auto records = velmorada::testing::parse_csv(velmorada::testing::read_file(dest));
      ASSERT_FALSE(records.empty());
      EXPECT_EQ(written.value().get<std::uint64_t>(), records.size() - 1);
      EXPECT_EQ(velmorada::testing::promised_rows(offered, filter), records.size() - 1)
          << "filter " << filter.dump() << " market " << market.dump();
    }
  }
}

TEST_F(TranslationCache, EmptyResultFileIsCachedButFetchedAgainNextTime) {
  std::string empty_url = fake.serve_file("/results/empty.jsonl?sig=1", "");
  Json args = prepare_args();
  args["url"] = empty_url;
  auto facets = invoke("prepare_translations_download", args, app);
  ASSERT_TRUE(facets.ok) << facets.error();
  EXPECT_EQ(facets.value().dump(), R"({"fields":[],"statuses":[],"markets":[],"rowCount":0,"combos":[]})");
  EXPECT_EQ(fs::file_size(cache()), 0u);
  EXPECT_EQ(LogCapture::instance().matching({"buffered translations JSONL to temp", "bytes=0"}).size(), 1u);

  ASSERT_TRUE(invoke("prepare_translations_download", args, app).ok);
  std::size_t fetches = 0;
  for (const auto& r : fake.requests()) fetches += r.path == "/results/empty.jsonl";
  EXPECT_EQ(fetches, 2u) << "a file of 0 bytes is not reused";

  auto written = invoke("write_translations_csv_filtered", write_args(tmp.path() / "x.csv"), app);
  // rfind with start position 0 can match at the very beginning only, so a result of 0 means
  // "starts with"; later tests use the same form.
  EXPECT_EQ(written.error().rfind("Buffered translation data is no longer available", 0), 0u);

  // A file with no resources writes the header alone.
  velmorada::testing::write_file(cache(), "\n\nnot json\n");
  ::chmod(cache().c_str(), 0600);
  // The cache written by hand is not empty, so it is accepted; its blank lines and the line that
  // is not JSON give no rows and no error. Invalid UTF-8, in a later test, fails the whole read
  // instead.
  auto header_only = invoke("write_translations_csv_filtered", write_args(tmp.path() / "x.csv"), app);
  ASSERT_TRUE(header_only.ok) << header_only.error();
  EXPECT_EQ(header_only.value(), 0);
  EXPECT_EQ(velmorada::testing::read_file(tmp.path() / "x.csv"),
            "Type,Identification,Field,Locale,Market,Status,Default content,Translated content\n");
  EXPECT_EQ(app->notifications().back().body, "0 rows written to x.csv");
}

TEST_F(TranslationCache, FailedFetchesLeaveNoFile) {
  // The first two handlers break off at different moments: cut_off while the body of a 200 answer
  // is being read, close_without_answer before there is an answer, so that the request itself
  // fails. The expected messages differ accordingly.
  fake.on_path("GET", "/results/cut.jsonl", [&](const auto&) {
    FakeReply r = FakeReply::text(body, 200, "application/jsonl");
    r.cut_off = true;
    return r;
  });
  fake.on_path("GET", "/results/dropped.jsonl", [](const auto&) {
    FakeReply r;
    r.close_without_answer = true;
    return r;
  });
  fake.on_path("GET", "/results/teapot.jsonl", [](const auto&) { return FakeReply::text("no", 418); });
  // logged is null where no ERROR line is checked, which is the case for answers with an HTTP
  // status. missing.jsonl is registered nowhere, so the fake's reply to an unknown path supplies
  // the 404.
  struct Case {
    std::string path;
    std::string error_prefix;
    const char* logged;
  } cases[] = {
      {"/results/missing.jsonl?sig=secret", "HTTP 404 Not Found fetching translations bulk URL", nullptr},
      {"/results/teapot.jsonl?sig=secret", "HTTP 418 I'm a teapot fetching translations bulk URL", nullptr},
      {"/results/cut.jsonl?sig=secret", "Stream read error: ", "stream chunk error"},
      {"/results/dropped.jsonl?sig=secret", "Could not fetch translations bulk URL: ", "bulk URL fetch failed"},
  };
  for (const auto& c : cases) {
    LogCapture::instance().clear();
    Json args = prepare_args();
    args["url"] = "https://storage.test" + c.path;
    auto r = invoke("prepare_translations_download", args, app);
    ASSERT_FALSE(r.ok) << c.path;
    EXPECT_EQ(r.error().rfind(c.error_prefix, 0), 0u) << r.error();
    if (c.error_prefix.ends_with(": ")) {
      EXPECT_GT(r.error().size(), c.error_prefix.size()) << "the cause follows";
    }
    // kToken ends in "secret" too, so this one search covers both the link's query and the access
    // token.
    EXPECT_EQ(r.error().find("secret"), std::string::npos);
    // Neither a finished file nor a partial one may remain. A shortened file under the cache name
    // would pass for a complete one next time, since a non-empty file is reused.
    EXPECT_TRUE(cache_entries().empty()) << c.path;
    if (c.logged) {
      EXPECT_EQ(LogCapture::instance().matching({"ERROR", c.logged}).size(), 1u) << c.path;
    }
    EXPECT_EQ(LogCapture::instance().all_text().find("sig=secret"), std::string::npos);
  }
}

TEST_F(TranslationCache, MissingTemporaryDirectoryFailsAtThePartialFile) {
  fs::path missing = tmp.path() / "does-not-exist";
  ::setenv("TMPDIR", missing.c_str(), 1);
  auto r = invoke("prepare_translations_download", prepare_args(), app);
  ASSERT_FALSE(r.ok);
  // The partial file's name is made of the cache name, the process id and a further part the test
  // cannot predict, so the message is checked at its start and its end.
  std::string prefix =
      "create temp " + (missing / kCacheName).string() + ".partial." + std::to_string(::getpid()) + ".";
  EXPECT_EQ(r.error().rfind(prefix, 0), 0u) << r.error();
  EXPECT_TRUE(r.error().ends_with(": No such file or directory (os error 2)")) << r.error();
}

TEST_F(TranslationCache, LinksAndForeignEntriesAreNeverFollowed) {
  // A link planted under the cache name is not taken for a cache, and the download replaces the
  // link itself; what it pointed at stays as it was.
  fs::path target = tmp.path() / "victim.txt";
  // The target holds a well-formed resource line of its own, so following the link would give an
  // answer with other rows instead of an error.
  velmorada::testing::write_file(
      target,
      "{\"resourceId\":\"gid://shopify/Product/666\",\"translatableContent\":[{\"key\":\"x\",\"value\":\"y\"}]}\n");
  fs::create_symlink(target, cache());
  auto r = invoke("prepare_translations_download", prepare_args(), app);
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value()["rowCount"], 7) << "read from the download, not from the link's target";
  EXPECT_EQ(file_fetches(), 1u);
  EXPECT_FALSE(fs::is_symlink(cache()));
  EXPECT_EQ(velmorada::testing::read_file(target).substr(0, 14), "{\"resourceId\":");

  // A link in place of the cache at writing time counts as no cache; neither it nor its target is deleted.
  fs::remove(cache());
  fs::create_symlink(target, cache());
  auto w = invoke("write_translations_csv_filtered", write_args(tmp.path() / "out.csv"), app);
  ASSERT_FALSE(w.ok);
  EXPECT_EQ(w.error().rfind("Buffered translation data is no longer available", 0), 0u);
  EXPECT_TRUE(fs::is_symlink(cache()));
  EXPECT_TRUE(fs::exists(target));
  EXPECT_FALSE(fs::exists(tmp.path() / "out.csv"));

  // A partial name that is already taken is never written through.
  EXPECT_EQ(velmorada::translations::create_partial_file(cache()).error().display(),
            velmorada::csv::os_error_text(EEXIST));
  // The name still holds the link, and its target is an ordinary file with content, so the refusal
  // is due to the link alone.
  EXPECT_FALSE(velmorada::translations::open_cache_file(cache()));
}

TEST_F(TranslationCache, IdsThatSanitiseAlikeShareOneFile) {
  ASSERT_TRUE(invoke("prepare_translations_download", prepare_args("gid://shopify/BulkOperation/1234"), app).ok);
  // This id gives the same file name: ":__" and "://" both become "___", and the dot and the
  // second colon become single underscores as the slashes do. The second call therefore finds the
  // first one's file and does not download, and the write with "!!!" reaches it too.
  auto other = invoke("prepare_translations_download", prepare_args("gid:__shopify.BulkOperation:1234"), app);
  ASSERT_TRUE(other.ok) << other.error();
  EXPECT_EQ(file_fetches(), 1u);
  auto written = invoke("write_translations_csv_filtered",
                        write_args(tmp.path() / "o.csv", kAll, "gid!!!shopify/BulkOperation/1234"), app);
  EXPECT_TRUE(written.ok) << written.error();
}

// A destination that cannot be written keeps the cache for another try; a cache that cannot be
// read is dropped, so the next attempt downloads the file again instead of failing on it until
// it expires.
TEST_F(TranslationCache, BadDestinationKeepsTheCacheAndABadCacheIsFetchedAgain) {
  ASSERT_TRUE(invoke("prepare_translations_download", prepare_args(), app).ok);

  fs::path nowhere = tmp.path() / "no-such-dir" / "out.csv";
  auto r = invoke("write_translations_csv_filtered", write_args(nowhere), app);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error(), "Could not create '" + nowhere.string() + "': No such file or directory (os error 2)");
  EXPECT_EQ(LogCapture::instance().matching({"ERROR", "open destination failed", "dest_path="}).size(), 1u);
  EXPECT_TRUE(fs::exists(cache()));

  // A line that is not UTF-8 fails before the destination is touched.
  fs::path dest = tmp.path() / "keep.csv";
  velmorada::testing::write_file(dest, "the user's old file\n");
  // The byte 0xFF occurs nowhere in valid UTF-8. It stands in the last line, after rows that read
  // well, so an untouched destination shows that those rows were not put under its name before the
  // whole cache had been read.
  velmorada::testing::write_file(cache(), body + "{\"resourceId\":\"gid://shopify/Product/9\xFF\"}\n");
  auto bad = invoke("write_translations_csv_filtered", write_args(dest), app);
  ASSERT_FALSE(bad.ok);
  EXPECT_EQ(bad.error(), "read temp line: stream did not contain valid UTF-8");
  EXPECT_EQ(velmorada::testing::read_file(dest), "the user's old file\n");
  EXPECT_FALSE(fs::exists(cache()));
  EXPECT_EQ(file_fetches(), 1u);

  // The same when the facets read it: that attempt fails, the next one fetches afresh and works.
  auto refetched = invoke("prepare_translations_download", prepare_args(), app);
  ASSERT_TRUE(refetched.ok) << refetched.error();
  EXPECT_EQ(file_fetches(), 2u);
  velmorada::testing::write_file(cache(), body + "{\"resourceId\":\"gid://shopify/Product/9\xFF\"}\n");
  auto facets = invoke("prepare_translations_download", prepare_args(), app);
  EXPECT_EQ(facets.error(), "read temp line: stream did not contain valid UTF-8");
  EXPECT_FALSE(fs::exists(cache()));
  auto again = invoke("prepare_translations_download", prepare_args(), app);
  ASSERT_TRUE(again.ok) << again.error();
  EXPECT_EQ(file_fetches(), 3u);
  // One warning comes from the failed write and one from the failed prepare, as the log is not
  // emptied within this test.
  EXPECT_EQ(LogCapture::instance().matching({"WARN", "discarding unreadable translations cache"}).size(), 2u);

  // A write that fails part-way keeps the user's file too.
  velmorada::testing::write_file(dest, "the user's old file\n");
  fs::path dir_in_the_way = tmp.path() / "taken.csv";
  // A directory under the chosen name cannot be replaced by a file, which gives error 21. The next
  // write succeeds without another prepare, so this failure kept the cache as well.
  fs::create_directory(dir_in_the_way);
  auto blocked = invoke("write_translations_csv_filtered", write_args(dir_in_the_way), app);
  EXPECT_EQ(blocked.error(), "Could not create '" + dir_in_the_way.string() + "': Is a directory (os error 21)");
  auto written = invoke("write_translations_csv_filtered", write_args(dest), app);
  ASSERT_TRUE(written.ok) << written.error();
  EXPECT_TRUE(velmorada::testing::read_file(dest).starts_with("Type,Identification,")) << "replaced once whole";
  for (const auto& e : fs::directory_iterator(tmp.path()))
    EXPECT_FALSE(e.path().filename().string().ends_with(".part")) << e.path();
}

TEST_F(TranslationCache, RefusedNotificationDoesNotFailTheWrite) {
  app->notify_fails = true;
  ASSERT_TRUE(invoke("prepare_translations_download", prepare_args(), app).ok);
  Json filter = {{"fields", {"meta_title"}}, {"statuses", Json::array()}, {"markets", Json::array()}};
  auto r = invoke("write_translations_csv_filtered", write_args(tmp.path() / "one.csv", filter), app);
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value(), 1);
  EXPECT_EQ(LogCapture::instance().matching({"WARN", "failed to fire success notification"}).size(), 1u);
}

TEST(TranslationNotification, BodyNamesTheCountAndTheFile) {
  // The count 1 takes the singular, while 0 reads "0 rows". The name is the last part of the path:
  // a trailing slash is ignored, and a path that is nothing but a slash is shown as it is.
  EXPECT_EQ(tb::completion_body(1, "/home/u/a.csv"), "1 row written to a.csv");
  EXPECT_EQ(tb::completion_body(0, "b.csv"), "0 rows written to b.csv");
  EXPECT_EQ(tb::completion_body(2, "/home/u/c.csv/"), "2 rows written to c.csv");
  EXPECT_EQ(tb::completion_body(3, "/"), "3 rows written to /");
}

// The facets of a fresh download are counted from its lines as they arrive: they must be the
// facets of the same file read back from the cache, its failure the same failure, whatever the
// line endings and however the body ends.
TEST_F(TranslationCache, FacetsCountedDuringTheDownloadEqualThoseReadFromTheCache) {
  const std::string bad_line = "{\"resourceId\":\"gid://shopify/Product/9\xFF\"}";
  std::string crlf;
  for (char c : body) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Cuts from the last line feed on, so the last line has to be dealt with when the body stops and
  // not at a line ending.
  const std::string no_last_lf = body.substr(0, body.rfind('\n'));
  struct Case {
    const char* name;
    std::string body;
    bool fails;
  } cases[] = {
      {"as fetched", body, false},
      {"CR LF line endings", crlf, false},
      {"no line feed after the last line", no_last_lf, false},
      {"blank lines", "\n\n" + body + "\n\n", false},
      {"a bad last line", body + bad_line + "\n", true},
      {"a bad line first", bad_line + "\n" + body, true},
      {"a bad line without its line feed", body + bad_line, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture::instance().clear();
    Json args = prepare_args();
    // The path changes with the counter but opId does not, so the cases share one cache name. That
    // is why the file is removed at the end of a round: left in place, it would answer the next
    // case's first call without a download.
    args["url"] = fake.serve_file(fmt::format("/results/case{}.jsonl?{}", ++n, kSignature), c.body);
    auto fresh = invoke("prepare_translations_download", args, app);
    EXPECT_EQ(fs::exists(cache()), !c.fails) << "a file that cannot be read back is not kept";
    // Puts the same bytes under the cache name again. In the failing cases the first call has
    // dropped the file, and without this line the second call would download instead of reading
    // from disk.
    velmorada::testing::write_file(cache(), c.body);
    auto from_cache = invoke("prepare_translations_download", args, app);
    ASSERT_EQ(fresh.ok, !c.fails) << fresh.json;
    EXPECT_EQ(fresh.json, from_cache.json);
    EXPECT_EQ(LogCapture::instance().matching({"buffered translations JSONL to temp"}).size(), 1u);
    // A failing case is warned about twice, once in each call. The single "buffered" line above
    // confirms that the second call did not download.
    EXPECT_EQ(LogCapture::instance().matching({"WARN", "discarding unreadable translations cache"}).size(),
              c.fails ? 2u : 0u);
    // Already gone in the failing cases; fs::remove then returns false and does not throw.
    fs::remove(cache());
  }
}
