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
