// How a metafield's text value gets its JSON type from the metafield's type name.
#include <gtest/gtest.h>

#include "lookups/lookup_support.hpp"
#include "lookups/metafield_value.hpp"

using namespace velmorada;
using velmorada::lookups::coerce_metafield_value;
using velmorada::testing::lookups::load_fixture;

namespace {

// A JSON text nested deeper than values are taken apart.
std::string deep_array(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

TEST(MetafieldValueTyping, TableOfTypesAndValues) {
  // Each case: [what it shows, type or null, value, expected JSON written compactly]. The written
  // form tells an integer from a floating-point number (12 versus 12.0).
  for (const auto& c : load_fixture("metafield_values.json")) {
    const std::string label = c[0];
    std::optional<std::string> type;
    if (!c[1].is_null()) type = c[1].get<std::string>();
    std::string value = c[2];
    std::string expected = c[3];
    if (value == "DEEP") {
      value = deep_array(200);
      expected = Json(value).dump();
    }
    EXPECT_EQ(coerce_metafield_value(value, type).dump(), expected) << label;
  }
}

TEST(MetafieldValueTyping, NestingWithinTheLimitStillReads) {
  auto v = coerce_metafield_value(deep_array(100), std::string("json"));
  EXPECT_TRUE(v.is_array());
}
