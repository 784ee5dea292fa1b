// The query-string form the bridge and the browser use.
#include <gtest/gtest.h>

#include "commands/connect/form_urlencoded.hpp"

using namespace velmorada;

TEST(FormUrlencoded, EncodesLikeABrowserForm) {
  EXPECT_EQ(form_urlencoded::encode("/cb"), "%2Fcb");
  EXPECT_EQ(form_urlencoded::encode("a b*-._~+&=é"), "a+b*-._%7E%2B%26%3D%C3%A9");
}

TEST(FormUrlencoded, ParsesPairsInOrder) {
  using P = form_urlencoded::Pairs;
  EXPECT_EQ(form_urlencoded::parse(""), P{});
  EXPECT_EQ(form_urlencoded::parse("&&a=1&&b&=x&c=d=e"), (P{{"a", "1"}, {"b", ""}, {"", "x"}, {"c", "d=e"}}));
  EXPECT_EQ(form_urlencoded::parse("k%20y=%41+%4a%"), (P{{"k y", "A J%"}}));
  EXPECT_EQ(form_urlencoded::parse("bad=%C3%28"), (P{{"bad", "\xEF\xBF\xBD("}}));
}
