// The one line cutter over streamed bodies: the same lines whatever the chunk sizes, the bytes
// after the last LF kept as the rest, and a stop asked by the caller honoured at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/line_cutter.hpp"

using velmorada::wire::LineCutter;

namespace {
struct Cut {
  std::vector<std::string> lines;
  std::string rest;
};
Cut cut(const std::string& body, std::size_t chunk) {
  LineCutter cutter;
  Cut out;
  for (std::size_t at = 0; at < body.size(); at += chunk)
    cutter.feed(std::string_view(body).substr(at, chunk), [&](std::string_view line) {
      out.lines.emplace_back(line);
      return true;
    });
  out.rest = std::string(cutter.rest());
  return out;
}
}  // namespace

TEST(LineCutter, SameLinesForEveryChunkSize) {
  struct Case {
    std::string body;
    std::vector<std::string> lines;
    std::string rest;
  };
  const std::vector<Case> cases = {
      {"", {}, ""},
      {"a\nbb\n", {"a", "bb"}, ""},
      {"a\n\nc", {"a", ""}, "c"},          // a blank line is a line; no LF at the end leaves a rest
      {"x\r\ny\r\n", {"x\r", "y\r"}, ""},  // CR is the reader's business
      {"\n\n", {"", ""}, ""},
      {std::string(70000, 'q') + "\nz", {std::string(70000, 'q')}, "z"},  // longer than the buffer
  };
  for (const auto& c : cases)
    for (std::size_t chunk : {1, 2, 3, 7, 64, 100000}) {
      Cut got = cut(c.body, chunk);
      EXPECT_EQ(got.lines, c.lines) << "chunk " << chunk;
      EXPECT_EQ(got.rest, c.rest) << "chunk " << chunk;
    }
}

TEST(LineCutter, StopsAtTheLineTheCallerRefuses) {
  for (std::size_t chunk : {1, 4, 100}) {
    LineCutter cutter;
    std::string body = "one\ntwo\nthree\n";
    std::vector<std::string> seen;
    bool going = true;
    for (std::size_t at = 0; going && at < body.size(); at += chunk)
      going = cutter.feed(std::string_view(body).substr(at, chunk), [&](std::string_view line) {
        seen.emplace_back(line);
        return line != "two";
      });
    EXPECT_FALSE(going) << chunk;
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"})) << chunk;
  }
}
