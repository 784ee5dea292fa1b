// The connection-bridge settings: both accepted forms, and every unreadable section replaced by the
// defaults as a whole, with one warning.
#include <gtest/gtest.h>

#include "connect/bridge_config.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using namespace velmorada::connect;
using velmorada::testing::LogCapture;

namespace {

// Puts each table row's JSON into a new app's configuration, reads it back as bridge settings, and
// compares the complete result and the number of warnings. A section is either accepted whole or
// replaced whole, so no row expects a mix of its own values and the defaults. The constants and
// the helper stand ahead of the table because its rows are built from them at start-up, in order
// of definition.
struct Case {
  const char* name;
  const char* section;  // JSON text, or null for no section at all
  BridgeConfig want;
  // True in exactly those rows that expect kDefaults, a section that is absent included.
  bool warns;
};

const BridgeConfig kDefaults = BridgeConfig::defaults();
// The 300 is also what a section without timeoutSeconds must yield, as the "base and path only"
// row shows.
const BridgeConfig kConfigured{"https://bridge.test", "/back", 300};

BridgeConfig with_timeout(std::uint64_t t) {
  BridgeConfig c = kConfigured;
  c.timeout_seconds = t;
  return c;
}

// A timeout must be written as a whole number from 0 to 18446744073709551615; one more, a minus
// sign or even 300.0 rejects the section. Leaving it out gives 300, but an explicit null is
// rejected. In array form the position decides: base, path, then an optional timeout. An unknown
// key in an object is ignored, whereas a fourth array element is not.
const Case kCases[] = {
    {"no section", nullptr, kDefaults, true},
    {"base and path only", R"({"base":"https://bridge.test","callbackPath":"/back"})", kConfigured, false},
    {"keys in another order", R"({"timeoutSeconds":9,"callbackPath":"/back","base":"https://bridge.test"})",
     with_timeout(9), false},
    {"zero timeout", R"({"base":"https://bridge.test","callbackPath":"/back","timeoutSeconds":0})", with_timeout(0),
     false},
    {"largest timeout",
     R"({"base":"https://bridge.test","callbackPath":"/back","timeoutSeconds":18446744073709551615})",
     with_timeout(18446744073709551615ull), false},
    {"extra key ignored", R"({"base":"https://bridge.test","callbackPath":"/back","colour":"red"})", kConfigured,
     false},
    {"array of two", R"(["https://bridge.test","/back"])", kConfigured, false},
    {"array of three", R"(["https://bridge.test","/back",42])", with_timeout(42), false},
    {"timeout as text", R"({"base":"https://bridge.test","callbackPath":"/back","timeoutSeconds":"300"})", kDefaults,
     true},
    {"negative timeout", R"({"base":"https://bridge.test","callbackPath":"/back","timeoutSeconds":-1})", kDefaults,
     true},
    {"timeout with decimal point", R"({"base":"https://bridge.test","callbackPath":"/back","timeoutSeconds":300.0})",
     kDefaults, true},
    {"fractional timeout", R"({"base":"https://bridge.test","callbackPath":"/back","timeoutSeconds":300.5})", kDefaults,
     true},
    {"null timeout", R"({"base":"https://bridge.test","callbackPath":"/back","timeoutSeconds":null})", kDefaults, true},
    {"timeout beyond 64 bits",
     R"({"base":"https://bridge.test","callbackPath":"/back","timeoutSeconds":18446744073709551616})", kDefaults, true},
    {"missing callbackPath drops the good base too", R"({"base":"https://bridge.test"})", kDefaults, true},
    {"missing base", R"({"callbackPath":"/back"})", kDefaults, true},
    {"base not a string", R"({"base":5,"callbackPath":"/back"})", kDefaults, true},
    {"array of one", R"(["https://bridge.test"])", kDefaults, true},
    {"array of four", R"(["https://bridge.test","/back",1,2])", kDefaults, true},
    {"null section", "null", kDefaults, true},
    {"string section", R"("https://bridge.test")", kDefaults, true},
    {"number section", "5", kDefaults, true},
    {"boolean section", "true", kDefaults, true},
};

}  // namespace

TEST(BridgeConfig, ReadsTheSectionOrFallsBackToTheDefaultsAsAWhole) {
  auto& logs = LogCapture::get();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    logs.clear();
    velmorada::testing::TestApp app;
    // A null pointer leaves the key out altogether, while the "null section" row stores a JSON
    // null under it; the two cases reach the reader differently and must end alike.
    if (c.section) app.config["velmorada-bridge"] = Json::parse(c.section);
    // Copied after the section is in place and before it is read, so the later comparison sees
    // only changes made by reading.
    Json before = app.config;
    EXPECT_EQ(BridgeConfig::from_section(app.plugin_config(kBridgeSection)), c.want);
    EXPECT_EQ(app.config, before);  // read from a copy
    // Exactly one warning per rejected section, however much is wrong with it, and none for an
    // accepted one.
    EXPECT_EQ(logs.count({" WARN ", "velmorada_lib::bridge:", "plugin=\"velmorada-bridge\""}), c.warns ? 1u : 0u);
  }
}
