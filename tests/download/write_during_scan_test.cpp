// The rows made behind the label scan, driven line by line the way the scan drives them, with the
// store's answers given on a thread of their own as the lookups give them.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <thread>

#include "csv/export_columns.hpp"
#include "download/csv_write.hpp"
#include "download/download_harness.hpp"
#include "wire/line_cutter.hpp"

using namespace velmorada;
using namespace velmorada::download;
using velmorada::testing::read_text;
using velmorada::testing::TempDir;

namespace {

std::string colour_id(int id) { return fmt::format("gid://shopify/Metaobject/{}", id); }

std::string colour_line(int i, int id) {
  return fmt::format(
      R"({{"id":"gid://shopify/Product/{}","handle":"p{}","mf_custom_color":{{"value":"{}","type":"metaobject_reference"}},"descriptionHtml":"{}"}})",
      i, i, colour_id(id), std::string(1000 + i % 7, 'x'));
}

// `products` product lines, line i referring to id_of(i).
std::string body_of(int products, const std::function<int(int)>& id_of) {
  std::string body;
  for (int i = 0; i < products; ++i) body += colour_line(i, id_of(i)) + "\n";
  return body;
}

const std::vector<std::string> kHeaders = {"handle", "metafields.custom.color"};

// The spec of a write of kHeaders' columns to `path` with `labels`.
CsvSpec spec_for(const std::filesystem::path& path, const LabelMap& labels) {
  return {path.string(), layout_of(csv::reconstruct_columns(kHeaders, false), kHeaders, false), kHeaders, labels};
}

// The CSV a write after the scan gives from `body`, every label known up front.
std::string written_with_all_labels(const std::string& body, const LabelMap& all, const TempDir& dir) {
  const CsvSpec spec = spec_for(dir.path() / "reference.csv", all);
  CsvWrite reference(spec);
  if (!reference.open()) return {};
  wire::LineCutter cutter;
  cutter.feed(body, [&](std::string_view line) { return reference.add(line, false); });
  if (!reference.close(StreamOutcome{}).has_value()) return {};
  return read_text(spec.dest_path);
}

// One write behind a scan, to `path` with the cache's `labels`, the way the download sets it up:
// its private copy (none when the system gives no file for it) and the batches of 50 the scan
// hands the lookups.
struct ScanWrite {
  ScanWrite(const std::filesystem::path& path, const LabelMap& labels)
      : spec(spec_for(path, labels)), copy(ResultCopy::create()), during(spec, copy.get()) {}
  const CsvSpec spec;
  std::unique_ptr<ResultCopy> copy;
  WriteDuringScan during;
  GidBatches batches{50};
};

// The store's answer to `batch`, with the labels of `store`, given to the rows.
void answer_from(const LabelMap& store, const std::vector<std::string>& batch, WriteDuringScan& during) {
  AnsweredLabels answer;
  for (const auto& id : batch) answer.emplace_back(id, store.at(id));
  during.live.answered(batch.size(), std::move(answer));
}

// The scan over `body`, as the download drives it: the body arrives in blocks, each before its
// lines, and each line after its new id is found (line i refers to id_of(i); ids from 100 on are
// the store's, the others the cache's). `before_line(i)` runs as line i is reached.
void scan(const std::string& body, ResultCopy& copy, WriteDuringScan& during, GidBatches& batches,
          const std::function<int(int)>& id_of, const std::function<void(int)>& before_line = {}) {
  during.start(batches);
  std::uint64_t found = 0;
  std::set<int> seen;
  wire::LineCutter cutter;
  int i = 0;
  for (std::size_t at = 0; at < body.size(); at += wire::Block::kBytes) {
    auto block = wire::Block::with_room();
    block.append(std::string_view(body).substr(at, wire::Block::kBytes));
    const BodyPiece piece = std::make_shared<const wire::Block>(std::move(block));
    copy.add(*piece);
    cutter.feed(*piece, [&](std::string_view line) {
      if (before_line) before_line(i);
      const int id = id_of(i);
      if (id >= 100 && seen.insert(id).second) {
        batches.add(colour_id(id));
        ++found;
      }
      during.line(line, false, found, &piece);
      ++i;
      return true;
    });
  }
}

}  // namespace

// The copy is read by a thread of its own while the store has ids to answer. Once every id found
// is answered, the rows take the scan's lines again, straight, and the copy is left (so it never
// holds the whole file): no line is lost or taken twice at that turn, and an id found after it
// still has its chunk wait for its label. Should that late lookup fail, the rows made do not
// stand, and with no whole copy the download fetches the file again.
TEST(WriteDuringScan, OnceEveryIdFoundIsAnsweredTheRowsTakeTheScansLinesAgain) {
  constexpr int kProducts = 3000, kLate = 2500;
  // The first 50 products refer to ids only the store knows (one whole batch), the one at kLate to
  // one more, the others to ids the cache labels.
  auto id_of = [](int i) { return i < 50 ? 100 + i : i == kLate ? 150 : i % 10; };
  const std::string body = body_of(kProducts, id_of);
  LabelMap cache, store;
  for (int id = 0; id < 10; ++id) cache[colour_id(id)] = fmt::format("Colour {}", id);
  for (int id = 100; id <= 150; ++id) store[colour_id(id)] = fmt::format("Colour {}", id);
  TempDir dir;
  LabelMap all = cache;
  all.insert(store.begin(), store.end());
  const std::string expected = written_with_all_labels(body, all, dir);
  ASSERT_NE(expected.find(",Colour 150,"), std::string::npos);

  for (const bool late_lookup_fails : {false, true}) {
    SCOPED_TRACE(late_lookup_fails ? "the late lookup fails" : "every lookup answered");
    ScanWrite w(dir.path() / "out.csv", cache);
    ASSERT_TRUE(w.copy);
    auto& [spec, copy, during, batches] = w;
    std::promise<void> first_answered;
    std::thread lookups([&] {
      for (int n = 0; std::optional<std::vector<std::string>> batch = batches.take(); ++n) {
        if (n > 0 && late_lookup_fails) {
          during.live.give_up();
          continue;
        }
        answer_from(store, *batch, during);
        if (n == 0) first_answered.set_value();
      }
    });

    scan(body, *copy, during, batches, id_of, [&](int i) {
      if (i == 50) first_answered.get_future().wait();  // every id found so far answered
    });
    batches.close();
    lookups.join();
    copy->finish();
    during.labels_hold = !late_lookup_fails;
    during.end();

    EXPECT_FALSE(copy->complete());  // the copy was left at product 50
    EXPECT_EQ(during.holds(), !late_lookup_fails);
    if (!late_lookup_fails) {
      auto rows = during.close();
      ASSERT_TRUE(rows.has_value()) << rows.error().display();
      EXPECT_EQ(*rows, static_cast<std::uint64_t>(kProducts));
      EXPECT_TRUE(read_text(spec.dest_path) == expected);
    }
  }
}

// Rows that wait for the store while the scan reads on are made from the copy: when the store
// answers only once the scan has read the whole file, every line comes to the rows from there,
// once and in order.
TEST(WriteDuringScan, RowsWaitingForTheStoreAreAllMadeFromTheCopy) {
  constexpr int kProducts = 3000;
  // Every product refers to one of 50 ids only the store knows.
  auto id_of = [](int i) { return 100 + i % 50; };
  const std::string body = body_of(kProducts, id_of);
  ASSERT_GT(body.size(), 8 * wire::Block::kBytes);
  LabelMap store;
  for (int id = 100; id < 150; ++id) store[colour_id(id)] = fmt::format("Colour {}", id);
  TempDir dir;
  const std::string expected = written_with_all_labels(body, store, dir);
  ASSERT_NE(expected.find(",Colour 149,"), std::string::npos);

  const LabelMap cache;
  ScanWrite w(dir.path() / "out.csv", cache);
  ASSERT_TRUE(w.copy);
  auto& [spec, copy, during, batches] = w;
  // The store answers once the scan has read the whole file, so every row is made from the copy.
  std::promise<void> scanned;
  std::thread lookups([&, scanned_all = scanned.get_future()]() mutable {
    scanned_all.wait();
    while (std::optional<std::vector<std::string>> batch = batches.take()) {
      answer_from(store, *batch, during);
    }
  });
  scan(body, *copy, during, batches, id_of);
  scanned.set_value();
  batches.close();
  lookups.join();
  copy->finish();
  during.labels_hold = true;
  during.end();

  EXPECT_TRUE(copy->complete());
  ASSERT_TRUE(during.holds());
  auto rows = during.close();
  ASSERT_TRUE(rows.has_value()) << rows.error().display();
  EXPECT_EQ(*rows, static_cast<std::uint64_t>(kProducts));
  EXPECT_TRUE(read_text(spec.dest_path) == expected);
}
