// The queue between the thread that receives a body and the one that reads it: every byte comes
// out once and in order however the chunks are cut, with the receiving held up while the queue is
// full and let go again as the reading takes blocks, and a stop lets a receiving that waits for
// room go.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "wire/chunk_queue.hpp"

using velmorada::wire::Block;
using velmorada::wire::ChunkQueue;

namespace {

// More than the queue holds, so the receiving waits for room more than once.
std::string body_of(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 23 + i / 7919 % 3);
  return body;
}

}  // namespace

TEST(ChunkQueue, EveryByteComesOutOnceInOrderHoweverTheChunksAreCut) {
  const std::string body = body_of((ChunkQueue::kWaiting * 3 + 1) * ChunkQueue::kBlock + 12345);
  for (std::size_t chunk :
       {std::size_t{7}, std::size_t{4096}, ChunkQueue::kBlock - 1, ChunkQueue::kBlock, 3 * ChunkQueue::kBlock + 5}) {
    SCOPED_TRACE(chunk);
    ChunkQueue queue;
    bool all_put = true;
    std::thread receiving([&] {
      for (std::size_t at = 0; at < body.size(); at += chunk)
        all_put = queue.put(std::string_view(body).substr(at, chunk)) && all_put;
      queue.close();
    });
    std::string read;
    while (std::optional<Block> block = queue.take()) {
      EXPECT_LE(block->size(), ChunkQueue::kBlock);
      read += std::string_view(*block);
      queue.recycle(std::move(*block));
    }
    receiving.join();
    EXPECT_TRUE(all_put);
    EXPECT_TRUE(read == body) << "read " << read.size() << " of " << body.size() << " bytes";
  }
}

TEST(ChunkQueue, AStopLetsAReceivingThatWaitsForRoomGo) {
  // Nobody reads: once the queue is full the next block waits for room, which only the stop ends.
  const std::string block = body_of(ChunkQueue::kBlock);
  ChunkQueue queue;
  std::mutex mutex;
  std::condition_variable filled;
  bool full = false;
  std::optional<bool> put;
  std::thread receiving([&] {
    for (std::size_t i = 0; i < ChunkQueue::kWaiting; ++i) EXPECT_TRUE(queue.put(block));
    {
      std::lock_guard lock(mutex);
      full = true;
    }
    filled.notify_one();
    put = queue.put(block);
  });
  {
    std::unique_lock lock(mutex);
    filled.wait(lock, [&] { return full; });
  }
  queue.stop();
  receiving.join();
  EXPECT_EQ(put, std::optional<bool>(false));
}
