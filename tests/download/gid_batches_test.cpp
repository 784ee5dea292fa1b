// The batches of ids handed from the scan to the askers: full ones as they fill, and a short one
// only when rows wait for ids in it and an asker has nothing else to ask.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <future>

#include "download/gid_batches.hpp"

using velmorada::download::GidBatches;

namespace {

std::string id(int n) { return fmt::format("gid://shopify/Metaobject/{}", n); }

void add_ids(GidBatches& batches, int from, int to) {
  for (int n = from; n < to; ++n) batches.add(id(n));
}

}  // namespace

// While the askers are busy, ids waited for stay in the batch being gathered, which goes on
// filling; an asker that comes for work then takes the full batches first, and the short one only
// when none is left.
TEST(GidBatches, AWaitedForBatchIsCutShortOnlyWhenAnAskerIsFree) {
  GidBatches batches(3);
  add_ids(batches, 0, 2);
  batches.hand_over_first(1);  // nobody is waiting: no cut
  add_ids(batches, 2, 4);      // the first batch fills, one id gathered after it
  batches.hand_over_first(4);
  auto first = batches.take();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (std::vector<std::string>{id(0), id(1), id(2)}));
  auto second = batches.take();  // no full batch left: the waited-for rest goes, short
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, (std::vector<std::string>{id(3)}));
  add_ids(batches, 4, 6);  // not waited for: it stays until it fills or the scan ends
  batches.close();
  auto rest = batches.take();
  ASSERT_TRUE(rest);
  EXPECT_EQ(*rest, (std::vector<std::string>{id(4), id(5)}));
  EXPECT_FALSE(batches.take());
}

// An asker that waits for work gets the ids the rows wait for without the scan's end, whether it
// began to wait before they were waited for (the call cuts the batch) or after (its own take does).
TEST(GidBatches, AFreeAskerGetsTheWaitedForIdsWithoutTheScansEnd) {
  GidBatches batches(50);
  add_ids(batches, 0, 5);
  batches.hand_over_first(0);  // none of them waited for: nothing goes
  auto taken = std::async(std::launch::async, [&] { return batches.take(); });
  add_ids(batches, 5, 6);
  batches.hand_over_first(3);
  auto batch = taken.get();
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->size(), 6u);
  batches.close();
  EXPECT_FALSE(batches.take());
}
