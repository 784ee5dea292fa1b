// The summary of an import's result file: small result files through the fake's file host, the
// line scanner fed in pieces, and the failures of the fetch.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commands/inspect.hpp"
#include "fake/fake_admin.hpp"
#include "support/invoke.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using velmorada::testing::FakeAdmin;
using velmorada::testing::FakeReply;
using velmorada::testing::invoke;
using velmorada::testing::LogCapture;

namespace {

// Runs result files through two routes that must agree: the inspect_bulk_result command, which
// fetches a URL from the fake, and ResultScanner, fed the same bytes directly in fixed-size
// pieces. Both give a summary that is compared as dumped JSON text, so the order of members and a
// left-out member matter as much as the values. The log is shared by the whole process, and its
// line counts hold only because it is cleared before each test and the number of scans is fixed.
std::string fixture(const std::string& name) {
  // Binary mode keeps the line ends as they are stored. The CRLF case depends on this, as it makes
  // its own \r\n from each \n.
  std::ifstream in(std::string(VELMORADA_SOURCE_DIR) + "/tests/fixtures/bulk/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const char* const kMixedSummary =
    R"({"totalLines":12,"successCount":5,"errorCount":5,"unparseableCount":2,"firstErrors":[)"
    R"({"line":2,"targetId":"","message":"Handle has already been taken · Title can't be blank","uploadLine":2},)"
    R"({"line":9,"targetId":"gid://shopify/Product/1","message":"outer · inner"},)"
    R"({"line":10,"targetId":"","message":"no gid here"},)"
    R"({"line":11,"targetId":"gid://shopify/","message":"bare prefix"},)"
    R"({"line":12,"targetId":"","message":"last line without LF"}]})";

// Must not be called with an empty from, which would match at every step and never end.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains from is not matched
  // again. With "a\nb" and "\r\n", the match at 1 is replaced and the search goes on from 3;
  // starting again at 2 would find the same \n for ever.
  for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// The piece size must be above zero, or the loop never advances. The last piece may be shorter: 10
// bytes in pieces of 3 are fed as 3, 3, 3 and 1. An empty body feeds nothing and goes straight to
// finish().
std::string scan_in_pieces(const std::string& body, std::size_t piece) {
  commands::inspect::ResultScanner scanner;
  for (std::size_t i = 0; i < body.size(); i += piece) scanner.feed(std::string_view(body).substr(i, piece));
  // A last line may have no LF, and only this call tells the scanner that the input has ended. It
  // has to come before summary() is read, or that line could be missing from the counts.
  scanner.finish();
  return wire::to_json(scanner.summary()).dump();
}

class InspectResult : public ::testing::Test {
 protected:
  // The capture is a single instance shared between tests. Lines left by an earlier test would
  // upset the exact counts below.
  void SetUp() override { LogCapture::instance().clear(); }
  FakeAdmin fake;
  std::shared_ptr<velmorada::testing::TestApp> app = std::make_shared<velmorada::testing::TestApp>();
};

}  // namespace

TEST_F(InspectResult, SummarisesResultFiles) {
  // Thirty failing lines, where line i names product i and carries the message "failure i". They
  // have no __lineNumber, so the expected entries have no uploadLine.
  std::string thirty;
  for (int i = 1; i <= 30; ++i)
    thirty += R"({"data":{"productDelete":{"deletedProductId":"gid://shopify/Product/)" + std::to_string(i) +
              R"(","userErrors":[{"field":["id"],"message":"failure )" + std::to_string(i) + R"("}]}}})" + "\n";
  // The list of errors stops at 25 entries while errorCount still reaches 30, so the expected text
  // is built from the first 25 only. A comma goes before each entry but the first.
  std::string first_25;
  for (int i = 1; i <= 25; ++i)
    first_25 += std::string(i > 1 ? "," : "") + R"({"line":)" + std::to_string(i) +
                R"(,"targetId":"gid://shopify/Product/)" + std::to_string(i) + R"(","message":"failure )" +
                std::to_string(i) + R"("})";
  struct Case {
    const char* name;
    std::string body;
    std::string summary;
  };
  const std::vector<Case> cases = {
      {"mixed lines", fixture("import_result_mixed.jsonl"), kMixedSummary},
      {"CRLF line ends", replace_all(fixture("import_result_mixed.jsonl"), "\n", "\r\n"), kMixedSummary},
      // Lines the platform refused for their variables carry a top-level "errors" envelope and no
      // data; they failed, whatever their user errors say. Strings escape "/" as the platform does.
      {"refused variables", fixture("import_result_refused.jsonl"),
       R"({"totalLines":4,"successCount":1,"errorCount":3,"unparseableCount":0,"firstErrors":[)"
       R"({"line":2,"targetId":"","message":"Variable \"$input\" got invalid value \"KG\" at \"input.variants[0].inventoryItem.measurement.weight.unit\"; Value \"KG\" does not exist in \"WeightUnit\" enum.","uploadLine":2},)"
       R"({"line":3,"targetId":"","message":"Handle / URL has already been taken","uploadLine":3},)"
       R"({"line":4,"targetId":"","message":"[]","uploadLine":4}]})"},
      {"all successful", fixture("import_result_success.jsonl"),
       R"({"totalLines":2,"successCount":2,"errorCount":0,"unparseableCount":0,"firstErrors":[]})"},
      {"empty file", fixture("import_result_empty.jsonl"),
       R"({"totalLines":0,"successCount":0,"errorCount":0,"unparseableCount":0,"firstErrors":[]})"},
      {"blank line takes no number",
       "{}\n\n"
       R"({"userErrors":[{"message":"m"}]})"
       "\n",
       R"({"totalLines":2,"successCount":1,"errorCount":1,"unparseableCount":0,"firstErrors":[{"line":2,"targetId":"","message":"m"}]})"},
      {"invalid UTF-8 line is ignored",
       "{\"a\":\"\xff\"}\n"
       R"({"userErrors":[{"message":"m"}]})",
       R"({"totalLines":1,"successCount":0,"errorCount":1,"unparseableCount":0,"firstErrors":[{"line":1,"targetId":"","message":"m"}]})"},
      {"more than 25 failing lines", thirty,
       R"({"totalLines":30,"successCount":0,"errorCount":30,"unparseableCount":0,"firstErrors":[)" + first_25 + "]}"},
      // The uploaded line a result answers is named by the platform's line number, not by the
      // result's own position; a number that is not a whole count names none.
      {"results out of upload order",
       R"({"data":{"a":{"userErrors":[{"message":"m"}]}},"__lineNumber":6})"
       "\n"
       R"({"data":{"a":{"userErrors":[{"message":"n"}]}},"__lineNumber":-1})"
       "\n"
       R"({"data":{"a":{"userErrors":[{"message":"o"}]}},"__lineNumber":"2"})",
       R"({"totalLines":3,"successCount":0,"errorCount":3,"unparseableCount":0,"firstErrors":[)"
       R"({"line":1,"targetId":"","message":"m","uploadLine":7},{"line":2,"targetId":"","message":"n"},)"
       R"({"line":3,"targetId":"","message":"o"}]})"},
      {"repeated member keeps its last value",
       R"({"id":"gid://shopify/Product/1","id":"gid://shopify/Product/2","userErrors":[{"message":"m"}]})",
       R"({"totalLines":1,"successCount":0,"errorCount":1,"unparseableCount":0,"firstErrors":[{"line":1,"targetId":"gid://shopify/Product/2","message":"m"}]})"},
  };
  // Numbers the paths so that no two cases share a URL. The mixed file comes first and is
  // therefore case1, the name the log check below looks for.
  int n = 0;
  for (const auto& c : cases) {
    // The query string stands in for a signed URL, and its value is searched for in the log at the
    // end.
    std::string url = fake.serve_file("/results/case" + std::to_string(++n) + ".jsonl?X-Goog-Signature=s3cr3t", c.body);
    auto r = invoke("inspect_bulk_result", {{"url", url}}, app);
    ASSERT_TRUE(r.handled);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.json;
    EXPECT_EQ(r.value().dump(), c.summary) << c.name;
    // Any split of the stream gives the same summary, a line across two pieces included.
    for (std::size_t piece : {1u, 3u, 64u})
      EXPECT_EQ(scan_in_pieces(c.body, piece), c.summary) << c.name << " / " << piece;
  }
  auto& log = LogCapture::instance();
  // Line 3 of the mixed file, with LF and CRLF ends, once through the command and three times split.
  EXPECT_EQ(log.matching({"WARN", "velmorada_lib::commands::inspect", "unparseable result line", "line=3"}).size(), 8u);
  // Two and not eight: the summary is logged by the command, once for each mixed body, and not by
  // the scanner that the direct scans use.
  EXPECT_EQ(log.matching({"INFO", "bulk result summary", "total_lines=12", "success_count=5", "error_count=5"}).size(),
            2u);
  EXPECT_EQ(log.matching({"DEBUG", "bulk result inspected", "unparseable_count=2"}).size(), 2u);
  // The logged URL ends at the path, with the closing quote right after .jsonl; the length of the
  // URL is logged beside it.
  EXPECT_FALSE(
      log.matching({"inspect_bulk_result{url=\"https://storage.test/results/case1.jsonl\"", "url_len="}).empty());
  // Covers the whole log of the test, so the signature must not turn up through another message
  // either.
  EXPECT_EQ(log.all_text().find("s3cr3t"), std::string::npos);

  // A plain GET: no token, no header of ours.
  for (const auto& req : fake.requests()) {
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.header("x-shopify-access-token"), "");
    EXPECT_EQ(req.header("user-agent"), "");
  }
}

TEST_F(InspectResult, DeepNestingIsWalkedWithoutRecursion) {
  // One line of about 200,000 bytes, fed in 49 pieces of at most 4096. The user error and the id
  // sit under 100,000 arrays, so a walk that called itself for each level could exhaust the stack
  // before reaching them.
  std::string deep = std::string(100000, '[') +
                     R"({"userErrors":[{"message":"deep"}],"id":"gid://shopify/Product/5"})" + std::string(100000, ']');
  EXPECT_EQ(
      scan_in_pieces(deep, 4096),
      R"({"totalLines":1,"successCount":0,"errorCount":1,"unparseableCount":0,"firstErrors":[{"line":1,"targetId":"gid://shopify/Product/5","message":"deep"}]})");
}

TEST_F(InspectResult, FetchFailures) {
  fake.on_path("GET", "/results/missing.jsonl", [](const auto&) { return FakeReply::text("gone", 404); });
  // 599 has no standard reason phrase, so the message must fall back to a placeholder instead of
  // leaving the reason blank.
  fake.on_path("GET", "/results/teapot.jsonl", [](const auto&) { return FakeReply::text("", 599); });
  // The status is 200 and the body holds a readable line, yet the command has to fail: a summary
  // of a partial file would pass for the whole result.
  fake.on_path("GET", "/results/cut.jsonl", [](const auto&) {
    FakeReply r = FakeReply::text(std::string(2000, ' ') + "{}\n", 200);
    r.cut_off = true;
    return r;
  });
  struct Case {
    std::string url;
    std::string error;  // empty: any text of the HTTP client
  };
  // Handlers are found by path alone, so the URL with ?sig=1 still reaches the 404 reply. The file
  // URL must fail too, and not be read from the local disk.
  for (const auto& c : std::vector<Case>{
           {"https://storage.test/results/missing.jsonl?sig=1", "result URL returned HTTP 404 Not Found"},
           {"https://storage.test/results/teapot.jsonl", "result URL returned HTTP 599 <unknown status code>"},
           {"https://storage.test/results/cut.jsonl", ""},
           {"ftp://storage.test/results/x.jsonl", ""},
           {"file:///etc/hostname", ""},
           {"not a url", ""},
       }) {
    auto r = invoke("inspect_bulk_result", {{"url", c.url}}, app);
    ASSERT_TRUE(r.handled);
    EXPECT_FALSE(r.ok) << c.url;
    // The wording for transport and URL errors belongs to the HTTP client, so those cases ask only
    // for some text.
    if (!c.error.empty()) EXPECT_EQ(r.error(), c.error) << c.url;
    else EXPECT_FALSE(r.error().empty()) << c.url;
  }
  // Forgets the requests of the loop above, so that the last check speaks for the empty URL alone:
  // it is refused before anything is sent.
  fake.clear_requests();
  auto empty = invoke("inspect_bulk_result", {{"url", ""}}, app);
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.error(), "bulk operation has no result URL (still pending or no output)");
  EXPECT_TRUE(fake.requests().empty());
}

// The platform's own answer to plan lines: a result file written the way the platform writes it
// for lines it refuses (the fake coerces each line against the mutation's variable types), read by
// the inspector. A refused line is never counted as applied.
TEST_F(InspectResult, LinesThePlatformRefusesAreCountedAsFailed) {
  // The declared variable types decide which lines are refused, so the lines below are judged
  // against ProductSetInput and ProductSetIdentifiers.
  const std::string mutation =
      "mutation BulkProductSet($input: ProductSetInput!, $identifier: ProductSetIdentifiers) { productSet(input: "
      "$input, identifier: $identifier, synchronous: true) { product { id } userErrors { field message } } }";
  // The first line is accepted. The second fails because "active" is not a ProductStatus value in
  // lower case, the third because its variant has no optionValues.
  const std::string jsonl =
      R"({"identifier":{"id":"gid://shopify/Product/1"},"input":{"title":"Ok"}})"
      "\n"
      R"({"input":{"status":"active","title":"Lower-case status"}})"
      "\n"
      R"({"input":{"title":"No options","variants":[{"id":"gid://shopify/ProductVariant/2","price":"1.00"}]}})"
      "\n";
  std::string result = velmorada::testing::bulk_mutation_result(mutation, jsonl);
  // Makes sure the generated file really escapes "/" as \/, so that the inspector is tested on
  // that form.
  EXPECT_NE(result.find("gid:\\/\\/shopify\\/ProductVariant\\/2"), std::string::npos) << result;
  auto r = invoke("inspect_bulk_result", {{"url", fake.serve_file("/results/refused.jsonl", result)}}, app);
  ASSERT_TRUE(r.ok) << r.json;
  Json summary = r.value();
  EXPECT_EQ(summary["totalLines"], 3);
  EXPECT_EQ(summary["successCount"], 1);
  EXPECT_EQ(summary["errorCount"], 2);
  // Stops the test here if an entry is missing, before the list is indexed below.
  ASSERT_EQ(summary["firstErrors"].size(), 2u);
  EXPECT_EQ(summary["firstErrors"][0]["line"], 2);
  EXPECT_NE(summary["firstErrors"][0]["message"].get<std::string>().find("\"ProductStatus\""), std::string::npos);
  EXPECT_NE(summary["firstErrors"][1]["message"].get<std::string>().find("optionValues"), std::string::npos);
}
