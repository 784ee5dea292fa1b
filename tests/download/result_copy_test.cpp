// The label scan's private copy of a result file: it must hold exactly the body, so the write
// that reads it meets the same lines a second transfer would hand out.
#include <gtest/gtest.h>

#include "download/download_harness.hpp"
#include "download/metaobject_resolve.hpp"
#include "download/result_copy.hpp"

using namespace velmorada;
using namespace velmorada::testing;

namespace {

struct Lines {
  std::vector<std::string> lines;
  std::optional<std::string> trailing;
  download::LineHandler handler() {
    return [this](std::string_view line, bool last) {
      if (last) trailing = std::string(line);
      else lines.emplace_back(line);
      return true;
    };
  }
  bool operator==(const Lines&) const = default;
};

std::string long_body() {
  // Lines that cross the stream's 1 MiB blocks, and a last line without LF.
  std::string body;
  for (int i = 0; body.size() < 2'600'000; ++i)
    body += fmt::format(R"({{"id":"gid://shopify/Product/{}","v":"{}"}})", i, std::string(i % 997, 'x')) + "\n";
  return body + R"({"id":"last"})";
}

}  // namespace

TEST(ResultCopy, HoldsExactlyTheBody) {
  const std::vector<std::string> bodies = {"", "\n", "a", "a\n", "a\r\n\n\nb\r\n", "\xFF\n{\"v\":1}", long_body()};
  DownloadRun d;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const std::string url = d.fake.serve_file(fmt::format("/results/copy-{}.jsonl", i), bodies[i]);
    Lines streamed;
    auto direct = download::stream_lines(
        url, [](long) { return true; }, streamed.handler());
    ASSERT_EQ(direct.kind, download::StreamOutcome::Kind::Done);

    auto copy = download::ResultCopy::create();
    ASSERT_TRUE(copy);
    (void)download::scan_jsonl_for_metaobject_gids(url, {}, copy.get());
    ASSERT_TRUE(copy->complete()) << i;
    Lines replayed;
    auto again = copy->replay([](long) { return true; }, replayed.handler());
    EXPECT_EQ(again.kind, download::StreamOutcome::Kind::Done);
    EXPECT_TRUE(replayed == streamed) << "body " << i;
  }
}

TEST(ResultCopy, ATransferThatBreaksLeavesNoCompleteCopy) {
  DownloadRun d;
  const std::string body = long_body();
  d.fake.on_path("GET", "/results/cut.jsonl", [body](const RecordedRequest&) {
    FakeReply reply = FakeReply::text(body, 200, "application/jsonl");
    reply.cut_off = true;
    return reply;
  });
  auto copy = download::ResultCopy::create();
  ASSERT_TRUE(copy);
  auto found = download::scan_jsonl_for_metaobject_gids("https://storage.test/results/cut.jsonl", {}, copy.get());
  EXPECT_FALSE(found.has_value());
  EXPECT_FALSE(copy->complete());
}

// A copy held back until a later line keeps exactly the body from that line on, whether the line
// lies inside one of the stream's pieces, crosses from one into the next, or is the last one
// without its LF; it is then no complete copy of the body.
TEST(ResultCopy, KeptFromALaterLineHoldsTheBodyFromThere) {
  const std::string body = long_body();
  std::vector<std::uint64_t> starts{0};
  for (std::size_t at = body.find('\n'); at != std::string::npos; at = body.find('\n', at + 1))
    starts.push_back(at + 1);
  // The line that holds the first byte of the second 1 MiB piece starts before it.
  std::size_t crossing = 0;
  while (starts[crossing + 1] <= (1u << 20)) ++crossing;
  ASSERT_LT(starts[crossing], 1u << 20);
  DownloadRun d;
  const std::string url = d.fake.serve_file("/results/kept.jsonl", body);
  for (std::size_t from_line : {std::size_t{0}, std::size_t{5}, crossing, crossing + 1, starts.size() - 1}) {
    SCOPED_TRACE(from_line);
    auto copy = download::ResultCopy::create();
    ASSERT_TRUE(copy);
    copy->hold_back();
    std::size_t line = 0;
    std::uint64_t at = 0;
    auto outcome = download::stream_lines(
        url, [](long) { return true; },
        [&](std::string_view raw, bool trailing) {
          if (line++ == from_line) copy->keep_from(at, raw, trailing);
          at += raw.size() + (trailing ? 0 : 1);
          return true;
        },
        [&](const download::BodyPiece& piece) { copy->add(*piece); });
    ASSERT_EQ(outcome.kind, download::StreamOutcome::Kind::Done);
    copy->finish();
    const std::uint64_t from = starts[from_line];
    EXPECT_EQ(copy->complete(), from == 0);
    EXPECT_TRUE(copy->complete_from(from));
    EXPECT_EQ(from == 0 || copy->complete_from(from - 1), from == 0);
    ASSERT_EQ(copy->bytes_in_file(), body.size());
    std::string kept(body.size() - from, '\0');
    ASSERT_EQ(copy->read_at(kept.data(), kept.size(), from), static_cast<long>(kept.size()));
    EXPECT_TRUE(kept == body.substr(from));
  }
}
