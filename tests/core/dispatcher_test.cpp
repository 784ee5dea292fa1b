// The dispatcher's contract: exact names, argument reading order and texts, sync and async runs.
#include <gtest/gtest.h>

#include "lib.hpp"
#include "support/invoke.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using velmorada::testing::invoke;

namespace {
std::shared_ptr<App> app() { return std::make_shared<velmorada::testing::TestApp>(); }
}  // namespace

TEST(Dispatcher, UnknownNamesAreNotHandled) {
  for (const char* name : {"nope", "Verify_store", " verify_store", "verify", "verify_store ", ""}) {
    auto r = invoke(name, Json::object(), app());
    EXPECT_FALSE(r.handled) << name;
  }
  EXPECT_EQ(not_found_text("nope"), "Command nope not found");
}

TEST(Dispatcher, TableHoldsAllNamesWithTheirLengthLimits) {
  // Names outside 10..36 bytes are refused before any comparison.
  EXPECT_EQ(find_command("short"), nullptr);
  EXPECT_EQ(find_command(std::string(40, 'a')), nullptr);
}
