// Translation rows from cached result lines, their facets and the filter: the rules the dialog's
// counts and the written CSV share.
#include <gtest/gtest.h>

#include "commands/translations_bulk.hpp"
#include "translations/facet_lines.hpp"
#include "translations/translations_support.hpp"
#include "wire/block.hpp"
#include "wire/utf8.hpp"

namespace tb = velmorada::commands::translations_bulk;
using velmorada::Json;
using velmorada::testing::TmpdirScope;
using velmorada::testing::write_file;

namespace {

// A block of the body as the transfer hands one over: at most wire::Block::kBytes.
velmorada::wire::Block block_of(std::string_view bytes) {
  velmorada::wire::Block block = velmorada::wire::Block::with_room();
  EXPECT_LE(bytes.size(), block.room_left());
  block.append(bytes.substr(0, block.room_left()));
  return block;
}

std::vector<velmorada::translations::ParsedResource> fixture_resources() {
  auto r = velmorada::translations::read_resources_from_temp(std::filesystem::path(VELMORADA_SOURCE_DIR) /
                                                             "tests/fixtures/translations/result.jsonl");
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().display());
  return r ? *r : std::vector<velmorada::translations::ParsedResource>{};
}

struct RowText {
  std::string field, status, market, default_content, translated;
  bool operator==(const RowText&) const = default;
};

std::vector<RowText> rows_of(const std::vector<velmorada::translations::ParsedResource>& resources,
                             const std::optional<std::string>& market) {
  std::vector<RowText> out;
  for (const auto& r : resources)
    for (const auto& c : r.contents) {
      auto row = velmorada::translations::translation_row(r, c, market);
      out.push_back({std::string(row.field), std::string(row.status), std::string(row.market),
                     std::string(row.default_content), std::string(row.translated_content)});
    }
  return out;
}

}  // namespace

TEST(TranslationLines, EachLineGivesOneResourceOrNone) {
  struct Case {
    const char* line;
    bool gives;
  } cases[] = {
      {"", false},
      {"   \t ", false},
      {"not json", false},
      {"{\"resourceId\": 5}", false},
      {"{\"translatableContent\": []}", false},
      {"[1,2]", false},
      {"  {\"resourceId\":\"gid://shopify/Product/1\"}  ", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(velmorada::translations::parse_resource_line(c.line).has_value(), c.gives) << c.line;

  auto r = velmorada::translations::parse_resource_line(
      R"({"resourceId":"gid://shopify/Product/1","translatableContent":[{"key":"a","value":null},{"value":"x"},{"key":"b","value":7},{"key":"c","value":"C"}],)"
      R"("translations":[{"key":"a"},{"key":"a","value":"A","outdated":"yes","market":{"name":5}},{"key":"c","value":"Cc","outdated":true,"market":{"name":"France"}},7]})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->contents, (std::vector<velmorada::translations::ParsedContent>{
                             {"a", std::nullopt}, {"b", std::nullopt}, {"c", "C"}}));
  EXPECT_EQ(r->translations, (std::vector<velmorada::translations::ParsedTranslation>{{"a", "A", std::nullopt, false},
                                                                                      {"c", "Cc", "France", true}}));
}

// A reader of many lines reuses one resource: each line must read as it would alone, whatever the
// line before it left there (more elements, a market, an outdated flag, a value).
TEST(TranslationLines, AReusedResourceReadsEachLineAsAFreshOne) {
  const std::string lines[] = {
      R"({"resourceId":"gid://shopify/Product/1","translatableContent":[{"key":"a","value":"A long default text"},{"key":"b","value":"B"},{"key":"c","value":"C"}],)"
      R"("translations":[{"key":"a","value":"Aa","outdated":true,"market":{"name":"France"}},{"key":"b","value":"Bb"}]})",
      R"({"resourceId":"gid://shopify/Product/2","translatableContent":[{"key":"a","value":null}],"translations":[{"key":"a","value":"x","market":null}]})",
      R"({"resourceId":"gid://shopify/Product/3"})",
      "not json",
      R"({"resourceId":"gid://shopify/Product/4","translatableContent":[{"key":"z","value":"Z"},{"key":"y"}],"translations":[{"key":"z","value":"Zz","outdated":false}]})",
  };
  velmorada::translations::ParsedResource reused;
  for (const std::string& line : lines) {
    auto fresh = velmorada::translations::parse_resource_line(line);
    const bool read = velmorada::translations::read_resource_line(line, reused, true);
    ASSERT_EQ(read, fresh.has_value()) << line;
    if (read) {
      EXPECT_EQ(reused, *fresh) << line;
    }
  }
}

TEST(TranslationRows, StatusMarketAndContentFollowTheFirstTranslation) {
  auto resources = fixture_resources();
  ASSERT_EQ(resources.size(), 4u);  // the blank, non-JSON and id-less lines are skipped
  std::vector<RowText> expected = {
      {"title", "up_to_date", "(all markets)", "Red shirt", "Chemise rouge"},
      {"body_html", "missing", "(all markets)", "<p>Soft, \"warm\" cotton</p>", ""},
      {"handle", "n/a", "(all markets)", "", ""},
      {"meta_title", "outdated", "Canada", "Shirt", "Chemise"},
      {"title", "up_to_date", "France", "Blue, long\nsleeves", "Bleu"},
      {"body_html", "n/a", "(all markets)", "", ""},
      {"title", "missing", "(all markets)", "Été", ""},
  };
  EXPECT_EQ(rows_of(resources, std::nullopt), expected);

  // With the operation's market, rows without a market of their own take it; a translation's own wins.
  for (auto& e : expected)
    if (e.market == "(all markets)") e.market = "Germany";
  EXPECT_EQ(rows_of(resources, "Germany"), expected);
}

// The facets read a line for its rows' field, status and market only, leaving most of it
// unbuilt and its texts as written: they must be the rows of the resource the cache reader makes of
// the same line, whatever the escapes, the order of members, repeated and unknown members, and
// every line the full reader refuses (faults inside members no row is made from included).
TEST(TranslationRows, FacetsReadOfALineAreTheRowsOfItsResource) {
  const std::string deep = std::string(130, '[') + std::string(130, ']');
  const std::string lines[] = {
      // Escapes in keys (matched after unescaping), market names and default texts.
      R"({"resourceId":"gid://shopify/Product/1","translatableContent":[{"key":"ti\u0074le","value":"\n"},{"key":"body_html","value":"\"\""},{"key":"handle","value":""}],)"
      R"("translations":[{"key":"title","value":"T","market":{"id":"gid://shopify/Market/1","name":"Fran\u00e7e \"FR\""}},{"key":"body\u005fhtml","value":"\u00e9","outdated":true}]})",
      // Members in other orders, with ones no row is made from between them (holding members named
      // like the wanted ones, and escapes, numbers and literals).
      R"({"translations":[{"market":null,"outdated":false,"value":"v","key":"a","updatedAt":"2026-07-01T00:00:00Z"}],"extra":{"key":"zz","value":[{"name":"\u00e9\\"}],"n":-1.5e3,"t":true},)"
      R"("translatableContent":[{"type":"SINGLE_LINE_TEXT_FIELD","value":"A","digest":"ab\"cd","key":"a","locale":"en"},{"value":"B","key":"b"}],"resourceId":"gid://shopify/Product/2"})",
      // Repeated members: the last counts, as in a map.
      R"({"resourceId":"gid://shopify/Product/3","translatableContent":[{"key":"x"}],"translatableContent":[{"key":"a","key":"b","value":"1","value":null}],)"
      R"("translations":[{"key":"b","value":"x","market":{"name":"France"}}],"translations":[{"key":"b","value":5},{"key":"b","value":"y","outdated":true,"outdated":false,"market":{"name":"A","name":"B"}}]})",
      // The first translation by key; elements that are no objects or lack a text; odd types.
      R"({"resourceId":"gid://shopify/Product/4","translatableContent":[7,"a",null,{"key":5},{"key":"a","value":7},{"key":"b","value":"B"},{"key":"c","value":"C"}],)"
      R"("translations":[[],{"key":"b","value":"1","outdated":"yes","market":"France"},{"key":"b","value":"2","outdated":true},{"key":"c","value":"3","market":{"name":null}},{"key":"c"}]})",
      R"({"resourceId":"gid://shopify/Product/5","translatableContent":{"key":"a"},"translations":[{"key":"a","value":"x"}]})",
      R"(  {"resourceId":"gid://shopify/Product/6"}  )",
      // Lines that give no resource.
      R"({"resourceId":"gid://shopify/Product/7","resourceId":null,"translatableContent":[{"key":"a","value":"A"}]})",
      R"({"resourceId":"gid://shopify/Product/8","translatableContent":[{"key":"a","value":"A","digest":"\x"}]})",
      R"({"resourceId":"gid://shopify/Product/9","translatableContent":[{"key":"a","value":"A","digest":"\udc00"}]})",
      R"({"resourceId":"gid://shopify/Product/10","translatableContent":[{"key":"a","value":"A\u12"}]})",
      R"({"resourceId":"gid://shopify/Product/11","extra":1e999,"translatableContent":[{"key":"a","value":"A"}]})",
      R"({"resourceId":"gid://shopify/Product/12","extra":[1,],"translatableContent":[{"key":"a","value":"A"}]})",
      "{\"resourceId\":\"gid://shopify/Product/13\",\"extra\":" + deep + ",\"translatableContent\":[{\"key\":\"a\"}]}",
      "{\"resourceId\":\"gid://shopify/Product/14\",\"locale\":\"e\x01n\",\"translatableContent\":[{\"key\":\"a\"}]}",
      R"({"resourceId":"gid://shopify/Product/15"} {})",
      R"({"resourceId":"gid://shopify/Product/16")",
      "",
      "not json",
  };
  velmorada::translations::RowFacetReader reader;  // one reader for every line, as a worker has
  std::vector<velmorada::translations::RowFacet> rows;
  for (const std::optional<std::string>& market : {std::optional<std::string>(), std::optional<std::string>("Canada")})
    for (const std::string& line : lines) {
      SCOPED_TRACE(line.substr(0, 60));
      auto resource = velmorada::translations::parse_resource_line(line);
      ASSERT_EQ(reader.read(line, market, rows), resource.has_value());
      std::vector<velmorada::translations::RowFacet> expected;
      if (resource)
        for (const auto& content : resource->contents) {
          auto row = velmorada::translations::translation_row(*resource, content, market);
          expected.push_back({row.field, row.status, row.market});
        }
      EXPECT_EQ(rows, expected);
    }
  // The escaped keys matched and the escaped name came out as its text.
  ASSERT_TRUE(reader.read(lines[0], std::nullopt, rows));
  EXPECT_EQ(rows, (std::vector<velmorada::translations::RowFacet>{{"title", "up_to_date",
                                                                   "Fran\xC3\xA7"
                                                                   "e \"FR\""},
                                                                  {"body_html", "outdated", "(all markets)"},
                                                                  {"handle", "n/a", "(all markets)"}}));
}

TEST(TranslationRows, IdentificationIsTheShortIdWithNumbersMarked) {
  struct Case {
    const char* id;
    const char* cell;
  } cases[] = {
      {"gid://shopify/Product/1024", "'1024"},
      {"gid://shopify/Product/", ""},
      {"Product/77", "'77"},
      {"gid://shopify/Collection/abc-7", "abc-7"},
      {"gid://shopify/OnlineStoreTheme/12a", "12a"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(velmorada::translations::short_gid(c.id), c.cell) << c.id;
}

TEST(TranslationFacets, ListsAreSortedAndCombosAddUpToTheRows) {
  auto facets = velmorada::translations::derive_facets(fixture_resources(), std::nullopt);
  EXPECT_EQ(facets.fields, (std::vector<std::string>{"body_html", "handle", "meta_title", "title"}));
  EXPECT_EQ(facets.statuses, (std::vector<std::string>{"missing", "n/a", "outdated", "up_to_date"}));
  EXPECT_EQ(facets.markets, (std::vector<std::string>{"(all markets)", "Canada", "France"}));
  EXPECT_EQ(facets.row_count, 7u);
  EXPECT_EQ(facets.combos,
            (std::vector<velmorada::translations::FacetCombo>{
                {0, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}, {2, 2, 1, 1}, {3, 0, 0, 1}, {3, 3, 0, 1}, {3, 3, 2, 1}}));
  Json j = velmorada::wire::to_json(facets);
  EXPECT_EQ(j.dump().substr(0, 40), R"({"fields":["body_html","handle","meta_ti)");
  EXPECT_EQ(j["combos"][0].dump(), R"({"field":0,"status":0,"market":0,"n":1})");

  auto empty = velmorada::translations::derive_facets({}, "France");
  EXPECT_TRUE(empty.fields.empty() && empty.statuses.empty() && empty.markets.empty() && empty.combos.empty());
  EXPECT_EQ(empty.row_count, 0u);
}

TEST(TranslationFacets, MoreThan65535DistinctFieldsKeepExactPositions) {
  constexpr std::uint32_t kFields = 70000;
  velmorada::translations::ParsedResource r{"gid://shopify/OnlineStoreTheme/1", {}, {}};
  for (std::uint32_t i = 0; i < kFields; ++i) r.contents.push_back({"k" + std::to_string(100000 + i), "v"});
  auto facets = velmorada::translations::derive_facets({r, r}, std::nullopt);
  ASSERT_EQ(facets.fields.size(), kFields);
  ASSERT_EQ(facets.combos.size(), kFields);
  EXPECT_EQ(facets.combos.back().field, kFields - 1);
  EXPECT_EQ(facets.fields[facets.combos.back().field], "k169999");
  std::uint64_t sum = 0;
  for (const auto& c : facets.combos) sum += c.n;
  EXPECT_EQ(sum, facets.row_count);
  EXPECT_EQ(facets.row_count, 2u * kFields);
}

// Names that the counter's recent-name slots cannot tell apart by length, middle and last byte
// ("axz", "bxz"), and the empty text, each keep a position and a count of their own.
TEST(TranslationFacets, NamesThatShareASlotAreStillCountedApart) {
  velmorada::translations::FacetCounter counter;
  const char* rows[][3] = {{"axz", "missing", "France"}, {"bxz", "missing", "France"}, {"axz", "n/a", "Frbnce"},
                           {"", "missing", ""},          {"bxz", "n/a", "France"},     {"axz", "missing", "France"}};
  for (const auto& r : rows) counter.add_row(r[0], r[1], r[2]);
  const auto facets = counter.finish();
  EXPECT_EQ(facets.fields, (std::vector<std::string>{"", "axz", "bxz"}));
  EXPECT_EQ(facets.statuses, (std::vector<std::string>{"missing", "n/a"}));
  EXPECT_EQ(facets.markets, (std::vector<std::string>{"", "France", "Frbnce"}));
  EXPECT_EQ(facets.row_count, 6u);
  EXPECT_EQ(facets.combos, (std::vector<velmorada::translations::FacetCombo>{
                               {0, 0, 0, 1}, {1, 0, 1, 2}, {1, 1, 2, 1}, {2, 0, 1, 1}, {2, 1, 1, 1}}));
}

TEST(TranslationFilter, EmptyListsDoNotRestrictAndValuesMatchExactly) {
  auto read = [](const char* text) {
    return velmorada::wire::read<velmorada::translations::TranslationDownloadFilter>(Json::parse(text));
  };
  auto all = read(R"({"fields":[],"statuses":[],"markets":[],"other":1})");
  ASSERT_TRUE(all);
  EXPECT_TRUE(velmorada::translations::row_passes(*all, "title", "missing", "France"));
  auto f = read(R"x({"fields":["title"],"statuses":[],"markets":["(all markets)"]})x");
  ASSERT_TRUE(f);
  EXPECT_TRUE(velmorada::translations::row_passes(*f, "title", "n/a", "(all markets)"));
  EXPECT_FALSE(velmorada::translations::row_passes(*f, "Title", "n/a", "(all markets)"));
  EXPECT_FALSE(velmorada::translations::row_passes(*f, "title", "n/a", "France"));
  EXPECT_EQ(velmorada::translations::debug_form(*f),
            R"x(TranslationDownloadFilter { fields: ["title"], statuses: [], markets: ["(all markets)"] })x");

  EXPECT_EQ(read(R"({"fields":[],"statuses":[]})").error().text, "missing field `markets`");
  EXPECT_FALSE(read(R"({"fields":[1],"statuses":[],"markets":[]})"));
}

TEST(TranslationCacheReader, LinesMustBeUtf8AndLoseTheirCarriageReturn) {
  TmpdirScope tmp;
  auto path = tmp.path() / "lines.jsonl";
  write_file(path, "a\r\n\nb");
  auto reader = velmorada::translations::CacheLineReader::open(path);
  ASSERT_TRUE(reader);
  std::string line;
  std::vector<std::string> lines;
  while (*reader->next(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "b"}));

  write_file(path, "{\"resourceId\":\"gid://shopify/Product/1\"}\n{\"resourceId\":\"\xC3\x28\"}\n");
  auto bad = velmorada::translations::read_resources_from_temp(path);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "read temp line: stream did not contain valid UTF-8");

  auto missing = velmorada::translations::read_resources_from_temp(tmp.path() / "gone.jsonl");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(),
            "open temp " + (tmp.path() / "gone.jsonl").string() + ": No such file or directory (os error 2)");
}

TEST(TranslationCacheReader, Utf8CheckRefusesOverlongSurrogateAndTruncatedSequences) {
  struct Case {
    std::string bytes;
    bool ok;
  } cases[] = {
      {"plain ascii text, long enough for the fast path", true},
      {"\xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80", true},
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"abc\xE2\x80", false},       // cut short
      {"\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(velmorada::wire::is_utf8(c.bytes), c.ok) << c.bytes;
}

// Counted on worker threads in chunks and merged, the facets must be those of one count of the
// lines in order, however the body arrives in pieces (a piece may end inside a line, and the last
// line may lack its line feed): names first met in different chunks, in different orders, still
// get one position each, and a line the cache reader refuses fails the count with the reader's words.
TEST(TranslationFacets, CountedOnWorkersTheyEqualOneCountInOrder) {
  std::ifstream in(std::filesystem::path(VELMORADA_SOURCE_DIR) / "tests/fixtures/translations/result.jsonl");
  std::vector<std::string> fixture;
  for (std::string line; std::getline(in, line);) fixture.push_back(line);
  ASSERT_FALSE(fixture.empty());
  std::vector<std::string> lines;
  for (int rep = 0; lines.size() < 12000; ++rep)
    for (std::string line : fixture) {
      // Field names that come and go from chunk to chunk, met in a different order in each, and
      // written with an escape in every other repeat (the same names once unescaped); pieces of 7
      // bytes cut through escapes.
      for (std::size_t at = 0; (at = line.find("\"key\":\"", at)) != std::string::npos; at += 7)
        line.insert(at + 7, "f" + std::to_string((rep * 7 + at) % 61) + (rep % 2 ? "\\u005f" : "_"));
      if (rep % 2)
        for (std::size_t at = 0; (at = line.find("\"France\"", at)) != std::string::npos; at += 13)
          line.replace(at, 8, "\"Fr\\u0061nce\"");
      lines.push_back(rep % 3 ? line : line + "\r");
    }
  for (const std::optional<std::string>& market :
       {std::optional<std::string>(), std::optional<std::string>("France")}) {
    velmorada::translations::FacetCounter in_order;
    for (const std::string& line : lines)
      if (auto r = velmorada::translations::parse_resource_line(*velmorada::translations::cache_line(line)))
        in_order.add_resource(*r, market);
    const velmorada::translations::TranslationDownloadFacets expected = in_order.finish();
    ASSERT_GT(expected.fields.size(), 100u);
    std::string body;
    for (const std::string& line : lines) body += line + "\n";
    for (bool last_lf : {true, false}) {
      const std::string_view text(body.data(), body.size() - (last_lf ? 0 : 1));
      for (std::size_t piece : {std::size_t{7}, std::size_t{4096}, velmorada::wire::Block::kBytes})
        for (unsigned workers : {1u, 2u, 4u}) {
          SCOPED_TRACE(::testing::Message() << workers << " workers, pieces of " << piece << ", LF " << last_lf);
          velmorada::translations::LineFacets counted(market, workers);
          for (std::size_t at = 0; at < text.size(); at += piece) counted.add(block_of(text.substr(at, piece)));
          auto facets = counted.finish();
          ASSERT_TRUE(facets.has_value()) << facets.error().display();
          EXPECT_TRUE(*facets == expected);
        }
    }
  }
  for (std::size_t bad_at : {std::size_t{0}, lines.size() / 2, lines.size() - 1}) {
    velmorada::translations::LineFacets counted(std::nullopt, 3);
    for (std::size_t i = 0; i < lines.size(); ++i)
      counted.add(block_of((i == bad_at ? std::string("{\"resourceId\":\"\xFF\"}") : lines[i]) +
                           (i + 1 < lines.size() ? "\n" : "")));
    auto facets = counted.finish();
    ASSERT_FALSE(facets.has_value()) << bad_at;
    EXPECT_EQ(facets.error().display(), "read temp line: stream did not contain valid UTF-8");
  }
  // Left without finish(), as a failed download leaves it, with more chunks sent than may wait at
  // a time: the workers count what was sent and end, so its end returns.
  {
    velmorada::translations::LineFacets left(std::nullopt, 2);
    for (const std::string& line : lines) left.add(block_of(line + "\n"));
  }
}
