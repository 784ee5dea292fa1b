// A result file's transfer on a thread of its own, stopped before anyone read it (a download that
// started it early and then failed): the stop ends it also while the server has not sent its
// head, and it is waited for without that server's answer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "fake/fake_admin.hpp"
#include "http/transfer_thread.hpp"
#include "support/event.hpp"

using namespace velmorada;
using namespace velmorada::testing;

TEST(TransferThread, AStopEndsTheTransferWhileItAwaitsTheHead) {
  FakeAdmin fake;
  auto asked = std::make_shared<Event>(), released = std::make_shared<Event>();
  auto answered_unreleased = std::make_shared<std::atomic<bool>>(false);
  fake.on_path("GET", "/results/held.jsonl", [=](const RecordedRequest&) {
    asked->raise();
    if (!released->wait()) *answered_unreleased = true;
    return FakeReply::text("{}\n", 200, "application/jsonl");
  });
  http::TransferThread transfer(http::result_file_request("https://storage.test/results/held.jsonl?sig=s"));
  ASSERT_TRUE(asked->wait());
  transfer.stop();
  auto done = transfer.finish();
  EXPECT_FALSE(*answered_unreleased) << "the stopped transfer waited for the server's answer";
  released->raise();
  ASSERT_TRUE(done) << done.error().text;
  EXPECT_EQ(*done, 0) << "no head arrived";
  EXPECT_FALSE(transfer.status());
}
