// The query-string form the bridge and the browser use.
#include <gtest/gtest.h>

#include "connect/form_urlencoded.hpp"

using namespace velmorada;

TEST(FormUrlencoded, EncodesLikeABrowserForm) {
  EXPECT_EQ(velmorada::connect::encode("/cb"), "%2Fcb");
  // The two UTF-8 bytes of é are escaped one by one.
  EXPECT_EQ(velmorada::connect::encode("a b*-._~+&=é"), "a+b*-._%7E%2B%26%3D%C3%A9");
}

TEST(FormUrlencoded, ParsesPairsInOrder) {
  using P = velmorada::connect::Pairs;
  EXPECT_EQ(velmorada::connect::parse(""), P{});
  // Empty pieces are skipped, and only the first = splits, so c keeps d=e.
  EXPECT_EQ(velmorada::connect::parse("&&a=1&&b&=x&c=d=e"), (P{{"a", "1"}, {"b", ""}, {"", "x"}, {"c", "d=e"}}));
  EXPECT_EQ(velmorada::connect::parse("k%20y=%41+%4a%"), (P{{"k y", "A J%"}}));
  // 0x28 cannot continue 0xC3, so U+FFFD replaces 0xC3 alone and the ( survives.
  EXPECT_EQ(velmorada::connect::parse("bad=%C3%28"), (P{{"bad", "\xEF\xBF\xBD("}}));
}
