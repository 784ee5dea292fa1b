// Finding the metaobject ids of a result file and asking the store for their labels in batches.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "download/download_harness.hpp"
#include "download/metaobject_resolve.hpp"
#include "download/raw_gids.hpp"
#include "support/log_capture.hpp"

using namespace velmorada;
using namespace velmorada::testing;
namespace mr = velmorada::download;

namespace {

std::set<std::string> gids_in(std::string_view json) {
  wire::Arena arena;
  wire::JsonParser parser;
  auto v = parser.parse(json, arena);
  EXPECT_TRUE(v.has_value()) << json;
  mr::GidSet found;
  if (v) mr::walk_for_metaobject_gids(**v, found);
  return {found.begin(), found.end()};
}

std::string gid(int n) { return "gid://shopify/Metaobject/" + std::to_string(n); }

// The forms of the raw reading this processor runs: the baseline, and the quickest one.
std::vector<mr::RawReadForm> forms_to_check() {
  std::vector<mr::RawReadForm> forms{mr::RawReadForm::Baseline};
  if (mr::raw_read_form() != mr::RawReadForm::Baseline) forms.push_back(mr::raw_read_form());
  return forms;
}

// A result file of `n` products, product i referring to metaobject i.
std::string products_referring_to(int n) {
  std::string body;
  for (int i = 0; i < n; ++i)
    body += fmt::format(R"({{"id":"gid://shopify/Product/{}","mf_a":{{"value":"{}"}}}})", i, gid(i)) + "\n";
  return body;
}

}  // namespace

TEST(MetaobjectResolve, WalkFindsIdsWhereverTheyAre) {
  struct Case {
    const char* json;
    std::set<std::string> found;
  };
  const std::vector<Case> cases = {
      {R"("gid://shopify/Metaobject/1")", {gid(1)}},
      {R"({"a":{"b":[{"c":"gid://shopify/Metaobject/2"}]},"d":"gid://shopify/Metaobject/3"})", {gid(2), gid(3)}},
      {R"({"value":"[\"gid://shopify/Metaobject/4\",\"gid://shopify/Metaobject/5\"]"})", {gid(4), gid(5)}},
      {R"(["[\"[\\\"gid://shopify/Metaobject/6\\\"]\"]"])", {gid(6)}},  // a list inside a list's text
      {R"("gid://shopify/Metaobject/")", {"gid://shopify/Metaobject/"}},
      {R"(["[not json gid://shopify/Metaobject/7", " gid://shopify/Metaobject/8", "gid://shopify/MetaobjectDefinition/9"])",
       {}},
      {R"(["gid://shopify/metaobject/10", "x gid://shopify/Metaobject/11", 12, true, null])", {}},
      {R"(["gid://shopify/Metaobject/1","gid://shopify/Metaobject/1"])", {gid(1)}},
  };
  for (const auto& c : cases) EXPECT_EQ(gids_in(c.json), c.found) << c.json;
}

TEST(MetaobjectResolve, QueryTextOfOneBatch) {
  auto [text, vars] = mr::build_resolver_query({gid(1), gid(2)});
  EXPECT_EQ(text,
            "query Resolve($id0: ID!, $id1: ID!) {\n  m0: metaobject(id: $id0) { displayName handle }\n"
            "  m1: metaobject(id: $id1) { displayName handle }\n}");
  EXPECT_EQ(vars, (Json{{"id0", gid(1)}, {"id1", gid(2)}}));
  record_document(text);  // the schema check validates it
}

// Past ten ids the variables' names no longer sort as their numbers do; the text of a full batch
// and the order of its variables are what the store has always received.
TEST(MetaobjectResolve, VariablesOfALargerBatchInAscendingKeyOrder) {
  std::vector<std::string> gids;
  std::string keys;
  for (int i = 0; i < 12; ++i) gids.push_back(gid(100 + i));
  auto [text, vars] = mr::build_resolver_query(gids);
  for (auto it = vars.begin(); it != vars.end(); ++it)
    keys += it.key() + "=" + it.value().get<std::string>().substr(25) + " ";
  EXPECT_EQ(keys, "id0=100 id1=101 id10=110 id11=111 id2=102 id3=103 id4=104 id5=105 id6=106 id7=107 id8=108 id9=109 ");
  EXPECT_TRUE(text.starts_with("query Resolve($id0: ID!, $id1: ID!, $id2: ID!, "));
  EXPECT_NE(text.find("$id10: ID!, $id11: ID!) {\n  m0: metaobject(id: $id0) { displayName handle }\n"),
            std::string::npos);
  EXPECT_TRUE(
      text.ends_with("  m10: metaobject(id: $id10) { displayName handle }\n"
                     "  m11: metaobject(id: $id11) { displayName handle }\n}"));
  record_document(text);
}

// The labels are read from the answer's members by the aliases the document gave: in any order,
// only an alias of an id asked for, and of a member given twice the first one.
TEST(MetaobjectResolve, AnswerMembersAreTakenByTheirAlias) {
  struct Case {
    const char* answer;
    std::vector<std::pair<std::string, std::string>> labels;
  };
  const std::vector<Case> cases = {
      {R"({"m2":{"displayName":"C"},"m0":{"displayName":"A"},"m1":null})", {{gid(0), "A"}, {gid(2), "C"}}},
      {R"({"m01":{"displayName":"X"},"m3":{"displayName":"Y"},"mm":{},"m":{},"m1":{"displayName":"B"}})",
       {{gid(1), "B"}}},
      {R"({"m0":"A","m0":{"displayName":"A"},"m1":{"displayName":"B"},"m1":{"displayName":"later"}})", {{gid(1), "B"}}},
      {R"({"m-1":{"displayName":"Z"},"m+1":{"displayName":"Z"},"m1 ":{"displayName":"Z"},"M1":{"displayName":"Z"}})",
       {}},
      {R"(["m0"])", {}},
  };
  DownloadRun d;
  auto client = graphql::ShopifyClient::from_raw_domain(FakeAdmin::kShop, "tok");
  ASSERT_TRUE(client.has_value());
  for (const auto& c : cases) {
    d.fake.on("metaobject", [&](const RecordedRequest&) {
      return FakeReply::text(std::string(R"({"data":)") + c.answer + "}", 200, "application/json; charset=utf-8");
    });
    auto labels = mr::ask_batch(*client, {gid(0), gid(1), gid(2)});
    ASSERT_TRUE(labels.has_value()) << c.answer << ": " << labels.error().display();
    EXPECT_EQ(*labels, c.labels) << c.answer;
  }
}

TEST(MetaobjectResolve, AsksInBatchesOfFifty) {
  LogCapture::get().clear();
  DownloadRun d;
  std::vector<std::string> gids;
  for (int i = 0; i < 120; ++i) {
    gids.push_back(gid(i));
    if (i % 10 != 0)
      d.live[gid(i)] = {{"displayName", i % 10 == 5 ? "" : "Label " + std::to_string(i)},
                        {"handle", "h" + std::to_string(i)}};
  }
  d.live[gid(1)] = {{"displayName", ""}, {"handle", ""}};  // no label at all
  auto client = graphql::ShopifyClient::from_raw_domain(FakeAdmin::kShop, "tok");
  ASSERT_TRUE(client.has_value());
  auto labels = mr::resolve_metaobject_labels(*client, gids);
  ASSERT_TRUE(labels.has_value()) << labels.error().display();
  auto asked = d.label_requests();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].variables.size(), 50u);
  EXPECT_EQ(asked[1].variables.size(), 50u);
  EXPECT_EQ(asked[2].variables.size(), 20u);
  EXPECT_EQ(asked[2].variables["id0"], gid(100));
  EXPECT_NE(asked[2].document.find("m19: metaobject(id: $id19)"), std::string::npos);
  EXPECT_EQ(labels->size(), 120u - 12u - 1u);
  EXPECT_EQ(labels->at(gid(2)), "Label 2");
  EXPECT_EQ(labels->at(gid(15)), "h15");  // an empty display name gives the handle
  EXPECT_FALSE(labels->contains(gid(1)));
  EXPECT_EQ(LogCapture::get().matching({"WARN", "some metaobject gids did not resolve", "missing=13"}).size(), 1u);
  EXPECT_EQ(LogCapture::get()
                .matching({"JIT metaobject lookup complete", "resolved=107", "requested=120", "chunks=3"})
                .size(),
            1u);
}

TEST(MetaobjectResolve, AFailedBatchDropsEveryLiveLabel) {
  LogCapture::get().clear();
  DownloadRun d;
  d.fake.on_sequence("metaobject",
                     {FakeReply::data({{"m0", {{"displayName", "A"}}}}), FakeReply::errors({"Throttled"})});
  const std::string body = products_referring_to(60);
  download::LabelMap labels{{gid(0), "cached"}};
  auto count = mr::complete_labels(d.serve(body), FakeAdmin::kShop, "tok", labels);
  EXPECT_EQ(count, 59u);
  EXPECT_EQ(labels, (download::LabelMap{{gid(0), "cached"}}));
  auto asked = d.label_requests();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(LogCapture::get()
                .matching({"WARN", "JIT metaobject resolve failed; proceeding with cache-only map",
                           "Shopify GraphQL error: Throttled"})
                .size(),
            1u);
  EXPECT_EQ(LogCapture::get().matching({"WARN", "unresolved_label_count=59"}).size(), 1u);
}

TEST(MetaobjectResolve, LabelsAskedDuringAScanThatBreaksAreDropped) {
  // The first batch is asked while the file is still being read; the transfer then breaks, so
  // the scan failed and none of the labels it got may be used.
  LogCapture::get().clear();
  DownloadRun d;
  const std::string body = products_referring_to(400);
  for (int i = 0; i < 400; ++i) d.live[gid(i)] = {{"displayName", "Label " + std::to_string(i)}};
  d.fake.on_path("GET", "/results/cut.jsonl", [body](const RecordedRequest&) {
    FakeReply reply = FakeReply::text(body, 200, "application/jsonl");
    reply.cut_off = true;
    return reply;
  });
  download::LabelMap labels{{gid(0), "cached"}};
  auto count =
      mr::complete_labels("https://storage.test/results/cut.jsonl?X-Goog-Signature=s", FakeAdmin::kShop, "tok", labels);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(labels, (download::LabelMap{{gid(0), "cached"}}));
  EXPECT_FALSE(d.label_requests().empty());
  EXPECT_EQ(LogCapture::get().matching({"WARN", "JIT scan failed", "scan: stream read error"}).size(), 1u);
  EXPECT_TRUE(LogCapture::get().matching({"JIT metaobject lookup complete"}).empty());
}

TEST(MetaobjectResolve, CompletionNeverFails) {
  LogCapture::get().clear();
  DownloadRun d;
  std::string url = d.serve(R"({"id":"gid://shopify/Product/1","v":"gid://shopify/Metaobject/1"})"
                            "\n");

  // Everything already cached: no request at all.
  download::LabelMap cached{{gid(1), "One"}};
  EXPECT_EQ(mr::complete_labels(url, FakeAdmin::kShop, "tok", cached), 0u);
  EXPECT_TRUE(d.label_requests().empty());
  EXPECT_EQ(LogCapture::get().matching({"JIT scan found no unresolved metaobject gids"}).size(), 1u);

  // No client can be made for an empty store address.
  download::LabelMap none;
  EXPECT_EQ(mr::complete_labels(url, "  ", "tok", none), 1u);
  EXPECT_EQ(LogCapture::get()
                .matching({"WARN", "could not build Shopify client for JIT resolve", "Store domain cannot be empty."})
                .size(),
            1u);

  // A line that is not UTF-8 ends the scan: nothing is resolved and nothing counts as unresolved.
  std::string bad =
      d.fake.serve_file("/results/bad.jsonl", std::string(R"({"v":"gid://shopify/Metaobject/2"})") + "\n\xFF\n");
  EXPECT_EQ(mr::complete_labels(bad, FakeAdmin::kShop, "tok", none), 0u);
  EXPECT_EQ(LogCapture::get().matching({"WARN", "JIT scan failed", "error=\"scan: non-utf8 line\""}).size(), 1u);

  auto unreachable = mr::scan_jsonl_for_metaobject_gids("https://storage.test/missing.jsonl", none);
  ASSERT_FALSE(unreachable.has_value());
  EXPECT_EQ(unreachable.error().display(), "scan: HTTP 404 Not Found fetching JSONL");
  auto not_sent = mr::scan_jsonl_for_metaobject_gids("nonsense", none);
  ASSERT_FALSE(not_sent.has_value());
  EXPECT_EQ(not_sent.error().outermost(), "scan: bulk URL fetch failed");
}

TEST(MetaobjectResolve, RawTextTellsWhichLinesNeedAParse) {
  struct Case {
    const char* line;
    std::optional<std::vector<std::string_view>> ids;  // none: only a parse can tell
  };
  const std::vector<Case> cases = {
      {R"({"id":"gid://shopify/MediaImage/1","alt":"x \"pro\" \\ \n y"})", std::vector<std::string_view>{}},
      {R"({"v":"\u00e9 \u003C \u0047 \uD83D\uDE00"})", std::vector<std::string_view>{}},  // escapes of no id's text
      {R"({"v":"gid://shopify/Metaobject/1","w":{"x":"gid://shopify/Metaobject/"}})",
       std::vector<std::string_view>{"gid://shopify/Metaobject/1", "gid://shopify/Metaobject/"}},
      {R"({"v":"[\"gid://shopify/Metaobject/1\",\"gid://shopify/Metaobject/2\"]"})",
       std::vector<std::string_view>{"gid://shopify/Metaobject/1", "gid://shopify/Metaobject/2"}},
      {R"({"a":"gid://shopify/MediaImage/1","b":"gid://shopify/Metaobject/2","c":"gid://shopify/Metaobjects",)"
       R"("d":"gid://shopify/Metaobject/3"})",
       std::vector<std::string_view>{"gid://shopify/Metaobject/2", "gid://shopify/Metaobject/3"}},
      // Escapes that can spell an id, or a piece of an escape one level down.
      {R"({"v":"gid:\/\/shopify\/Metaobject\/1"})", std::nullopt},
      {R"({"v":"\u0067id://shopify/Metaobject/1"})", std::nullopt},
      {R"({"v":"gid://shopify/\u004detaobject/1"})", std::nullopt},
      {R"({"v":"[\"\\u0067id://shopify/Metaobject/1\"]"})", std::nullopt},
      {R"({"v":"[\"\u005Cu0067id://shopify/Metaobject/1\"]"})", std::nullopt},
      {R"({"v":"[\"\\\u00750067id://shopify/Metaobject/1\"]"})", std::nullopt},
      {R"({"v":"[\"\\u00\u00367id://shopify/Metaobject/1\"]"})", std::nullopt},
      // The prefix where the raw text cannot tell the id it starts.
      {R"({"v":"x gid://shopify/Metaobject/1"})", std::nullopt},
      {R"({"v":"gid://shopify/Metaobject/1\"x"})", std::nullopt},
      {R"({"v":"[\u0022gid://shopify/Metaobject/1\u0022]"})", std::nullopt},
      {R"(["[\"[\\\"gid://shopify/Metaobject/6\\\"]\"]"])", std::nullopt},
      {R"({"v":"gid://shopify/Metaobject/1)", std::nullopt},
      {R"(gid://shopify/Metaobject/1)", std::nullopt},
  };
  std::vector<std::string_view> ids;
  for (mr::RawReadForm form : forms_to_check())
    for (const auto& c : cases) {
      mr::RawRead read = mr::read_raw_line(c.line, ids, form);
      EXPECT_EQ(read, c.ids ? mr::RawRead::IdsTold : mr::RawRead::NeedsParse) << c.line;
      if (read == mr::RawRead::IdsTold && c.ids) {
        EXPECT_EQ(ids, *c.ids) << c.line;
      }
    }
}

TEST(MetaobjectResolve, RawTextFindsTheIdAtAnyPlace) {
  std::vector<std::string_view> ids;
  for (mr::RawReadForm form : forms_to_check())
    for (std::size_t pad = 0; pad < 80; ++pad) {
      for (const char* tail : {"", R"(,"z":"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz")"}) {
        const std::string line = R"({")" + std::string(pad, 'g') + R"(":"gid://shopify/Metaobject/7")" + tail + "}";
        ASSERT_EQ(mr::read_raw_line(line, ids, form), mr::RawRead::IdsTold) << line;
        EXPECT_EQ(ids, std::vector<std::string_view>{"gid://shopify/Metaobject/7"}) << line;
      }
    }
}

// The reading that finds the ids checks the line's UTF-8 on the way: a fault anywhere fails the
// line, also after a place that already sent it to the parse, and a sequence read across the
// blocks the line is read in stays one sequence. Each piece goes to every place of a line.
TEST(MetaobjectResolve, RawReadingChecksUtf8AtEveryPlace) {
  struct Case {
    std::string piece;
    mr::RawRead read;
    std::vector<std::string> ids;
  };
  const std::string id = "gid://shopify/Metaobject/7";
  std::string run;  // forty two-byte sequences, longer than any block
  for (int i = 0; i < 40; ++i) run += "\xC3\xA9";
  const std::vector<Case> cases = {
      {"\xC3\xA9", mr::RawRead::IdsTold, {}},
      {"\xE2\x82\xAC x \xF0\x9F\x98\x80", mr::RawRead::IdsTold, {}},
      {run, mr::RawRead::IdsTold, {}},
      {run + "\xFF", mr::RawRead::NotUtf8, {}},
      {"\xC3(", mr::RawRead::NotUtf8, {}},
      {"\xED\xA0\x80", mr::RawRead::NotUtf8, {}},  // a surrogate
      {"\xC0\xAF", mr::RawRead::NotUtf8, {}},      // overlong
      {"\\/ \xC3\xA9", mr::RawRead::NeedsParse, {}},
      {"\\/ " + run + "x\x80", mr::RawRead::NotUtf8, {}},  // faulty after what sends the line to the parse
      {"\\u0067 \xE2\x82", mr::RawRead::NotUtf8, {}},
      {"\",\"v\":\"" + id + "\xC3\xA9", mr::RawRead::IdsTold, {id + "\xC3\xA9"}},
      {"\",\"v\":\"" + id + "\",\"w\":\"\xF4\x90\x80\x80", mr::RawRead::NotUtf8, {}},
  };
  std::vector<std::string_view> ids;
  for (mr::RawReadForm form : forms_to_check())
    for (const auto& c : cases)
      for (std::size_t pad = 0; pad < 80; ++pad)
        for (std::size_t after : {0u, 1u, 30u}) {
          const std::string line =
              R"({"k":")" + std::string(pad, 'a') + c.piece + R"(","z":")" + std::string(after, 'z') + R"("})";
          const mr::RawRead read = mr::read_raw_line(line, ids, form);
          ASSERT_EQ(read, c.read) << line;
          if (read == mr::RawRead::IdsTold) {
            ASSERT_EQ(std::vector<std::string>(ids.begin(), ids.end()), c.ids) << line;
          }
        }
}

// The scan fails at the first line that is not UTF-8, naming the fault by its place in the line
// as the file has it (white space before it included), whatever else the line holds.
TEST(MetaobjectResolve, ScanNamesTheFirstFaultOfALineThatIsNotUtf8) {
  struct Case {
    std::string body;
    const char* error;
  };
  const std::string good = R"({"v":"gid://shopify/Metaobject/1"})"
                           "\n";
  const std::vector<Case> cases = {
      {good + "  {\"v\":\"\xC3(\"}\n", "scan: non-utf8 line: invalid utf-8 sequence of 1 bytes from index 8"},
      // A fault after an escape that sends the line to the parse, and after a new id.
      {good + "{\"v\":\"gid:\\/\\/x\",\"w\":\"" + std::string(40, 'w') + "caf\xC3\xA9 \xE2\x82\"}\n" + good,
       "scan: non-utf8 line: invalid utf-8 sequence of 2 bytes from index 68"},
      {good + "{\"v\":\"gid://shopify/Metaobject/2\",\"w\":\"" + std::string(40, 'w') + "\xED\xA0\x80\"}\n",
       "scan: non-utf8 line: invalid utf-8 sequence of 1 bytes from index 79"},
      {good + "{\"v\":\"\xF0\x9F\x98", "scan: non-utf8 trailing line: incomplete utf-8 byte sequence from index 6"},
  };
  DownloadRun d;
  const download::LabelMap none;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string url = d.fake.serve_file(fmt::format("/results/not-utf8-{}.jsonl", i), cases[i].body);
    auto found = mr::scan_jsonl_for_metaobject_gids(url, none);
    ASSERT_FALSE(found.has_value()) << cases[i].body;
    EXPECT_EQ(found.error().display(), cases[i].error) << cases[i].body;
  }
}

// A line whose raw text shows only known ids is not parsed; each line here also holds a new id
// in a form only a parse can read, which the scan must still find.
TEST(MetaobjectResolve, ScanFindsIdsInEveryWrittenForm) {
  struct Case {
    std::string line;
    std::set<std::string> found;
  };
  const std::string known = R"({"k":"gid://shopify/Metaobject/1",)";
  const std::vector<Case> cases = {
      {known + R"("v":"gid:\/\/shopify\/Metaobject\/2"})", {gid(2)}},
      {known + R"("v":"\u0067id://shopify/Metaobject/3"})", {gid(3)}},
      {known + R"("v":"[\"\\u0067id://shopify/Metaobject/4\"]"})", {gid(4)}},
      {known + R"("v":"[\"\u005cu0067id://shopify/Metaobject/5\"]"})", {gid(5)}},
      {known + R"("v":"[\"\\\u00750067id://shopify/Metaobject/6\"]"})", {gid(6)}},
      {known + R"("v":"[\u0022gid://shopify/Metaobject/7\u0022]"})", {gid(7)}},
      {known + R"("v":"[\"gid://shopify/Metaobject/1\",\"gid://shopify/Metaobject/8\"]"})", {gid(8)}},
      {known + R"("v":"gid://shopify/Metaobject/1\u0030"})", {gid(10)}},
      {known + R"("v":"gid://shopify/Metaobject/1\"x"})", {gid(1) + "\"x"}},
      {known + R"("v":"[\"gid://shopify/Metaobject/1\"]"})", {}},
      {known + R"("v":"gid://shopify/Metaobject/9")", {}},  // a line that does not parse counts for nothing
      {R"({"id":"gid://shopify/MediaImage/1","alt":"gid:/\/shopify"})", {}},
  };
  DownloadRun d;
  const download::LabelMap labels{{gid(1), "One"}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string url = d.fake.serve_file(fmt::format("/results/form-{}.jsonl", i), cases[i].line + "\n");
    auto found = mr::scan_jsonl_for_metaobject_gids(url, labels);
    ASSERT_TRUE(found.has_value()) << cases[i].line;
    EXPECT_EQ(std::set<std::string>(found->begin(), found->end()), cases[i].found) << cases[i].line;
  }
}

// The scan tells ids it met from their length and last bytes once the prefix is checked: an id
// that shares both with one met is still new when it differs before them (no metaobject prefix,
// or too long for the prefix and those bytes to cover it).
TEST(MetaobjectResolve, AnIdMetIsToldApartFromOthersOfItsLengthAndEnding) {
  struct Case {
    std::string met, other;
  };
  const std::vector<Case> cases = {
      {gid(11000), "gid://shopifY/Metaobject/11000"},
      {"gid://shopify/Metaobject/1000000000000042", "gid://shopify/Metaobject/2000000000000042"},
      {"gid://shopify/Metaobject/10000000000000000042", "gid://shopify/Metaobject/20000000000000000042"},
      {"gid://shopify/Metaobject/100000000000000000000000000000042",
       "gid://shopify/Metaobject/200000000000000000000000000000042"},
  };
  for (const Case& c : cases) {
    mr::GidSet found;
    const download::LabelMap known{{gid(7), "Seven"}};
    mr::GidCollector collector(found, known);
    collector.text(c.met);
    for (int pass = 0; pass < 2; ++pass) {  // the second pass is answered from the table of ids met
      EXPECT_TRUE(collector.knows(c.met)) << c.met;
      EXPECT_TRUE(collector.knows(gid(7)));
      EXPECT_FALSE(collector.knows(c.other)) << c.other;
    }
    EXPECT_EQ(found, mr::GidSet{c.met});
  }
}

// Two batches are asked at once, but their answers are taken in the order the ids were found,
// even when later batches are answered first: rows made meanwhile count on the ids answered
// being the first ones found. A slow batch does not hold up the asking of later ones.
TEST(MetaobjectResolve, BatchesAskedTwoAtATimeAreTakenInTheOrderFound) {
  LogCapture::get().clear();
  DownloadRun d;
  const std::string body = products_referring_to(250);
  for (int i = 0; i < 250; ++i) d.live[gid(i)] = {{"displayName", "Label " + std::to_string(i)}};
  std::atomic<int> out = 0, most_out = 0, asked = 0, asked_before_the_first_answer = 0;
  std::atomic<bool> first_in = false;
  d.fake.on("metaobject", [&](const RecordedRequest& r) {
    const int now = ++out;
    ++asked;
    for (int seen = most_out; now > seen && !most_out.compare_exchange_weak(seen, now);) {
    }
    // The second batch is answered once the first is in, and the first once every other batch has
    // been asked (or, should the other asker wait for it, after a bound that fails the check below).
    const std::string first_id = r.variables.value("id0", "");
    if (first_id == gid(0)) {
      first_in = true;
      for (int i = 0; i < 1000 && asked < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      asked_before_the_first_answer = asked.load();
    } else if (first_id == gid(50)) {
      for (int i = 0; i < 500 && !first_in; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Json data = Json::object();
    for (auto it = r.variables.begin(); it != r.variables.end(); ++it)
      data["m" + it.key().substr(2)] = d.live.at(it.value().get<std::string>());
    --out;
    return FakeReply::data(data);
  });
  struct Follower : mr::ScanFollower {
    void start(mr::GidBatches&) override {}
    void line(std::string_view, bool, std::uint64_t, const mr::BodyPiece*) override {}
    void end() override {}
  } follower;
  std::vector<std::uint64_t> answered;  // ids answered, at each change
  follower.live.on_change([&] { answered.push_back(follower.live.ids_answered()); });

  download::LabelMap labels;
  {
    log::Span span("download_bulk_csv", {{"store_id", log::quoted("s")}});
    EXPECT_EQ(mr::complete_labels(d.serve(body), FakeAdmin::kShop, "tok", labels, nullptr, &follower), 0u);
  }
  EXPECT_EQ(labels.size(), 250u);
  // Both askers log their answers inside the download's span.
  EXPECT_EQ(LogCapture::get().count({"raw GraphQL response"}), 5u);
  EXPECT_EQ(LogCapture::get().count({"download_bulk_csv{store_id=\"s\"}", "raw GraphQL response"}), 5u);
  EXPECT_EQ(answered, (std::vector<std::uint64_t>{50, 100, 150, 200, 250}));
  download::LabelIndex all, after_first;
  follower.live.index_since(0, all);
  follower.live.index_since(50, after_first);
  for (int i = 0; i < 250; ++i) EXPECT_EQ(after_first.find(gid(i)).has_value(), i >= 50) << i;
  EXPECT_EQ(all.size(), 250u);
  EXPECT_EQ(most_out, 2);
  EXPECT_EQ(asked_before_the_first_answer, 5) << "the other asker goes on while the first batch is out";
  std::set<int> connections;
  for (const auto& r : d.label_requests()) connections.insert(r.remote_port);
  EXPECT_EQ(connections.size(), 2u) << "each of the two keeps one connection";
  EXPECT_EQ(LogCapture::get().matching({"JIT metaobject lookup complete", "requested=250", "chunks=5"}).size(), 1u);
}
