// The dispatcher's contract: exact names, argument reading order and texts, sync and async runs,
// and errors that always arrive as plain strings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "commands/secrets.hpp"
#include "dispatch/command_table.hpp"
#include "dispatch/dispatcher.hpp"
#include "fake/fake_admin.hpp"
#include "support/invoke.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using velmorada::testing::invoke;

namespace {

// Sends commands through the dispatcher as a caller would and checks what comes back: whether the
// name was known, whether the command succeeded, and the exact JSON or error text. Most tests use
// the invoke helper, which waits for the answer; the planner test calls dispatch itself to see
// which thread answers. Every call gets an app of its own, so no test relies on state kept in one.
// Commands that talk to a store meet a loopback fake, whose recorded requests also show when
// nothing was sent, and the token test works on a keyring entry named after the process.
std::shared_ptr<app::App> new_app() { return std::make_shared<velmorada::testing::TestApp>(); }

// Token commands run against a keyring entry of this test process only, never a real one.
class DispatcherTokens : public ::testing::Test {
 protected:
  // The entry has to be switched before the first token command of the test. The process id in its
  // name keeps test processes that run side by side from seeing each other's tokens.
  void SetUp() override {
    commands::secrets::use_entry_description_for_tests("velmorada-test:dispatcher:" + std::to_string(getpid()));
  }
  // Runs even when an expectation of the test has failed, so the token saved under "s" does not
  // stay in the keyring. The result is ignored, since the test may already have deleted it.
  void TearDown() override { invoke("delete_token", {{"storeId", "s"}}, new_app()); }
};

}  // namespace

TEST(Dispatcher, NamesMatchExactlyAndByteForByte) {
  // The near misses of verify_store each differ in one way: a capital, a blank before or after, a
  // shortened name, all capitals. An unknown name is reported through handled being false, not as
  // a failed command.
  for (const char* name : {"nope", "Verify_store", " verify_store", "verify", "verify_store ", "VERIFY_STORE", ""})
    EXPECT_FALSE(invoke(name, Json::object(), new_app()).handled) << name;
  EXPECT_EQ(dispatch::not_found_text("nope"), "Command nope not found");
  // Forty characters is more than the longest name listed in the next test,
  // get_collection_metafield_definitions with 36; the lookup must still answer null.
  EXPECT_EQ(dispatch::find_command(std::string(40, 'a')), nullptr);
}

// Looks up each name of a handwritten list and compares its sync flag with membership in the short
// list. The check goes from the list to the table, so a command added to the table is covered here
// only once it is added to the list as well.
TEST(Dispatcher, EveryNameOfTheTableIsServedWithItsRunMode) {
  // The import planners answer from a thread of their own, so a large plan never holds the window.
  const std::vector<std::string> sync{"cancel_connect", "save_token", "load_token", "load_all_tokens", "delete_token"};
  const std::vector<std::string> all{"verify_store",
                                     "get_bulk_operations",
                                     "get_product_metafield_definitions",
                                     "get_collection_metafield_definitions",
                                     "get_variant_metafield_definitions",
                                     "search_products",
                                     "resolve_product_handles",
                                     "resolve_variant_products",
                                     "resolve_product_variants",
                                     "resolve_product_media",
                                     "connect_shopify",
                                     "cancel_connect",
                                     "save_token",
                                     "load_token",
                                     "load_all_tokens",
                                     "delete_token",
                                     "start_bulk_collection_export",
                                     "start_bulk_export",
                                     "start_bulk_import",
                                     "build_collection_import_plan",
                                     "build_import_plan",
                                     "build_translation_import_plan",
                                     "download_bulk_csv",
                                     "inspect_bulk_result",
                                     "list_metaobject_definitions",
                                     "list_markets",
                                     "fetch_metaobjects",
                                     "cancel_bulk_operation",
                                     "list_shop_locales",
                                     "fetch_translatable_resources",
                                     "register_translations",
                                     "remove_translations",
                                     "get_access_scopes",
                                     "start_translations_bulk_export",
                                     "prepare_translations_download",
                                     "write_translations_csv_filtered",
                                     "resolve_taxonomy_categories",
                                     "probe_max_image_count",
                                     "read_collection_members",
                                     "apply_collection_membership",
                                     "resolve_filled_columns"};
  // Guards the list itself: a name lost while editing would otherwise just go unchecked.
  ASSERT_EQ(all.size(), 41u);
  for (const auto& name : all) {
    const dispatch::CommandEntry* e = dispatch::find_command(name);
    // Stops the test before the null entry would be dereferenced on the next line.
    ASSERT_NE(e, nullptr) << name;
    // The flag must be true for the five names in the short list and false for the other 36. So
    // save_token expects true, while build_import_plan expects false although it does no waiting.
    EXPECT_EQ(e->sync, std::find(sync.begin(), sync.end(), name) != sync.end()) << name;
  }
}

TEST(Dispatcher, ArgumentFailuresAnswerTheirTextAndRunNothing) {
  // No handler is registered: the fake is here only to record a request that should not have been
  // made.
  velmorada::testing::FakeAdmin fake;
  struct Case {
    const char* name;
    Json args;
    std::string error;
  };
  // Each text names the key, the command and the cause, which is either a missing key or a value
  // of the wrong type. The second start_bulk_export case shows the order: columns and
  // includeRowHash are both of the wrong type, yet the error is about the absent shopifyQuery,
  // which is read before them. An array of arguments is not matched by position, so verify_store
  // reports domain as missing.
  for (const auto& c : std::vector<Case>{
           {"save_token", Json::object(),
            "invalid args `storeId` for command `save_token`: command save_token missing required key storeId"},
           {"search_products",
            {{"domain", "a"}, {"token", "t"}, {"query", ""}, {"first", "10"}},
            "invalid args `first` for command `search_products`: invalid type: string \"10\", expected i64"},
           {"verify_store", Json::array({"a", "t"}),
            "invalid args `domain` for command `verify_store`: command verify_store missing required key domain"},
           {"get_bulk_operations",
            {{"domain", 5}, {"token", "t"}},
            "invalid args `domain` for command `get_bulk_operations`: invalid type: integer `5`, expected a string"},
           // The failing argument is the first in the command's own order, the last one included.
           {"start_bulk_export",
            {{"domain", "a"},
             {"token", "t"},
             {"shopifyQuery", ""},
             {"columns", Json::array()},
             {"includeVariants", true},
             {"includeRowHash", "yes"}},
            "invalid args `includeRowHash` for command `start_bulk_export`: invalid type: string \"yes\", expected a "
            "boolean"},
           {"start_bulk_export",
            {{"domain", "a"}, {"token", "t"}, {"columns", 1}, {"includeRowHash", "yes"}},
            "invalid args `shopifyQuery` for command `start_bulk_export`: command start_bulk_export missing required "
            "key "
            "shopifyQuery"},
           {"register_translations",
            {{"domain", "a"}, {"token", "t"}, {"resourceId", "r"}, {"translations", 5}},
            "invalid args `translations` for command `register_translations`: invalid type: integer `5`, expected a "
            "sequence"},
           {"download_bulk_csv",
            {{"url", "u"}, {"destPath", "/tmp/x.csv"}, {"opId", "o"}, {"domain", "a"}, {"token", "t"}},
            "invalid args `storeId` for command `download_bulk_csv`: command download_bulk_csv missing required key "
            "storeId"},
           {"connect_shopify",
            {{"shop", 1}},
            "invalid args `shop` for command `connect_shopify`: invalid type: integer `1`, expected a string"},
       }) {
    auto r = invoke(c.name, c.args, new_app());
    // Checked first, because a name the dispatcher does not know has no error text to compare.
    ASSERT_TRUE(r.handled) << c.name;
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
  }
  // The last argument marks the call as one with a bytes payload. The object is empty too, so
  // storeId is also missing, but the answer must speak of the payload and not of a missing key.
  auto bytes = invoke("delete_token", Json::object(), new_app(), std::chrono::seconds(5), true);
  EXPECT_EQ(bytes.error(),
            "invalid args `storeId` for command `delete_token`: command delete_token expected a value for key storeId "
            "but the IPC call used a bytes payload");
  // The one fake spans the whole table and the bytes call, so a single look at the end covers them
  // all.
  EXPECT_TRUE(fake.requests().empty()) << "no argument failure may reach the store";
}

TEST(Dispatcher, FailuresArriveAsPlainStrings) {
  velmorada::testing::FakeAdmin fake;
  // The 401 makes the command fail after its arguments were accepted, which puts a store failure
  // rather than an argument failure on the way back.
  fake.on("shop",
          [](const velmorada::testing::RecordedRequest&) { return velmorada::testing::FakeReply::text("", 401); });
  auto r = invoke("get_access_scopes", {{"domain", velmorada::testing::FakeAdmin::kShop}, {"token", "t"}}, new_app());
  ASSERT_TRUE(r.handled);
  EXPECT_FALSE(r.ok);
  // Parses the raw answer instead of using error(), so that an error sent as an object or an array
  // would be noticed.
  EXPECT_TRUE(Json::parse(r.json).is_string());
}

// An error text with bytes that are not UTF-8 (here an argument echoed back) arrives as that text,
// each such byte shown as U+FFFD, not as the JSON library's complaint about it.
TEST(Dispatcher, ErrorTextsThatAreNotUtf8ArriveAsTheirText) {
  auto r = invoke("search_products", {{"domain", "a"}, {"token", "t"}, {"query", ""}, {"first", "1\xFF"}}, new_app());
  ASSERT_TRUE(r.handled);
  EXPECT_FALSE(r.ok);
  // The byte 0xFF can never occur in UTF-8. It becomes the three bytes EF BF BD, the encoding of
  // U+FFFD, while the valid "1" before it stays.
  EXPECT_EQ(r.error(),
            "invalid args `first` for command `search_products`: invalid type: string \"1\xEF\xBF\xBD\", expected i64");
}

TEST(Dispatcher, AsyncCommandsRunSideBySide) {
  velmorada::testing::FakeAdmin fake;
  // The store answers neither request before both have reached it, so the two commands only pass
  // side by side: run one after the other, the first would wait in vain and fail. No clock decides
  // it, so a busy machine cannot fail it.
  std::mutex mutex;
  std::condition_variable arrived;
  // Read and changed only with the mutex held, as the handler can run for both requests at once.
  int requests = 0;
  fake.on("bulkOperations", [&](const velmorada::testing::RecordedRequest&) {
    std::unique_lock lock(mutex);
    ++requests;
    // Wakes the request that came first and is already waiting; the second finds the count at two
    // and does not wait at all.
    arrived.notify_all();
    // Waiting releases the mutex, which is what lets the other request in to raise the count. The
    // time limit only matters when the other never comes: the first then gets a 500 and its
    // command fails, instead of the test hanging.
    if (!arrived.wait_for(lock, std::chrono::seconds(20), [&] { return requests >= 2; }))
      return velmorada::testing::FakeReply::text("the other command never came", 500);
    return velmorada::testing::FakeReply::data({{"bulkOperations", {{"edges", Json::array()}}}});
  });
  Json args = {{"domain", velmorada::testing::FakeAdmin::kShop}, {"token", "t"}};
  // The second command needs a thread of its own because invoke returns only with the answer. Both
  // threads only read args, so sharing it by reference needs no lock.
  std::thread other([&] { EXPECT_TRUE(invoke("get_bulk_operations", args, new_app()).ok); });
  EXPECT_TRUE(invoke("get_bulk_operations", args, new_app()).ok);
  // The thread uses locals of this test, and destroying it unjoined would end the process.
  other.join();
}

TEST_F(DispatcherTokens, SyncCommandsAnswerInlineWithNullForNoResult) {
  EXPECT_EQ(invoke("save_token", {{"storeId", "s"}, {"token", "tok"}}, new_app()).json, "null");
  // A key the command does not know is no error. The app is a different one from the app that
  // saved the token, so the token must have been kept outside it.
  auto all = invoke("load_all_tokens", {{"ignored", {1, 2, 3}}}, new_app());
  EXPECT_TRUE(all.ok);
  // The comparison is with the whole object, so a token left in the entry under another store id
  // would fail it too.
  EXPECT_EQ(all.value(), Json({{"s", "tok"}}));
  EXPECT_EQ(invoke("delete_token", {{"storeId", "s"}}, new_app()).json, "null");
}

// The planners are sync in the command table's sense (nothing in them waits), yet they answer
// from a thread of their own: on the caller's thread a large plan would hold the window.
TEST(Dispatcher, ImportPlannersAnswerFromAThreadOfTheirOwn) {
  // Empty arrays are enough for a plan that succeeds, which keeps the test about the thread and
  // not about planning.
  const std::vector<std::pair<const char*, Json>> cases = {
      {"build_import_plan",
       {{"headers", Json::array()},
        {"rows", Json::array()},
        {"productMetafieldDefs", Json::array()},
        {"variantMetafieldDefs", Json::array()},
        {"metaobjectLabels", Json::array()},
        {"categoryLabels", Json::array()},
        {"variantProducts", Json::array()}}},
      {"build_collection_import_plan",
       {{"headers", Json::array()},
        {"rows", Json::array()},
        {"collectionMetafieldDefs", Json::array()},
        {"productDefs", Json::array()},
        {"variantDefs", Json::array()},
        {"metaobjectLabels", Json::array()},
        {"productHandles", Json::array()}}},
  };
  for (const auto& [name, args] : cases) {
    std::mutex m;
    std::condition_variable cv;
    std::optional<std::thread::id> answered_on;
    bool ok = false;
    // The callback writes to this iteration's locals by reference and may run on another thread
    // after dispatch has returned, so the iteration has to wait for it below.
    ASSERT_TRUE(dispatch::dispatch(name, args, false, new_app(), [&](dispatch::Answer a) {
      std::lock_guard lock(m);
      answered_on = std::this_thread::get_id();
      ok = a.ok;
      // Notified with the lock still held, so the waiting test cannot go on and destroy the
      // condition variable while notify_all is using it.
      cv.notify_all();
    }));
    // Taken only after dispatch has returned. Were it held during the call, an answer given on
    // this thread would lock the same mutex twice instead of failing the comparison below. An
    // answer that came before the wait is not lost, because the predicate looks at answered_on
    // first.
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return answered_on.has_value(); })) << name;
    // Reading the id without a check is fine here: the assertion above has made sure it is set.
    EXPECT_NE(*answered_on, std::this_thread::get_id()) << name;
    EXPECT_TRUE(ok) << name;
  }
}
