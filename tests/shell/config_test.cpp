// The built-in configuration as the manifest holds it, the per-application directories named
// after its identifier, and the reader's refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "database/migrations.hpp"
#include "shell/app_dirs.hpp"
#include "shell/config.hpp"
#include "shell/permissions.hpp"
#include "shell/plugins/sql_plugin.hpp"
#include "shell/plugins/updater_plugin.hpp"
#include "support/test_app.hpp"
#include "version.hpp"

using namespace velmorada;
using namespace velmorada::shell;

namespace {

// Reads the manifest from the source tree, so the tests check the file itself and not the embedded
// copy. A file that cannot be opened gives an empty text here, not an error.
std::string manifest_text() {
  std::ifstream in(std::string(VELMORADA_SOURCE_DIR) + "/manifest/velmorada.conf.json");
  std::stringstream buf;
  buf << in.rdbuf();
  std::string text = buf.str();
  // The build puts the project's version in place, as it does for the embedded copy.
  auto at = text.find("@PROJECT_VERSION@");
  // 17 is the length of the placeholder with both its @ signs. Only the first occurrence is
  // replaced, and a manifest without one passes through unchanged.
  if (at != std::string::npos) text.replace(at, 17, kVersion);
  return text;
}

// A refused manifest is reported here, and the caller goes on with an empty AppConfig. ASSERT_TRUE
// cannot be used, since it returns without a value and this function must return one.
AppConfig manifest() {
  auto cfg = parse_config(manifest_text());
  EXPECT_TRUE(cfg) << cfg.error().display();
  return cfg ? *cfg : AppConfig{};
}

// The lookup holds its own copy of the variables, so it stays valid after the map it was made from
// is gone. A variable set to "" is returned as an empty string, while an absent one gives nullopt,
// and app_dirs is tested with both.
EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace

TEST(Config, IdentityWindowAndSections) {
  AppConfig cfg = manifest();
  EXPECT_EQ(cfg.product_name, "Velmorada");
  EXPECT_EQ(cfg.version, kVersion);
  EXPECT_EQ(cfg.identifier, "com.velmorada.velmorada");
  ASSERT_EQ(cfg.windows.size(), 1u);
  const WindowConfig* main = cfg.window("main");
  // Stops the test here, as the lines below read through the pointer.
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->url, "index.html");
  EXPECT_EQ(main->title, "Velmorada");
  EXPECT_EQ(main->width, 1024);
  EXPECT_EQ(main->height, 768);
  EXPECT_TRUE(main->create);

  EXPECT_EQ(cfg.plugins.size(), 3u);
  const Json bridge = cfg.plugin_section("velmorada-bridge");
  EXPECT_TRUE(bridge.at("base").get<std::string>().starts_with("https://"));
  // The base ends without a slash because callbackPath begins with one, so putting the two
  // together gives exactly one between them.
  EXPECT_FALSE(bridge.at("base").get<std::string>().ends_with("/"));
  EXPECT_EQ(bridge.at("callbackPath"), "/cb");
  EXPECT_EQ(bridge.at("timeoutSeconds"), 300);
  // A section that reads as null and one that is an object are different answers, and both occur
  // in the manifest.
  EXPECT_TRUE(cfg.plugin_section("sql").is_null());
  EXPECT_TRUE(cfg.plugin_section("typegen").is_object());
}

// The manifest's own updater section must pass setup, with one https endpoint and its key. The
// second half changes a copy of the configuration, so the one used first stays as the manifest
// gave it.
TEST(Config, UpdaterRegisteredWithEndpointAndKey) {
  AppConfig cfg = manifest();
  PermissionTable perms;
  auto app = std::make_shared<velmorada::testing::TestApp>();
  PluginHost host{cfg, perms, app, nullptr};
  UpdaterPlugin updater;
  ASSERT_TRUE(updater.setup(host));
  ASSERT_EQ(updater.endpoints().size(), 1u);
  EXPECT_TRUE(updater.endpoints()[0].starts_with("https://"));
  EXPECT_TRUE(updater.endpoints()[0].ends_with("/updates.json"));
  EXPECT_EQ(updater.pubkey().size(), 152u);

  AppConfig without = cfg;
  without.plugins.erase("updater");
  PluginHost bare{without, perms, app, nullptr};
  // Each refusal is tried on a new UpdaterPlugin, so endpoints and key accepted by an earlier
  // setup cannot influence the result.
  EXPECT_FALSE(UpdaterPlugin().setup(bare));
  without.plugins["updater"] = Json::parse(R"({"endpoints":["http://plain/updates.json"],"pubkey":"k"})");
  EXPECT_FALSE(UpdaterPlugin().setup(bare));
}

// Neither a host nor a setup call is needed to read the migrations. They are kept under the full
// connection string, so another database name gets an empty list. Versions must run 1, 2, 3 in
// list order without gaps: index 0 holds version 1.
TEST(Config, SqlPluginKeepsTheMigrationsAndOpensNothing) {
  SqlPlugin sql;
  const auto& list = sql.migrations_for("sqlite:velmorada.db");
  ASSERT_EQ(list.size(), 3u);
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].version, static_cast<std::int64_t>(i + 1));
  EXPECT_TRUE(sql.migrations_for("sqlite:other.db").empty());
}

// The refused texts are, in order: no JSON, no object at the top, an identifier without a dot, one
// with slashes, a missing window list, a width of zero, two windows sharing a label, and plugins
// given as a list. The last text leaves out the window's size and must be accepted with 800 by
// 600.
TEST(Config, ReaderRefusals) {
  const char* bad[] = {
      "not json",
      "[]",
      R"({"productName":"V","version":"1","identifier":"x","app":{"windows":[]}})",
      R"({"productName":"V","version":"1","identifier":"a/../b.c","app":{"windows":[]}})",
      R"({"productName":"V","version":"1","identifier":"a.b","app":{}})",
      R"({"productName":"V","version":"1","identifier":"a.b","app":{"windows":[{"label":"main","url":"i","title":"t","width":0}]}})",
      R"({"productName":"V","version":"1","identifier":"a.b","app":{"windows":[{"label":"main","url":"i","title":"t"},{"label":"main","url":"i","title":"t"}]}})",
      R"({"productName":"V","version":"1","identifier":"a.b","app":{"windows":[]},"plugins":[]})",
  };
  for (const char* text : bad) EXPECT_FALSE(parse_config(text)) << text;
  auto defaults = parse_config(
      R"({"productName":"V","version":"1","identifier":"a.b","app":{"windows":[{"label":"w","url":"i","title":"t"}]}})");
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->windows[0].width, 800);
  EXPECT_EQ(defaults->windows[0].height, 600);
}

// An identifier needs at least two parts joined by single dots, none of them empty, made of ASCII
// letters, digits, hyphens and underscores. It becomes a directory name in app_dirs, so a slash or
// ".." must not get through.
TEST(Config, IdentifierRule) {
  for (const char* ok : {"com.velmorada.velmorada", "a.b", "app.velmorada-desktop", "x_1.y"})
    EXPECT_TRUE(valid_identifier(ok)) << ok;
  for (const char* bad : {"", "velmorada", ".a.b", "a..b", "a.b.", "a/b.c", "a b.c", "..", "a.\xc3\xa4"})
    EXPECT_FALSE(valid_identifier(bad)) << bad;
}

// Each directory is a base plus the identifier. The base is the XDG variable if that holds an
// absolute path, otherwise the usual folder under HOME.
TEST(AppDirs, NamedAfterTheIdentifier) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* data;
    const char* config;
    const char* cache;
  };
  const Case cases[] = {
      {{{"HOME", "/home/u"}},
       "/home/u/.local/share/com.velmorada.velmorada",
       "/home/u/.config/com.velmorada.velmorada",
       "/home/u/.cache/com.velmorada.velmorada"},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/x/data"}, {"XDG_CONFIG_HOME", "/x/cfg"}, {"XDG_CACHE_HOME", "/x/c"}},
       "/x/data/com.velmorada.velmorada",
       "/x/cfg/com.velmorada.velmorada",
       "/x/c/com.velmorada.velmorada"},
      // Relative or empty base variables are ignored, as the base-directory rules say.
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "relative"}, {"XDG_CONFIG_HOME", ""}, {"XDG_CACHE_HOME", "c"}},
       "/home/u/.local/share/com.velmorada.velmorada",
       "/home/u/.config/com.velmorada.velmorada",
       "/home/u/.cache/com.velmorada.velmorada"},
      {{{"XDG_DATA_HOME", "/x/data"}, {"XDG_CONFIG_HOME", "/x/cfg"}, {"XDG_CACHE_HOME", "/x/c"}},
       "/x/data/com.velmorada.velmorada",
       "/x/cfg/com.velmorada.velmorada",
       "/x/c/com.velmorada.velmorada"},
  };
  for (const auto& c : cases) {
    auto dirs = app_dirs("com.velmorada.velmorada", env_of(c.env));
    // Must stop the test on failure, because dirs is dereferenced below.
    ASSERT_TRUE(dirs) << c.data;
    EXPECT_EQ(dirs->data, c.data);
    // Logs have no base variable of their own: they follow the data directory, so /x/data leads to
    // /x/data/com.velmorada.velmorada/logs.
    EXPECT_EQ(dirs->log, std::filesystem::path(c.data) / "logs");
    EXPECT_EQ(dirs->config, c.config);
    EXPECT_EQ(dirs->cache, c.cache);
  }
  auto other = app_dirs("org.example.other", env_of({{"HOME", "/home/u"}}));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->data, "/home/u/.local/share/org.example.other");
  EXPECT_FALSE(app_dirs("com.velmorada.velmorada", env_of({})));
  // A relative HOME is as good as none: no base can be built on it, so the whole call fails.
  EXPECT_FALSE(app_dirs("com.velmorada.velmorada", env_of({{"HOME", "relative"}})));
  // Without a home, every base the rules would put under it must be given.
  EXPECT_FALSE(
      app_dirs("com.velmorada.velmorada", env_of({{"XDG_DATA_HOME", "/x/data"}, {"XDG_CONFIG_HOME", "/x/cfg"}})));
}
