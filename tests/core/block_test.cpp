// The transfer's blocks and the pool their room comes from: a block holds what was appended, in
// order, up to exactly its room; blocks made at the same time never share room, also across
// regions; room given back is handed out again; and once no block holds any, the regions are gone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wire/block.hpp"

using velmorada::wire::Block;
using velmorada::wire::block_regions_mapped;

namespace {

constexpr std::size_t kRegion = std::size_t{2} << 20;

std::string text_of(std::size_t size, char salt) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(salt + i % 31);
  return text;
}

TEST(Block, HoldsWhatWasAppendedInOrderUpToItsRoom) {
  struct Case {
    const char* what;
    std::vector<std::size_t> pieces;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"an empty piece", {0}},
      {"one byte", {1}},
      {"filled at once", {Block::kBytes}},
      {"filled in pieces, the last one byte", {7, Block::kBytes - 8, 1}},
      {"one byte short of full", {Block::kBytes / 2, Block::kBytes / 2 - 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Block block = Block::with_room();
    std::string expected;
    for (std::size_t size : c.pieces) {
      const std::string piece = text_of(size, static_cast<char>('a' + expected.size() % 7));
      block.append(piece);
      expected += piece;
      EXPECT_EQ(block.room_left(), Block::kBytes - expected.size());
    }
    EXPECT_EQ(block.size(), expected.size());
    EXPECT_EQ(block.empty(), expected.empty());
    EXPECT_TRUE(std::string_view(block) == expected);
    block.clear();
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(block.room_left(), Block::kBytes);
  }
}

TEST(Block, BlocksMadeTogetherNeverShareRoomAndTheirRegionsGoOnceAllAreBack) {
  ASSERT_EQ(block_regions_mapped(), 0u);
  {
    // More than one region's worth, each block filled with bytes of its own.
    const std::size_t count = kRegion / Block::kBytes + 3;
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < count; ++i) {
      blocks.push_back(Block::with_room());
      blocks.back().append(text_of(Block::kBytes, static_cast<char>('A' + i)));
    }
    EXPECT_EQ(block_regions_mapped(), 2u);
    for (std::size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(std::string_view(blocks[i]) == text_of(Block::kBytes, static_cast<char>('A' + i)));
    }
    // The first block of a region starts it: a huge page needs its region aligned to its size.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.front().data()) % kRegion, 0u);
  }
  EXPECT_EQ(block_regions_mapped(), 0u);
}

TEST(Block, RoomGivenBackIsHandedOutAgain) {
  Block kept = Block::with_room();  // so the region stays while the other block comes and goes
  Block block = Block::with_room();
  const char* room = block.data();
  block.append("spent");
  block = Block();
  EXPECT_FALSE(block.has_room());
  EXPECT_EQ(block.room_left(), 0u);
  Block again = Block::with_room();
  EXPECT_EQ(again.data(), room);
  EXPECT_TRUE(again.empty());  // the bytes left in the room are not the new block's

  // A move hands the room over; the moved-from block has none and gives nothing back.
  again.append("moved");
  Block moved(std::move(again));
  EXPECT_FALSE(again.has_room());  // what a move leaves is part of what a block promises
  EXPECT_EQ(moved.data(), room);
  EXPECT_TRUE(std::string_view(moved) == "moved");
  // Assigned over, a block gives its own room back first: nothing is lost when all are gone.
  moved = std::move(kept);
  EXPECT_EQ(block_regions_mapped(), 1u);
  moved = Block();
  EXPECT_EQ(block_regions_mapped(), 0u);
}

}  // namespace
