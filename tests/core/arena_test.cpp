// The arena hands out room in blocks, bumped inline while the current block has it: every request
// must come out aligned and apart from every other, a request for nothing included, whatever block
// it falls in; a rollback and a reset must give back exactly the room after the mark, and a moved
// arena must leave nothing shared behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "wire/arena.hpp"

using velmorada::wire::Arena;

namespace {

struct Piece {
  char* at;
  std::size_t bytes;
  char mark;
};

// Takes `bytes` aligned to `align` and fills it with `mark`, for a check that no later piece
// overlaps it.
Piece take(Arena& arena, std::size_t bytes, std::size_t align, char mark) {
  auto* at = static_cast<char*>(arena.allocate(bytes, align));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % align, 0u) << bytes << " bytes aligned to " << align;
  std::memset(at, mark, bytes);
  return {at, bytes, mark};
}

void expect_intact(const std::vector<Piece>& pieces) {
  for (const Piece& p : pieces)
    for (std::size_t i = 0; i < p.bytes; ++i) ASSERT_EQ(p.at[i], p.mark) << "a later piece overlaps one of " << p.bytes;
}

}  // namespace

TEST(Arena, PiecesOfEverySizeAndAlignmentComeOutAlignedAndApart) {
  // A small block, so that pieces meet its end at every offset, and some are larger than a block.
  for (std::size_t block : {1, 24, 100, 4096}) {
    SCOPED_TRACE(block);
    Arena arena(block);
    std::vector<Piece> pieces;
    std::vector<char*> empties;
    for (std::size_t round = 0; round < 3; ++round)
      for (std::size_t bytes = 0; bytes <= 130; bytes += 1 + bytes / 8)
        for (std::size_t align : {1, 2, 4, 8, 16}) {
          Piece p = take(arena, bytes, align, static_cast<char>('a' + pieces.size() % 26));
          if (bytes == 0) empties.push_back(p.at);
          pieces.push_back(p);
        }
    expect_intact(pieces);
    // A request for nothing still gets a byte of its own: no two such pieces share a place.
    std::sort(empties.begin(), empties.end());
    EXPECT_EQ(std::adjacent_find(empties.begin(), empties.end()), empties.end());
  }
}

TEST(Arena, RequestsForNothingTakeAByteOfTheCurrentBlock) {
  Arena arena(4096);
  for (int i = 0; i < 400; ++i) arena.allocate(0, i % 2 ? 1 : 8);  // at most 8 bytes each
  EXPECT_EQ(arena.reserved_bytes(), 4096u) << "they took blocks of their own";
}

TEST(Arena, RollbackAndResetGiveBackTheRoomAfterTheMark) {
  Arena arena(256);
  std::vector<Piece> kept;
  for (int i = 0; i < 5; ++i) kept.push_back(take(arena, 40, 8, 'k'));
  const Arena::Mark mark = arena.mark();
  char* first_after = static_cast<char*>(arena.allocate(24, 8));
  for (int i = 0; i < 30; ++i) take(arena, 50, 8, 'x');  // over several blocks
  const std::size_t reserved = arena.reserved_bytes();
  arena.rollback(mark);
  EXPECT_EQ(arena.allocate(24, 8), first_after);
  // The blocks the rollback left are used again before any new one.
  for (int i = 0; i < 30; ++i) take(arena, 50, 8, 'y');
  EXPECT_EQ(arena.reserved_bytes(), reserved);
  expect_intact(kept);

  // A piece larger than a block gets one of its own, and the blocks after it are still used.
  take(arena, 1000, 8, 'z');
  EXPECT_GE(arena.reserved_bytes(), reserved + 1000);

  char* first = kept.front().at;
  arena.reset();
  EXPECT_EQ(arena.allocate(40, 8), first);
}

TEST(Arena, AMovedArenaSharesNoRoomWithItsSuccessor) {
  Arena from(128);
  std::vector<Piece> pieces{take(from, 40, 8, 'a')};
  Arena to(std::move(from));
  pieces.push_back(take(to, 40, 8, 'b'));
  pieces.push_back(take(from, 40, 8, 'c'));  // left empty, and usable
  Arena assigned;
  assigned = std::move(to);
  pieces.push_back(take(assigned, 40, 8, 'd'));
  pieces.push_back(take(to, 40, 8, 'e'));
  expect_intact(pieces);
  EXPECT_EQ(pieces[1].at, pieces[0].at + 40) << "the successor goes on where the moved arena stopped";
  EXPECT_EQ(pieces[3].at, pieces[1].at + 40);
}
