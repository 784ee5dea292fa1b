// The token store against the real kernel key service, on an entry of its own per test process so
// that a developer's real tokens are never touched.
#include <gtest/gtest.h>
#include <keyutils.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>

#include <cstdlib>

#include "commands/secrets.hpp"
#include "support/invoke.hpp"
#include "support/log_capture.hpp"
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
  Invocation save(const std::string& id, const std::string& token) {
    return run("save_token", {{"storeId", id}, {"token", token}});
  }
  Invocation load(const std::string& id) { return run("load_token", {{"storeId", id}}); }
  Invocation remove(const std::string& id) { return run("delete_token", {{"storeId", id}}); }

  // The entry's text as stored; none when there is no entry.
  std::optional<std::string> raw() {
    auto s = entry->get_secret();
    EXPECT_TRUE(s) << s.error().display();
    return s ? *s : std::nullopt;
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
  EXPECT_EQ(logs.count({"DEBUG", "velmorada_lib::commands::secrets:", "no token map in keychain yet, starting empty"}),
            1u);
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
  EXPECT_EQ(logs.count({" INFO ", "last token removed, keychain entry deleted", "store_id=\"shop-b.myshopify.com\""}),
            1u);
  logs.clear();
  EXPECT_EQ(run("load_all_tokens").json, "{}");
  EXPECT_EQ(logs.count({"no token map in keychain yet, starting empty"}), 1u);
  EXPECT_FALSE(logs.mentions("tok-"));
}

TEST_F(TokenStore, AwkwardIdsAndTokensComeBackUnchanged) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"", "empty id is an ordinary id"},
      // An id may hold anything; a token holds no control character (save_token refuses one).
      {"tab\tnewline\ncontrol\x01", "quote\"back\\slash"},
      {"магазин.myshopify.com", "токен ✓"},
  };
  for (const auto& [id, token] : pairs) ASSERT_TRUE(save(id, token).ok) << id;
  for (const auto& [id, token] : pairs) EXPECT_EQ(load(id).value(), token) << id;
  // Written compactly, with the usual escapes.
  std::string text = *raw();
  Json stored = Json::parse(text);
  EXPECT_EQ(stored.size(), pairs.size());
  EXPECT_EQ(stored.dump(), text);
  EXPECT_NE(text.find(R"("tab\tnewline\ncontrol\u0001":"quote\"back\\slash")"), std::string::npos) << text;
}

// A token that would break a request's header apart is never kept: it is refused, and the entry
// stays as it was.
TEST_F(TokenStore, TokensWithControlCharactersAreRefused) {
  ASSERT_TRUE(save("shop-a.myshopify.com", "tok-a").ok);
  const std::optional<std::string> before = raw();
  const std::string tokens[] = {"shpat_x\r\nX-Injected: yes", "shpat_x\n", std::string("shpat\0x", 7), "shpat\x7f",
                                "shpat\tx"};
  for (const std::string& token : tokens) {
    SCOPED_TRACE(Json(token).dump());
    for (const char* id : {"shop-a.myshopify.com", "shop-b.myshopify.com"})
      EXPECT_EQ(save(id, token).error(),
                "The access token holds a control character (such as a line break); it was not saved.");
  }
  EXPECT_EQ(raw(), before);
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
  const char* corrupt[] = {"[]",          R"(["a","b"])", R"({"a":1})", R"({"a":null})", R"({"a":"b"} x)",
                           R"({"a":"b")", "not json",     "\"text\""};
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

namespace {

// Makes the kernel refuse the persistent keyring to this process (and what it starts), as on
// kernels built without one: keyctl(KEYCTL_GET_PERSISTENT, ...) fails with EOPNOTSUPP.
bool refuse_persistent_keyring() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_keyctl, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, KEYCTL_GET_PERSISTENT, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog prog{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

}  // namespace

// This machine's kernel has a persistent keyring, so the user-keyring fallback only runs where the
// kernel is made to refuse it: in a child process, which reports each step on a pipe.
TEST(TokenStoreFallback, UserKeyringKeepsSavesLoadsAndDeletes) {
  const std::string description = "velmorada-test:fallback:" + std::to_string(::getpid());
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string report;
    auto step = [&](const std::string& what, bool ok) { report += what + (ok ? "=ok\n" : "=FAILED\n"); };
    auto no_entry = [](const Result<std::optional<std::string>>& r) { return r && !*r; };
    auto holds = [](const Result<std::optional<std::string>>& r, const std::string& text) { return r && *r == text; };
    step("refused", refuse_persistent_keyring());
    step("persistent unavailable", keyctl_get_persistent(static_cast<uid_t>(-1), KEY_SPEC_PROCESS_KEYRING) < 0);
    auto entry = keyring::Entry::open(description);
    step("open", entry.has_value());
    if (entry) {
      step("load before save is no entry", no_entry(entry->get_secret()));
      step("save", entry->set_secret("{\"store-1\":\"shpat_fallback\"}").has_value());
      auto loaded = entry->get_secret();
      step("load", holds(loaded, "{\"store-1\":\"shpat_fallback\"}"));
      step("filed in the user keyring", keyctl_search(KEY_SPEC_USER_KEYRING, "user", description.c_str(), 0) >= 0);
      step("replace", entry->set_secret("{}").has_value() && holds(entry->get_secret(), "{}"));
      step("delete", entry->delete_entry() == true);
      step("gone", no_entry(entry->get_secret()));
      step("delete again is no entry", entry->delete_entry() == false);
    }
    (void)!::write(fds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buf[1024];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) report.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(report,
            "refused=ok\npersistent unavailable=ok\nopen=ok\nload before save is no entry=ok\nsave=ok\nload=ok\n"
            "filed in the user keyring=ok\nreplace=ok\ndelete=ok\ngone=ok\ndelete again is no entry=ok\n");
  // Nothing is left behind in the user keyring.
  EXPECT_LT(keyctl_search(KEY_SPEC_USER_KEYRING, "user", description.c_str(), 0), 0);
}
