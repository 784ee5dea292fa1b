// The access decision for bridge invocations and the opener's URL scope, against the manifest's
// own capability and permission sets.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shell/permissions.hpp"

using namespace velmorada;
using namespace velmorada::shell;

namespace {

// A file that can't be opened reads as empty text and shows up as a failed parse. The check is an
// EXPECT because ASSERT can't be used in a function that returns a value; the caller goes on with
// a null Json.
Json manifest_json(const std::string& name) {
  std::ifstream in(std::string(VELMORADA_SOURCE_DIR) + "/manifest/" + name);
  std::stringstream buf;
  buf << in.rdbuf();
  auto parsed = wire::parse(buf.str());
  EXPECT_TRUE(parsed) << name;
  return parsed ? *parsed : Json();
}

// Resolved once, at the first call, and shared by the tests. If resolving fails, the failure is
// reported in the test that called first, and later ones see an empty table.
const PermissionTable& table() {
  static const PermissionTable t = [] {
    auto r = resolve_permissions(manifest_json("capabilities/main.json"), manifest_json("permissions.json"));
    EXPECT_TRUE(r) << r.error().display();
    return r ? *r : PermissionTable{};
  }();
  return t;
}

}  // namespace

TEST(Permissions, ResolvedTableHoldsTheGrantedCommandsOnly) {
  // The exact count makes any grant added to or dropped from the manifest show up here; change it
  // together with the manifest.
  EXPECT_EQ(table().allowed.size(), 135u);
  for (const auto& [name, entry] : table().allowed) {
    EXPECT_TRUE(name.starts_with("plugin:")) << name;
    EXPECT_EQ(entry.windows, std::vector<std::string>{"main"}) << name;
    EXPECT_TRUE(entry.local) << name;
  }
}

// Commands without the "plugin:" prefix pass whatever the window and origin. For the others, name,
// window and origin must all fit, and the name is compared exactly: a capital letter or a trailing
// space is enough to refuse it.
TEST(Permissions, DecisionTable) {
  struct Case {
    const char* command;
    const char* window;
    bool local;
    bool allowed;
  };
  const Case cases[] = {
      // The program's own commands are never restricted, known or not.
      {"verify_store", "main", true, true},
      {"nope", "main", true, true},
      {"verify_store", "other", false, true},
      // What the interface uses.
      {"plugin:store|load", "main", true, true},
      {"plugin:store|save", "main", true, true},
      {"plugin:dialog|save", "main", true, true},
      {"plugin:notification|is_permission_granted", "main", true, true},
      {"plugin:notification|notify", "main", true, true},
      {"plugin:opener|open_url", "main", true, true},
      {"plugin:window|title", "main", true, true},
      {"plugin:updater|check", "main", true, true},
      {"plugin:sql|execute", "main", true, true},
      // Never granted: moving, closing or restyling windows, opening local paths, unknown groups.
      {"plugin:window|close", "main", true, false},
      {"plugin:window|set_size", "main", true, false},
      {"plugin:window|hide", "main", true, false},
      {"plugin:opener|open_path", "main", true, false},
      {"plugin:nope|thing", "main", true, false},
      {"plugin:store", "main", true, false},
      {"plugin:", "main", true, false},
      {"plugin:Store|load", "main", true, false},
      {"plugin:store|load ", "main", true, false},
      // Granted only to the window "main" and only to local content.
      {"plugin:store|load", "settings", true, false},
      {"plugin:store|load", "", true, false},
      {"plugin:store|load", "main", false, false},
  };
  for (const auto& c : cases) {
    Decision d = decide(table(), c.command, c.window, c.local);
    EXPECT_EQ(d.allowed, c.allowed) << c.command << " on " << c.window << " local=" << c.local;
    if (!c.allowed) {
      // The refusal text is compared whole, with the names as they were passed: for the empty
      // window it ends in "on window " with nothing after the space.
      EXPECT_EQ(d.refusal, std::string("Command ") + c.command + " not allowed on window " + c.window);
    }
  }
}

TEST(Permissions, OpenerScope) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://admin.shopify.com/store/x", true},
      {"https://", true},
      {"http://example.com/", true},
      {"mailto:someone@example.com", true},
      {"tel:+441234", true},
      {"file:///etc/passwd", false},
      {"FILE:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"velmorada://app/index.html", false},
      {"ftp://example.com", false},
      {"/etc/passwd", false},
      {"", false},
      {" https://example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(in_scope(table(), "opener", c.url), c.allowed) << c.url;
  // Scopes belong to their group: an address that "opener" lets through is refused under "store".
  EXPECT_FALSE(in_scope(table(), "store", "https://example.com"));
}

// A star stands for any run of characters, the empty one included, and the pattern has to cover
// the whole text, so "main" doesn't match "main2".
TEST(Permissions, WildcardMatching) {
  EXPECT_TRUE(wildcard_match("*", ""));
  // Needs the stars to share out the middle: the first can take "-" and the second "-b-", or the
  // other way round.
  EXPECT_TRUE(wildcard_match("a*b*c", "a-b-b-c"));
  EXPECT_TRUE(wildcard_match("main", "main"));
  EXPECT_FALSE(wildcard_match("main", "main2"));
  EXPECT_FALSE(wildcard_match("a*c", "ab"));
  EXPECT_TRUE(wildcard_match("ma*", "main"));
}

// Each input breaks one thing, and resolving must return an error instead of a table with fewer
// grants. In order: a set name the manifest doesn't have, windows given as a text instead of a
// list, and a permission that is a number.
TEST(Permissions, MalformedCapabilityOrSetsAreErrors) {
  const Json sets = manifest_json("permissions.json");
  auto unknown = resolve_permissions(Json::parse(R"({"windows":["main"],"permissions":["fs:default"]})"), sets);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().display(), "unknown permission set \"fs:default\"");
  EXPECT_FALSE(resolve_permissions(Json::parse(R"({"windows":"main","permissions":[]})"), sets));
  EXPECT_FALSE(resolve_permissions(Json::parse(R"({"windows":["main"],"permissions":[1]})"), sets));
  // Here the set "x" is found, but its group "g" holds a plain text, so the error comes from the
  // sets and not from the capability.
  EXPECT_FALSE(resolve_permissions(Json::parse(R"({"windows":["main"],"permissions":["x"]})"),
                                   Json::parse(R"({"x":{"commands":{"g":"c"}}})")));
}
