// The token store against the real kernel key service, on an entry of its own per test process so
// that a developer's real tokens are never touched.
#include <gtest/gtest.h>
#include <keyutils.h>
#include <unistd.h>

#include <cstdlib>

#include "commands/secrets.hpp"
#include "support/log_capture.hpp"
#include "support/invoke.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using namespace velmorada::testing;
namespace secrets = velmorada::commands::secrets;

namespace {

class TokenStore : public ::testing::Test {
 protected:
  void SetUp() override {
    description = "velmorada-test:tokens:" + std::to_string(::getpid());
    secrets::use_entry_description_for_tests(description);
    auto e = keyring::Entry::open(description);
    ASSERT_TRUE(e) << e.error().display();
    entry.emplace(std::move(*e));
    (void)entry->delete_entry();
    logs.clear();
  }
  void TearDown() override {
    if (entry) (void)entry->delete_entry();
    secrets::use_entry_description_for_tests("");
  }

  Invocation run(std::string_view name, Json args = Json::object()) { return invoke(name, args, app); }
  Invocation save(const std::string& id, const std::string& token) { return run("save_token", {{"storeId", id}, {"token", token}}); }
  Invocation load(const std::string& id) { return run("load_token", {{"storeId", id}}); }
  Invocation remove(const std::string& id) { return run("delete_token", {{"storeId", id}}); }

  // The entry's text as stored; none when there is no entry.
  std::optional<std::string> raw() {
    auto s = entry->get_secret();
    if (!s && s.error().kind == keyring::StoreError::Kind::NoEntry) return std::nullopt;
    EXPECT_TRUE(s) << s.error().display();
    return s ? std::optional<std::string>(*s) : std::nullopt;
  }
  void plant(const std::string& text) { ASSERT_TRUE(entry->set_secret(text)); }

  std::string description;
  std::optional<keyring::Entry> entry;
  std::shared_ptr<TestApp> app = std::make_shared<TestApp>();
  LogCapture& logs = LogCapture::get();
};

}  // namespace

TEST_F(TokenStore, FirstUseWithoutAnEntry) {
  auto all = run("load_all_tokens");
  ASSERT_TRUE(all.ok) << all.json;
  EXPECT_EQ(all.json, "{}");
  EXPECT_EQ(logs.count({"DEBUG", "velmorada_lib::commands::secrets:", "no token map in keychain yet, starting empty"}), 1u);
  EXPECT_EQ(logs.count({" INFO ", "loaded all tokens from keychain", "count=0"}), 1u);

  auto one = load("shop-a");
  EXPECT_TRUE(one.ok);
  EXPECT_EQ(one.json, "null");
  EXPECT_EQ(logs.count({" WARN ", "no token in keychain for store", "store_id=\"shop-a\""}), 1u);

  logs.clear();
  EXPECT_EQ(remove("shop-a").json, "null");
  EXPECT_EQ(raw(), std::nullopt);
  EXPECT_FALSE(logs.mentions("removed"));
}

TEST_F(TokenStore, SaveLoadAndDeleteThroughTheEntry) {
  ASSERT_TRUE(save("shop-a.myshopify.com", "tok-a").ok);
  EXPECT_EQ(raw(), R"({"shop-a.myshopify.com":"tok-a"})");
  EXPECT_EQ(logs.count({" INFO ", "token saved to keychain", "store_id=\"shop-a.myshopify.com\"", "count=1"}), 1u);

  // The same token again is written again; a second store joins the map.
  ASSERT_TRUE(save("shop-a.myshopify.com", "tok-a").ok);
  EXPECT_EQ(logs.count({"token saved to keychain", "count=1"}), 2u);
  ASSERT_TRUE(save("shop-b.myshopify.com", "tok-b").ok);
  ASSERT_TRUE(save("shop-a.myshopify.com", "tok-a2").ok);
  EXPECT_EQ(load("shop-a.myshopify.com").value(), "tok-a2");
  EXPECT_EQ(load("shop-b.myshopify.com").value(), "tok-b");
  Json all = run("load_all_tokens").value();  // in no particular order
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(all["shop-a.myshopify.com"], "tok-a2");
  EXPECT_EQ(all["shop-b.myshopify.com"], "tok-b");
  EXPECT_EQ(logs.count({"loaded all tokens from keychain", "count=2"}), 1u);

  // An id that is not there changes nothing.
  std::optional<std::string> before = raw();
  logs.clear();
  EXPECT_EQ(remove("shop-c.myshopify.com").json, "null");
  EXPECT_EQ(raw(), before);
  EXPECT_FALSE(logs.mentions("removed"));

  EXPECT_EQ(remove("shop-a.myshopify.com").json, "null");
  EXPECT_EQ(raw(), R"({"shop-b.myshopify.com":"tok-b"})");
  EXPECT_EQ(logs.count({" INFO ", "token removed from map", "store_id=\"shop-a.myshopify.com\"", "count=1"}), 1u);

  // The last token takes the entry with it rather than leaving an empty object behind.
  EXPECT_EQ(remove("shop-b.myshopify.com").json, "null");
  EXPECT_EQ(raw(), std::nullopt);
  EXPECT_EQ(logs.count({" INFO ", "last token removed, keychain entry deleted", "store_id=\"shop-b.myshopify.com\""}), 1u);
  logs.clear();
  EXPECT_EQ(run("load_all_tokens").json, "{}");
  EXPECT_EQ(logs.count({"no token map in keychain yet, starting empty"}), 1u);
  EXPECT_FALSE(logs.mentions("tok-"));
}

TEST_F(TokenStore, AwkwardIdsAndTokensComeBackUnchanged) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"", "empty id is an ordinary id"},
      {"quote\"back\\slash", "tab\tnewline\ncontrol\x01"},
      {"магазин.myshopify.com", "токен ✓"},
  };
  for (const auto& [id, token] : pairs) ASSERT_TRUE(save(id, token).ok) << id;
  for (const auto& [id, token] : pairs) EXPECT_EQ(load(id).value(), token) << id;
  // Written compactly, with the usual escapes.
  std::string text = *raw();
  Json stored = Json::parse(text);
  EXPECT_EQ(stored.size(), pairs.size());
  EXPECT_EQ(stored.dump(), text);
  EXPECT_NE(text.find(R"("quote\"back\\slash":"tab\tnewline\ncontrol\u0001")"), std::string::npos) << text;
}

TEST_F(TokenStore, StoredTextsThatStillRead) {
  plant(" \n\t{\"a\":\"1\",\"b\":\"x\",\"a\":\"2\"}\r\n");
  EXPECT_EQ(load("a").value(), "2");  // a repeated id: the later token
  ASSERT_TRUE(save("c", "3").ok);
  Json stored = Json::parse(*raw());  // the id is stored once from now on
  EXPECT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored["a"], "2");
  EXPECT_EQ(stored["c"], "3");

  plant("{}");
  EXPECT_EQ(run("load_all_tokens").json, "{}");
  EXPECT_EQ(remove("a").json, "null");
  EXPECT_EQ(raw(), "{}");  // nothing to remove, so the empty object stays
}

TEST_F(TokenStore, CorruptEntryStopsEveryCommandAndStaysAsItIs) {
  const char* corrupt[] = {"[]", R"(["a","b"])", R"({"a":1})", R"({"a":null})", R"({"a":"b"} x)", R"({"a":"b")", "not json", "\"text\""};
  for (const char* text : corrupt) {
    SCOPED_TRACE(text);
    plant(text);
    for (const Invocation& r : {run("load_all_tokens"), load("a"), save("a", "t"), remove("a")}) {
      EXPECT_FALSE(r.ok);
      EXPECT_TRUE(r.error().starts_with("Corrupted keychain entry: ")) << r.error();
    }
    EXPECT_EQ(raw(), text);
  }
  EXPECT_GE(logs.count({"ERROR", "failed to decode token map"}), 1u);
}

TEST_F(TokenStore, TextThatIsNotUtf8) {
  plant("{\"a\":\"\xff\"}");
  EXPECT_EQ(run("load_all_tokens").error(), "Could not read keychain: Data is not UTF-8 encoded");
  EXPECT_EQ(logs.count({"ERROR", "failed to read keychain entry", "Data is not UTF-8 encoded"}), 1u);
}

TEST_F(TokenStore, OnlyTheUserMayUseTheEntry) {
  ASSERT_TRUE(save("a", "t").ok);
  long id = keyctl_search(KEY_SPEC_PROCESS_KEYRING, "user", description.c_str(), 0);
  if (id < 0) id = keyctl_search(KEY_SPEC_USER_KEYRING, "user", description.c_str(), 0);
  ASSERT_GE(id, 0);
  char* desc = nullptr;
  ASSERT_GE(keyctl_describe_alloc(static_cast<key_serial_t>(id), &desc), 0);
  std::string d(desc);
  std::free(desc);
  // "type;uid;gid;perm;description", perm in hex: possessor, user, group, other.
  std::vector<std::string> parts;
  for (std::size_t start = 0, end; parts.size() < 4; start = end + 1) {
    end = d.find(';', start);
    parts.push_back(d.substr(start, end - start));
  }
  unsigned long perm = std::stoul(parts[3], nullptr, 16);
  EXPECT_EQ(perm & 0x0000ffffu, 0u) << parts[3];
  EXPECT_NE(perm & KEY_POS_READ, 0u);
}
