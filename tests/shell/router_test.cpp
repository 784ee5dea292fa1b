// The way of one bridge message: its wire format, the permission decision before any plugin
// code, the program's own dispatcher, and the plugins the interface calls.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>

#include "args/args.hpp"
#include "shell/bridge_message.hpp"
#include "shell/config.hpp"
#include "shell/plugins/notification_plugin.hpp"
#include "shell/plugins/opener_plugin.hpp"
#include "shell/plugins/store_plugin.hpp"
#include "shell/router.hpp"
#include "support/temp_dir.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using namespace velmorada::shell;

namespace {

// Loads a manifest from the source tree, so the tests decide permissions with the project's own
// files and a change there can change results here. A file that cannot be opened leaves the buffer
// empty, and parsing empty text throws, so the test fails instead of going on with an empty table.
Json manifest_json(const std::string& name) {
  std::ifstream in(std::string(VELMORADA_SOURCE_DIR) + "/manifest/" + name);
  std::stringstream buf;
  buf << in.rdbuf();
  return Json::parse(buf.str());
}

// Records whether any of its code ran.
class RecordingPlugin : public Plugin {
 public:
  explicit RecordingPlugin(std::string group) : group_(std::move(group)) {}
  std::string_view group() const override { return group_; }
  // The count goes up before the command is looked at, so it covers unknown and failing commands
  // too. Returning true means the call was taken and answered. Returning false means no reply was
  // given, and the router then has to answer in the plugin's place.
  bool invoke(const PluginCall& call) override {
    ++calls;
    if (call.command == "bad_arg") {
      // The reader gets the full command name along with the arguments, because its error text
      // names the command.
      args::Args a(call.name, &call.args);
      auto missing = a.text("missing");
      call.reply(missing ? ok_answer(*missing) : error_answer(missing.error().display()));
      return true;
    }
    // Thrown before any reply, so the caller gets an answer only if the router catches it and
    // replies itself.
    if (call.command == "throws") throw std::runtime_error("plugin broke");
    if (call.command != "echo") return false;
    call.reply(ok_answer(call.args));
    return true;
  }
  int calls = 0;

 private:
  std::string group_;
};

// A router wired to real permissions and plugins over a temporary data directory. Members are
// destroyed in reverse order, so the order here matters: the router goes first, while the plugins
// it holds plain pointers to still exist, and the directory goes last, after the store plugin.
struct Fixture {
  velmorada::testing::TempDir tmp;
  AppConfig config;
  PermissionTable permissions;
  std::shared_ptr<velmorada::testing::TestApp> app = std::make_shared<velmorada::testing::TestApp>();
  RecordingPlugin window{"window"}, dialog{"dialog"};
  StorePlugin store;
  OpenerPlugin opener;
  NotificationPlugin notification;
  std::unique_ptr<Router> router;

  Fixture() {
    // Set before the plugins' setup, so that the settings files of the store plugin land in the
    // temporary directory.
    app->data_dir = tmp.path();
    auto table = resolve_permissions(manifest_json("capabilities/main.json"), manifest_json("permissions.json"));
    permissions = *table;
    PluginHost host{config, permissions, app, nullptr};
    // Only the three real plugins are set up; the two recording ones need nothing from the host.
    for (Plugin* p : std::initializer_list<Plugin*>{&store, &opener, &notification}) EXPECT_TRUE(p->setup(host));
    // The list has no plugin for the group "menu", which GrantedCommandsReachTheirPlugin relies
    // on.
    router = std::make_unique<Router>(permissions,
                                      std::vector<Plugin*>{&window, &dialog, &store, &opener, &notification}, app);
  }

  // Sends one command through the router and waits for its answer, whichever thread gives it. The
  // defaults describe an ordinary call: no arguments, from a local page, on the window "main".
  dispatch::Answer call(const std::string& cmd, Json args = Json::object(), bool local = true,
                        std::string_view win = "main") {
    auto promise = std::make_shared<std::promise<dispatch::Answer>>();
    // Setting a promise twice throws, so only the first reply is kept and later ones are dropped.
    // Both objects are shared with the callback, so a reply that arrives after this method has
    // returned still finds them alive.
    auto replies = std::make_shared<std::atomic<int>>(0);
    router->route(BridgeCall{cmd, std::move(args)}, win, local, [promise, replies](dispatch::Answer a) {
      if (replies->fetch_add(1) == 0) promise->set_value(std::move(a));
    });
    // Taking the future after routing loses nothing: a reply given during route() is already
    // stored in the promise's shared state.
    auto future = promise->get_future();
    EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready) << cmd;
    return future.get();
  }
  Json value(const std::string& cmd, Json args = Json::object()) {
    dispatch::Answer a = call(cmd, std::move(args));
    EXPECT_TRUE(a.ok) << cmd << ": " << a.json;
    return Json::parse(a.json);
  }
  // The error counterpart of value(). An error answer holds its message as a JSON string, so it is
  // parsed to take off the quotes and escapes before the tests compare it.
  std::string error(const std::string& cmd, Json args = Json::object(), bool local = true,
                    std::string_view win = "main") {
    dispatch::Answer a = call(cmd, std::move(args), local, win);
    EXPECT_FALSE(a.ok) << cmd;
    return Json::parse(a.json).get<std::string>();
  }
};

}  // namespace

// Holds both readers of bridge messages to the same rules, then checks the reply texts and the
// splitting of plugin command names.
TEST(BridgeMessage, WireFormat) {
  struct Case {
    const char* text;
    const char* error;  // null: accepted
  };
  // Unknown members such as `extra` are let through, but a known member given twice is refused, so
  // neither copy silently wins. Some flag cases use build_import_plan because its arguments take
  // the text reader, while the other commands take the tree reader.
  const Case cases[] = {
      {R"({"cmd":"verify_store","args":{"domain":"a"}})", nullptr},
      {R"({"cmd":"plugin:store|load"})", nullptr},
      {R"({"args":{},"cmd":"x","extra":1})", nullptr},
      {"", "invalid bridge message: not JSON"},
      {"{\"cmd\": ", "invalid bridge message: not JSON"},
      {"[1,2]", "invalid bridge message: expected an object with `cmd`"},
      {"\"verify_store\"", "invalid bridge message: expected an object with `cmd`"},
      {R"({"args":{}})", "invalid bridge message: missing `cmd`"},
      {R"({"cmd":5})", "invalid bridge message: `cmd` must be a text"},
      {R"({"cmd":null})", "invalid bridge message: `cmd` must be a text"},
      {R"({"cmd":"a","cmd":"b"})", "invalid bridge message: `cmd` given twice"},
      {R"({"cmd":"a","args":{},"args":{}})", "invalid bridge message: `args` given twice"},
      {R"({"cmd":"a","fetchLarge":1})", "invalid bridge message: `fetchLarge` must be true or false"},
      {R"({"cmd":"build_import_plan","args":{},"fetchLarge":"yes"})",
       "invalid bridge message: `fetchLarge` must be true or false"},
      {R"({"cmd":"a","fetchLarge":true,"fetchLarge":true})", "invalid bridge message: `fetchLarge` given twice"},
      {R"({"cmd":"build_import_plan","args":{},"holdLines":1})",
       "invalid bridge message: `holdLines` must be true or false"},
      {R"({"cmd":"a","holdLines":true,"holdLines":true})", "invalid bridge message: `holdLines` given twice"},
      {R"({"cmd":"a","heldArgs":"jsonlContent"})", "invalid bridge message: `heldArgs` must be a list of names"},
      {R"({"cmd":"a","heldArgs":[1]})", "invalid bridge message: `heldArgs` must be a list of names"},
      {R"({"cmd":"a","heldArgs":[],"heldArgs":[]})", "invalid bridge message: `heldArgs` given twice"},
  };
  for (const auto& c : cases) {
    auto r = parse_bridge_message(c.text);
    if (c.error) {
      ASSERT_FALSE(r) << c.text;
      EXPECT_EQ(r.error().display(), c.error) << c.text;
    } else {
      EXPECT_TRUE(r) << c.text;
    }
  }
  // Leaving out `args` reads as an empty object, so plugins can look up keys without first
  // checking for null.
  auto bare = parse_bridge_message(R"({"cmd":"x"})");
  EXPECT_EQ(bare->args, Json::object());
  // Two hundred nested arrays must come back as an ordinary refusal. Only the refusal is checked,
  // since an array at the top is refused at any depth.
  auto deep = parse_bridge_message(std::string(200, '[') + std::string(200, ']'));
  EXPECT_FALSE(deep);
  // A large answer by address, and a plan's lines held in the shell, only when asked, through the
  // tree reader and the text reader alike.
  EXPECT_FALSE(bare->fetch_large);
  EXPECT_FALSE(bare->hold_lines);
  for (const char* cmd : {"plugin:app|version", "build_import_plan"}) {
    struct Flag {
      const char* member;
      bool fetch_large, hold_lines;
    };
    // The members are appended after `args`, with and without spaces and in either order. The
    // third one, for example, gives {"cmd":"...","args":{},"holdLines":true,"fetchLarge":true},
    // where both flags must be found. The last adds nothing and checks that both default to false.
    for (const auto& f : {Flag{R"(,"fetchLarge":true)", true, false}, Flag{R"(, "fetchLarge" : false)", false, false},
                          Flag{R"(,"holdLines":true,"fetchLarge":true)", true, true},
                          Flag{R"(, "holdLines" : false)", false, false}, Flag{"", false, false}}) {
      auto text = std::string(R"({"cmd":")") + cmd + R"(","args":{})" + f.member + "}";
      auto r = parse_bridge_message(text);
      ASSERT_TRUE(r) << text;
      EXPECT_EQ(r->fetch_large, f.fetch_large) << text;
      EXPECT_EQ(r->hold_lines, f.hold_lines) << text;
      // The raw argument text is kept for build_import_plan alone, and the flags do not change
      // which reader is used.
      EXPECT_EQ(r->text.has_value(), std::string_view(cmd) == "build_import_plan") << text;
    }
    // Arguments that name held lines are read into the tree, where the lines are put in place.
    auto held =
        parse_bridge_message(std::string(R"({"cmd":")") + cmd +
                             R"(","args":{"jsonlContent":"velmorada://app/_lines/ab"},"heldArgs":["jsonlContent"]})");
    ASSERT_TRUE(held) << cmd;
    EXPECT_EQ(held->held_args, std::vector<std::string>{"jsonlContent"});
    EXPECT_FALSE(held->text) << "held arguments are put in place in the tree";
    // Parsing leaves the address in the arguments as it was written; it is not yet replaced by the
    // lines.
    EXPECT_EQ(held->args["jsonlContent"], "velmorada://app/_lines/ab");
  }
  // An answer given by address carries `fetch` where an ordinary one carries `value`, so the page
  // can tell them apart.
  EXPECT_EQ(fetch_reply_text("velmorada://app/_answer/ab"), R"({"ok":true,"fetch":"velmorada://app/_answer/ab"})");

  EXPECT_EQ(reply_text(ok_answer(Json::parse(R"({"a":[1]})"))), R"({"ok":true,"value":{"a":[1]}})");
  EXPECT_EQ(reply_text(ok_answer(Json())), R"({"ok":true,"value":null})");
  EXPECT_EQ(reply_text(error_answer("Command \"x\" not found")), R"({"ok":false,"error":"Command \"x\" not found"})");

  // The name is cut at the bar after the "plugin:" prefix.
  auto split = split_plugin_command("plugin:store|load");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->group, "store");
  EXPECT_EQ(split->command, "load");
  // The prefix, the bar and both halves are all required; an empty group or command is no plugin
  // command.
  for (const char* bad : {"store|load", "plugin:store", "plugin:|load", "plugin:store|", "plugin:"})
    EXPECT_FALSE(split_plugin_command(bad)) << bad;
}

// Names without the plugin prefix are matched exactly, case included. The empty name leaves two
// spaces in its message because nothing stands between them.
TEST(Router, OwnCommandsGoToTheDispatcher) {
  Fixture f;
  EXPECT_EQ(f.error("nope"), "Command nope not found");
  EXPECT_EQ(f.error("Verify_store"), "Command Verify_store not found");
  EXPECT_EQ(f.error(""), "Command  not found");
}

// The permission check comes before the search for a plugin: the unknown group "nope" reads as not
// allowed, not as not available. The two save cases differ only in the page's origin and in the
// window.
TEST(Router, RefusedBeforeAnyPluginCodeRuns) {
  Fixture f;
  struct Case {
    const char* cmd;
    bool local;
    const char* window;
  };
  const Case cases[] = {
      {"plugin:window|close", true, "main"}, {"plugin:window|set_size", true, "main"},
      {"plugin:dialog|save", false, "main"}, {"plugin:dialog|save", true, "other"},
      {"plugin:nope|thing", true, "main"},   {"plugin:window", true, "main"},
  };
  // The message names the window even when the origin is the reason, so the call from a page that
  // is not local still reads "not allowed on window main".
  for (const auto& c : cases)
    EXPECT_EQ(f.error(c.cmd, Json::object(), c.local, c.window),
              std::string("Command ") + c.cmd + " not allowed on window " + c.window);
  EXPECT_EQ(f.window.calls, 0);
  EXPECT_EQ(f.dialog.calls, 0);
}

TEST(Router, GrantedCommandsReachTheirPlugin) {
  Fixture f;
  // Granted, but this shell has no plugin of the group or the plugin does not provide it.
  EXPECT_EQ(f.error("plugin:menu|new"), "Command plugin:menu|new not available");
  EXPECT_EQ(f.error("plugin:window|title"), "Command plugin:window|title not available");
  // One call shows that the title command passed the permission check and reached the plugin,
  // which counted it and returned false.
  EXPECT_EQ(f.window.calls, 1);
  EXPECT_EQ(f.error("plugin:store|keys", Json::parse(R"({"rid":1})")), "Command plugin:store|keys not available");
}

TEST(Router, PluginFailuresBecomeErrorTexts) {
  Fixture f;
  // Grants for the two made-up commands, added after the router was built. This works because the
  // router consults the fixture's table at the time of the call, not a copy taken earlier.
  f.permissions.allowed["plugin:window|bad_arg"] = {{"main"}, true};
  f.permissions.allowed["plugin:window|throws"] = {{"main"}, true};
  // The last word is the name of the absent key, which happens to be "missing".
  EXPECT_EQ(f.error("plugin:window|bad_arg"),
            "invalid args `missing` for command `plugin:window|bad_arg`: command plugin:window|bad_arg missing "
            "required key missing");
  EXPECT_EQ(f.error("plugin:window|throws"), "plugin broke");
}

TEST(Router, StoreCommands) {
  Fixture f;
  const Json rid = f.value("plugin:store|load", {{"path", "stores.json"}});
  ASSERT_TRUE(rid.is_number_unsigned());
  // Loading an open path again returns the same id instead of a second store over the same file.
  EXPECT_EQ(f.value("plugin:store|load", {{"path", "stores.json"}}), rid);
  EXPECT_EQ(f.value("plugin:store|get", {{"rid", rid}, {"key", "theme"}}), Json());
  EXPECT_EQ(f.value("plugin:store|set", {{"rid", rid}, {"key", "theme"}, {"value", "dark"}}), Json());
  // A stored null is a real entry: deleting it below returns true, although reading an absent key
  // also gives null. Leaving `value` out of the call, as the last check does, is an error instead.
  EXPECT_EQ(f.value("plugin:store|set", {{"rid", rid}, {"key", "empty"}, {"value", nullptr}}), Json());
  EXPECT_EQ(f.value("plugin:store|get", {{"rid", rid}, {"key", "theme"}}), "dark");
  EXPECT_EQ(f.value("plugin:store|delete", {{"rid", rid}, {"key", "empty"}}), true);
  EXPECT_EQ(f.value("plugin:store|save", {{"rid", rid}}), Json());
  EXPECT_TRUE(std::filesystem::exists(f.tmp.path() / "stores.json"));
  EXPECT_EQ(f.error("plugin:store|load", {{"path", "../x.json"}}),
            "settings path ../x.json leaves the application data directory");
  // Only the first 44 characters are compared, up to "plugin:store", which leaves the wording
  // about the wrong type open.
  EXPECT_EQ(f.error("plugin:store|get", {{"rid", "one"}, {"key", "k"}}).substr(0, 44),
            "invalid args `rid` for command `plugin:store");
  EXPECT_EQ(f.error("plugin:store|set", {{"rid", rid}, {"key", "k"}}),
            "invalid args `value` for command `plugin:store|set`: command plugin:store|set missing required key value");
}

// A plugin's answer goes through the writer command answers use: its numbers read alike.
TEST(Router, PluginAnswersWriteNumbersAsCommandAnswersDo) {
  Fixture f;
  const Json rid = f.value("plugin:store|load", {{"path", "stores.json"}});
  // Values whose spelling differs between JSON writers. The last is 2^53 + 1, which a double
  // cannot hold, so it comes back intact only if it stays an integer throughout.
  const Json numbers = Json::array({1e-7, 0.00001, 1e15, 0.1, -0.0, 9007199254740993ull});
  EXPECT_EQ(f.value("plugin:store|set", {{"rid", rid}, {"key", "n"}, {"value", numbers}}), Json());
  // Uses call() because value() would parse the answer, and the spelling under test would be lost.
  dispatch::Answer got = f.call("plugin:store|get", {{"rid", rid}, {"key", "n"}});
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(got.json, "[1e-7,0.00001,1000000000000000.0,0.1,-0.0,9007199254740993]");
  // The byte FF is not valid UTF-8 and is replaced by U+FFFD, written EF BF BD, so the reply
  // remains valid JSON text.
  EXPECT_EQ(reply_text(error_answer("bad \xFF byte")), "{\"ok\":false,\"error\":\"bad \xEF\xBF\xBD byte\"}");
}

TEST(Router, NotificationCommands) {
  Fixture f;
  EXPECT_EQ(f.value("plugin:notification|is_permission_granted"), true);
  EXPECT_EQ(f.value("plugin:notification|request_permission"), "granted");
  EXPECT_EQ(f.value("plugin:notification|notify", Json::parse(R"({"options":{"title":"Done","body":"3 rows"}})")),
            Json());
  // The body is optional and reaches the application as an empty text.
  EXPECT_EQ(f.value("plugin:notification|notify", Json::parse(R"({"options":{"title":"No body"}})")), Json());
  auto sent = f.app->notifications();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].title, "Done");
  EXPECT_EQ(sent[0].body, "3 rows");
  EXPECT_EQ(sent[1].body, "");
  f.app->notify_fails = true;
  EXPECT_EQ(f.error("plugin:notification|notify", Json::parse(R"({"options":{"title":"x"}})")),
            "notification service unavailable");
  EXPECT_EQ(
      f.error("plugin:notification|notify", Json::object()),
      "invalid args `options` for command `plugin:notification|notify`: command plugin:notification|notify missing "
      "required key options");
}

TEST(Router, OpenerCommands) {
  Fixture f;
  std::vector<std::string> opened;
  // Records each URL the plugin passes on, in place of a browser.
  f.app->opener = [&](const std::string& url) { opened.push_back(url); };
  EXPECT_EQ(f.value("plugin:opener|open_url", {{"url", "https://example.com/a"}}), Json());
  EXPECT_EQ(f.value("plugin:opener|open_url", {{"url", "mailto:a@example.com"}}), Json());
  EXPECT_EQ(f.error("plugin:opener|open_url", {{"url", "file:///etc/passwd"}}),
            "URL file:///etc/passwd is not allowed by the opener's scope");
  // The URL itself is in scope here; the presence of `with` is enough to refuse the call.
  EXPECT_EQ(f.error("plugin:opener|open_url", {{"url", "https://example.com/"}, {"with", "/bin/sh"}}),
            "opening a URL with a chosen program is not available");
  // The exact list also proves that neither refused call reached the opener.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/a", "mailto:a@example.com"}));
}
