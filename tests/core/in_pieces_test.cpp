// Work cut into consecutive pieces done side by side: every item in exactly one piece, the results
// in item order, and a failing piece failing the call only once every piece has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

#include "wire/in_pieces.hpp"

namespace {

using namespace velmorada;

TEST(InPieces, CutsConsecutiveRangesAndReturnsThemInOrder) {
  struct Cut {
    std::size_t count, pieces, expect_pieces;
  };
  for (const Cut& c : std::vector<Cut>{{0, 4, 1}, {1, 4, 1}, {3, 8, 3}, {10, 1, 1}, {10, 3, 3}, {1000, 7, 7}}) {
    std::atomic<std::size_t> calls = 0;
    auto ranges = wire::in_pieces(c.count, c.pieces, [&](std::size_t first, std::size_t last) {
      ++calls;
      return std::pair(first, last);
    });
    ASSERT_EQ(ranges.size(), c.expect_pieces) << c.count << " in " << c.pieces;
    EXPECT_EQ(calls.load(), c.expect_pieces);
    std::size_t next = 0;
    for (auto [first, last] : ranges) {
      EXPECT_EQ(first, next) << c.count << " in " << c.pieces;
      EXPECT_LE(last - first, c.count / c.expect_pieces + 1) << "as even as they cut";
      next = last;
    }
    EXPECT_EQ(next, c.count);
  }
}

TEST(InPieces, AFailingPieceFailsTheCallAfterEveryPieceEnded) {
  std::atomic<int> ended = 0;
  auto run = [&] {
    return wire::in_pieces(40, 4, [&](std::size_t first, std::size_t) {
      ++ended;
      if (first == 20) throw std::runtime_error("piece 3");
      return first;
    });
  };
  EXPECT_THROW(run(), std::runtime_error);
  EXPECT_EQ(ended.load(), 4);
}

}  // namespace
