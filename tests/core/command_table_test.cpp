// The command table's signatures against the commands and the interface: every declared key is
// read by its command, in the declared order, and the checked-in bindings are the ones the table
// gives.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dispatch/command_table.hpp"
#include "fake/fake_admin.hpp"
#include "support/interface_commands.hpp"
#include "support/invoke.hpp"
#include "support/test_app.hpp"

namespace {

using velmorada::Json;
using velmorada::dispatch::CommandEntry;
using velmorada::testing::SignatureKey;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<SignatureKey> keys_of(const CommandEntry& e) {
  auto keys = velmorada::testing::signature_keys(e);
  EXPECT_TRUE(keys.has_value()) << (keys ? "" : keys.error().display());
  return keys ? *keys : std::vector<SignatureKey>{};
}

// A value the key's reader takes. Record values are the last required keys of their commands, so
// a reader that asks more of them is never reached before the key under test.
Json sample(const std::string& type) {
  if (type.ends_with("[]")) return Json::array();
  if (type == "number") return 1;
  if (type == "boolean") return false;
  if (type.starts_with("string")) return "x";
  return Json::object();
}

// A value no reader of the type takes.
Json wrong(const std::string& type) { return type == "boolean" ? Json("x") : Json(true); }

velmorada::testing::Invocation run(const CommandEntry& e, const Json& args) {
  return velmorada::testing::invoke(e.name, args, std::make_shared<velmorada::testing::TestApp>());
}

// The argument error names the key it is about: "invalid args `first` for command ...".
std::string about(const std::string& key, const CommandEntry& e) {
  return "invalid args `" + key + "` for command `" + std::string(e.name) + "`";
}

TEST(CommandTable, EveryRequiredKeyIsReadInTheDeclaredOrder) {
  // A command that ran on would reach only this loopback fake; none may reach it.
  velmorada::testing::FakeAdmin fake;
  for (const CommandEntry& e : velmorada::dispatch::command_table()) {
    std::vector<SignatureKey> keys = keys_of(e);
    std::vector<const SignatureKey*> required;
    for (const auto& k : keys)
      if (!k.optional) required.push_back(&k);
    for (std::size_t missing = 0; missing < required.size(); ++missing) {
      // Every key before the missing one is given; the first failure must be the missing one.
      Json args = Json::object();
      for (std::size_t i = 0; i < missing; ++i) args[required[i]->key] = sample(required[i]->type);
      auto r = run(e, args);
      EXPECT_FALSE(r.ok) << e.name;
      EXPECT_TRUE(r.error().starts_with(about(required[missing]->key, e)) &&
                  r.error().ends_with("missing required key " + required[missing]->key))
          << e.name << " without " << required[missing]->key << ": " << r.error();
    }
  }
  EXPECT_TRUE(fake.requests().empty());
}

TEST(CommandTable, EveryOptionalKeyIsRead) {
  // With every required key given, an optional one of the wrong type is refused by its name: the
  // command reads it before it does anything else, so nothing reaches the (loopback) store.
  velmorada::testing::FakeAdmin fake;
  for (const CommandEntry& e : velmorada::dispatch::command_table()) {
    std::vector<SignatureKey> keys = keys_of(e);
    for (const auto& optional : keys) {
      if (!optional.optional) continue;
      Json args = Json::object();
      for (const auto& k : keys)
        if (!k.optional) args[k.key] = sample(k.type);
      args[optional.key] = wrong(optional.type);
      auto r = run(e, args);
      EXPECT_FALSE(r.ok) << e.name;
      EXPECT_TRUE(r.error().starts_with(about(optional.key, e))) << e.name << " " << optional.key << ": " << r.error();
    }
  }
  EXPECT_TRUE(fake.requests().empty());
}

TEST(CommandTable, GeneratedBindingsAreCurrent) {
  const std::string source = VELMORADA_SOURCE_DIR;
  const std::string config_path = source + "/" + velmorada::testing::kConfigurationPath;
  Json config = Json::parse(read_file(config_path));
  const Json& typegen = config["plugins"]["typegen"];
  auto text = velmorada::testing::interface_commands_ts(typegen);
  ASSERT_TRUE(text.has_value()) << text.error().display();
  // The typegen settings name the file the bindings are in.
  EXPECT_EQ(velmorada::testing::configured_commands_path(config_path, typegen),
            source + "/" + velmorada::testing::kInterfaceCommandsPath);
  EXPECT_TRUE(read_file(source + "/" + velmorada::testing::kInterfaceCommandsPath) == *text)
      << velmorada::testing::kInterfaceCommandsPath << " differs from the command table: run scripts/gen-records.sh";
}

}  // namespace
