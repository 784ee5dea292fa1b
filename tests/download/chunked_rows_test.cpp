// The write pass shares a result file's records out among worker threads in chunks. However the
// lines are cut into chunks and however many workers there are, the file must be the one the
// lines give read one after another, and a failure must name the same line.
#include <gtest/gtest.h>
#include <sched.h>

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "csv/export_columns.hpp"
#include "csv/export_layout.hpp"
#include "download/chunked_rows.hpp"
#include "download/download_harness.hpp"
#include "download/ids_by_line.hpp"
#include "wire/line_cutter.hpp"

using namespace velmorada;
using namespace velmorada::download;
using velmorada::testing::read_text;
using velmorada::testing::TempDir;

namespace {

struct Written {
  std::string csv;
  std::string error;
  std::uint64_t rows = 0;
  bool operator==(const Written&) const = default;
};

// The plans every body goes through: one chunk on one worker is the reference.
const ChunkPlan kPlans[] = {{std::size_t{1} << 30, 1}, {1, 3}, {200, 2}, {4096, 6}};

struct Layout {
  RowLayout rows;
  std::size_t fields = 0;
};

Layout product_layout(const std::vector<std::string>& data_headers, bool include_variants) {
  Layout l;
  l.rows.product_columns = product_columns(csv::reconstruct_columns(data_headers, include_variants));
  l.fields = csv::build_header({}, true).size() + l.rows.product_columns.size();
  return l;
}

// How the body reaches the rows: copied line by line (0), or in pieces of that many bytes whose
// lines the chunks may keep by holding the piece, as a transfer's lines come.
const std::size_t kPieceSizes[] = {0, 1, 97, 4096};

// `before_line`, when given, runs before each line is handed over.
Written write_all(std::string_view body, const Layout& layout, const LabelMap& labels, const ChunkPlan& plan,
                  LabelGate gate = {}, const std::function<void()>& before_line = {}, std::size_t piece_bytes = 0) {
  TempDir dir;
  auto writer = csv::Writer::create(dir.path() / "out.csv");
  EXPECT_TRUE(writer.has_value());
  Written out;
  {
    ChunkedRows rows(layout.rows, labels, true, layout.fields, *writer, plan, gate);
    wire::LineCutter cutter;
    bool go_on = true;
    // Without pieces to hold, the body comes in blocks as a transfer's would, but none is handed over.
    const std::size_t step = piece_bytes ? piece_bytes : wire::Block::kBytes;
    for (std::size_t at = 0; go_on && at < body.size(); at += step) {
      auto bytes = std::make_shared<wire::Block>(wire::Block::with_room());
      bytes->append(body.substr(at, step));
      const BodyPiece piece = bytes;
      go_on = cutter.feed(*piece, [&](std::string_view line) {
        if (before_line) before_line();
        return rows.add_line(line, false, piece_bytes ? &piece : nullptr);
      });
      // A piece nobody else holds now is overwritten: a chunk that kept its lines without holding
      // it would write these bytes.
      if (bytes.use_count() == 2) std::fill_n(bytes->data(), bytes->size(), '#');
    }
    if (go_on && !cutter.rest().empty()) rows.add_line(cutter.rest(), true);
    auto made = rows.finish();
    if (made) out.rows = *made;
    else out.error = made.error().display();
  }
  EXPECT_TRUE(writer->close().has_value());
  out.csv = read_text(dir.path() / "out.csv");
  return out;
}

void expect_same_for_every_plan(std::string_view body, const Layout& layout, const LabelMap& labels = {}) {
  const Written reference = write_all(body, layout, labels, kPlans[0]);
  for (const ChunkPlan& plan : kPlans)
    for (std::size_t piece_bytes : kPieceSizes) {
      SCOPED_TRACE(
          fmt::format("chunk {} bytes, {} workers, pieces of {} bytes", plan.chunk_bytes, plan.workers, piece_bytes));
      EXPECT_EQ(write_all(body, layout, labels, plan, {}, {}, piece_bytes), reference);
    }
}

// Products with variant and media child lines, blank lines between, a child before any product.
std::string products_body(int products) {
  std::string body = R"({"id":"gid://shopify/ProductVariant/1","__parentId":"gid://shopify/Product/0"})"
                     "\n\n";
  for (int p = 1; p <= products; ++p) {
    body += fmt::format(R"({{"id":"gid://shopify/Product/{0}","handle":"shirt-{0}","title":"Shirt, \"{0}\""}})", p);
    body += p % 7 == 0 ? "\r\n\n" : "\n";
    for (int v = 0; v < p % 4; ++v)
      body += fmt::format(
          R"({{"id":"gid://shopify/ProductVariant/{0}{1}","sku":"S-{0}-{1}","price":"{1}.50","__parentId":"gid://shopify/Product/{0}"}})"
          "\n",
          p, v);
  }
  return body;
}

Layout shirts() { return product_layout({"handle", "title", "variants.sku", "variants.price"}, true); }

// Products 1..n, product p with metaobject id p in its colour metafield, and each id's label.
std::pair<std::string, LabelMap> colour_products(int n) {
  std::string body;
  LabelMap all;
  for (int p = 1; p <= n; ++p) {
    std::string gid = fmt::format("gid://shopify/Metaobject/{}", p);
    body += fmt::format(R"({{"id":"gid://shopify/Product/{}","handle":"h{}","mf_custom_color":{{"value":"{}"}}}})", p,
                        p, gid) +
            "\n";
    all[gid] = fmt::format("Colour {}", p);
  }
  return {std::move(body), std::move(all)};
}

}  // namespace

TEST(ChunkedRows, EveryFixtureGivesTheSameFileWhateverTheChunks) {
  struct Case {
    const char* name;
    bool include_variants;
    bool collection;
  };
  const Case cases[] = {
      {"product_many_variants", true, false},   {"product_variant_rows", true, false},
      {"product_default_variant", true, false}, {"product_one_variant_options", true, false},
      {"product_no_variants", false, false},    {"product_media_children", true, false},
      {"reassembly_bad_input", true, false},    {"product_labels", true, false},
      {"collection_custom", false, true},       {"collection_smart", false, true},
  };
  const LabelMap labels = {{"gid://shopify/Metaobject/2", "Blue"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> headers =
        velmorada::testing::data_columns_of(read_text(velmorada::testing::fixture(std::string(c.name) + ".csv")));
    Layout layout = product_layout(headers, c.include_variants);
    if (c.collection) {
      layout.rows = RowLayout{true, {}, collection_columns(headers)};
      layout.fields = csv::build_header(headers, true).size();
    }
    expect_same_for_every_plan(read_text(velmorada::testing::fixture(std::string(c.name) + ".jsonl")), layout, labels);
  }
}

// A variant row takes the shared cells next to each other as one field of CSV text, which counts
// at most 255 cells: with more columns than that between its own cells, the row still has every
// field, in its place.
TEST(ChunkedRows, VariantRowsKeepEveryFieldOfAFarRunOfSharedCells) {
  std::vector<std::string> headers = {"handle"};
  for (int i = 0; i < 600; ++i) headers.push_back(fmt::format("metafields.custom.m{}", i));
  headers.push_back("sku");
  const Layout layout = product_layout(headers, true);
  const std::string body =
      R"({"id":"gid://shopify/Product/1","handle":"shirt","mf_custom_m0":{"value":"a","type":"single_line_text_field"}})"
      "\n"
      R"({"id":"gid://shopify/ProductVariant/11","sku":"S-1","__parentId":"gid://shopify/Product/1"})"
      "\n"
      R"({"id":"gid://shopify/ProductVariant/12","sku":"S-2","__parentId":"gid://shopify/Product/1"})"
      "\n";
  const Written w = write_all(body, layout, {}, kPlans[0]);
  ASSERT_EQ(w.error, "");
  EXPECT_EQ(w.rows, 3u);
  const std::string empties(601, ',');
  EXPECT_NE(w.csv.find("\nshirt" + empties + "S-1,PRODUCT_VARIANT,1,gid://shopify/ProductVariant/11,v2:"),
            std::string::npos)
      << w.csv.substr(w.csv.size() - 200);
  EXPECT_NE(w.csv.find("\nshirt" + empties + "S-2,PRODUCT_VARIANT,2,"), std::string::npos);
}

TEST(ChunkedRows, ManyRecordsWithBlankLinesAnOrphanAndATrailingLine) {
  std::string body = products_body(300) + R"({"id":"gid://shopify/Product/999","handle":"last"})";
  const Written reference = write_all(body, shirts(), {}, kPlans[0]);
  EXPECT_EQ(reference.error, "");
  EXPECT_EQ(reference.rows, 301u + 75 * 2 + 75 * 3);  // every product, and variant rows where 2 or more
  expect_same_for_every_plan(body, shirts());
}

// A chunk whose rows' hash texts outgrow what is digested at once digests them in several goes:
// every row keeps its own hash, as rows cut into small chunks get theirs.
TEST(ChunkedRows, AChunkLargerThanOneDigestingKeepsEveryRowsHash) {
  const std::string body = products_body(5000);
  ASSERT_GT(body.size(), std::size_t{1} << 20);
  const Written whole = write_all(body, shirts(), {}, kPlans[0]);
  EXPECT_EQ(whole.error, "");
  for (const ChunkPlan& plan : {ChunkPlan{200, 2}, ChunkPlan{4096, 6}}) {
    SCOPED_TRACE(fmt::format("chunk {} bytes, {} workers", plan.chunk_bytes, plan.workers));
    EXPECT_TRUE(write_all(body, shirts(), {}, plan) == whole);
  }
}

TEST(ChunkedRows, AFailureNamesTheSameLineWhateverTheChunks) {
  struct Case {
    const char* what;
    std::string body;
    const char* error;
  };
  auto with_line = [](int number, std::string_view line) {
    std::string body = products_body(200);
    std::size_t at = 0;
    for (int n = 1; n < number; ++n) at = body.find('\n', at) + 1;
    return body.substr(0, at) + std::string(line) + "\n" + body.substr(at);
  };
  const Case cases[] = {
      {"unreadable", with_line(150, "{\"id\": oops}"), "unreadable line 150"},
      {"not utf-8", with_line(321, "{\"title\":\"\xC3\x28\"}"), "non-utf8 line 321"},
      {"unreadable last", products_body(50) + "{\"id\"", "unreadable last line"},
      {"two failures: the first wins", with_line(40, "{nope") + "\xFF\n", "unreadable line 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Written reference = write_all(c.body, shirts(), {}, kPlans[0]);
    EXPECT_TRUE(reference.error.starts_with(c.error)) << reference.error;
    for (const ChunkPlan& plan : kPlans)
      for (std::size_t piece_bytes : kPieceSizes)
        EXPECT_EQ(write_all(c.body, shirts(), {}, plan, {}, {}, piece_bytes).error, reference.error);
  }
}

// Labels the store answers while the rows are made reach every worker, whichever chunk it takes.
TEST(ChunkedRows, LabelsAnsweredDuringTheWriteReachEveryChunk) {
  const auto [body, all] = colour_products(400);
  const Layout layout = product_layout({"handle", "metafields.custom.color"}, false);
  const Written reference = write_all(body, layout, all, kPlans[0]);
  ASSERT_NE(reference.csv.find(",Colour 400,"), std::string::npos) << reference.csv.substr(0, 200);
  for (const ChunkPlan& plan : kPlans) {
    SCOPED_TRACE(fmt::format("chunk {} bytes, {} workers", plan.chunk_bytes, plan.workers));
    // Line p holds id p. As each chunk is handed over the store answers the ids of the lines up
    // to the chunk's end and no more, so every chunk must be made with exactly those.
    LiveLabels live;
    std::uint64_t fed = 0;
    LabelGate gate{&live, [&](std::uint64_t lines) {
                     EXPECT_LE(lines, fed) << "a chunk asked for lines not read yet";
                     std::vector<std::pair<std::string, std::string>> batch;
                     for (std::uint64_t i = live.ids_answered(); i < lines; ++i) {
                       std::string gid = fmt::format("gid://shopify/Metaobject/{}", i + 1);
                       batch.emplace_back(gid, all.at(gid));
                     }
                     const std::size_t ids = batch.size();
                     live.answered(ids, std::move(batch));
                     return lines;
                   }};
    EXPECT_EQ(write_all(body, layout, {}, plan, gate, [&] { ++fed; }), reference);
  }
}

// The store answers on a thread of its own, one id per answer, so the answer that completes a
// chunk's ids mostly comes after the chunk was handed over (and, for the last chunk, while the
// reading waits for the rows): that answer must start it, and the ones before must not.
TEST(ChunkedRows, AChunkStartsOnTheAnswerThatCompletesItsIds) {
  const auto [body, all] = colour_products(300);
  const Layout layout = product_layout({"handle", "metafields.custom.color"}, false);
  const Written reference = write_all(body, layout, all, kPlans[0]);
  for (const ChunkPlan& plan : kPlans) {
    SCOPED_TRACE(fmt::format("chunk {} bytes, {} workers", plan.chunk_bytes, plan.workers));
    LiveLabels live;
    std::mutex mutex;
    std::condition_variable asked_more;
    std::uint64_t asked = 0;  // line p holds id p
    bool over = false;
    std::thread store([&] {
      std::unique_lock lock(mutex);
      for (std::uint64_t answered = 0;;) {
        asked_more.wait(lock, [&] { return over || asked > answered; });
        if (asked == answered) return;
        const std::uint64_t to = asked;
        lock.unlock();
        for (; answered < to; ++answered) {
          std::string gid = fmt::format("gid://shopify/Metaobject/{}", answered + 1);
          live.answered(1, {{gid, all.at(gid)}});
        }
        lock.lock();
      }
    });
    LabelGate gate{&live, [&](std::uint64_t lines) {
                     std::lock_guard lock(mutex);
                     asked = lines;
                     asked_more.notify_one();
                     return lines;
                   }};
    EXPECT_EQ(write_all(body, layout, {}, plan, gate), reference);
    {
      std::lock_guard lock(mutex);
      over = true;
      asked_more.notify_one();
    }
    store.join();
  }
}

// A chunk waits only for the ids of the lines up to its end: the count the scan had found by
// then, whatever it has found since.
TEST(IdsByLine, AnswersTheIdsFoundByTheEndOfALine) {
  IdsByLine by_line;
  // Ids found so far after each of lines 1 to 8: line 1 finds none, line 2 finds 3, and so on.
  for (std::uint64_t ids : {0, 3, 3, 3, 7, 8, 8, 20}) by_line.note(ids);
  struct Case {
    std::uint64_t lines;
    std::uint64_t ids;
  };
  // Asked with line numbers that only grow, as the reading side asks; asking twice changes nothing.
  for (const Case& c : std::initializer_list<Case>{
           {0, 0}, {1, 0}, {2, 3}, {4, 3}, {4, 3}, {5, 7}, {7, 8}, {8, 20}, {9, 20}, {100, 20}}) {
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(by_line.ids_in_first(c.lines), c.ids);
  }
  // Lines the scan notes later count too, after what was let go.
  by_line.note(21);
  EXPECT_EQ(by_line.ids_in_first(8), 20u);
  EXPECT_EQ(by_line.ids_in_first(9), 21u);
}

// The workers follow the cores the process may use (as `taskset` or a container's CPU set
// narrows them), not the cores the machine has.
TEST(ChunkPlan, WorkersFollowTheCoresTheProcessMayUse) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(wire::usable_cores(), static_cast<unsigned>(CPU_COUNT(&all)));
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  for (int allowed : {1, 2}) {
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    int taken = 0;
    for (int cpu = first; cpu < CPU_SETSIZE && taken < allowed; ++cpu)
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &narrowed);
        ++taken;
      }
    if (taken < allowed) continue;  // a machine with one core has nothing narrower to show
    ASSERT_EQ(::sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
    EXPECT_EQ(wire::usable_cores(), static_cast<unsigned>(allowed));
    EXPECT_EQ(ChunkPlan{}.workers, static_cast<unsigned>(allowed));
    ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  }
  struct Case {
    unsigned cores, workers;
  };
  for (const Case& c : std::initializer_list<Case>{{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {8, 6}, {64, 6}})
    EXPECT_EQ(wire::workers_for(c.cores), c.workers) << c.cores;
}
