// The answer writer gives exactly the library's compact text, fast path or not.
#include <gtest/gtest.h>

#include "wire/json_write.hpp"

using namespace velmorada;
using namespace velmorada::wire;

TEST(JsonWrite, MatchesTheLibraryTextForEveryKindOfValue) {
  std::string long_plain(100000, 'a');
  std::string long_mixed = long_plain + "\"quote\\ \n\t\x01 caf\xC3\xA9 \xE2\x80\x94 " + long_plain + "\xFF bad";
  Json cases = Json::array({
      nullptr, true, 0, -5, 18446744073709551615ull, 1.5, 0.1, 1e300, "", "plain", long_plain, long_mixed,
      "\xC3", "x\xC3", "\xE2\x80", "\xC3" "A", "\xE2\x80x\xF0\x9F\x98\x80", "\xED\xA0\x80", "\xC0\xAF",
      "\xF4\x90\x80\x80", "\x7F\x08\x0C\x1F", "\xF0\x9F\x98", Json::object(), Json::array(),
      Json::parse(R"({"z":1,"a":[1,"two",{"k":null}],"m":{"n":"\u0000\u001f"}})"),
  });
  for (const auto& c : cases)
    EXPECT_EQ(write_json(c), c.dump(-1, ' ', false, Json::error_handler_t::replace)) << c.dump().substr(0, 80);
  Json nested = {{"lines", long_mixed}, {"k\"ey", {long_plain, long_mixed}}};
  EXPECT_EQ(write_json(nested), nested.dump(-1, ' ', false, Json::error_handler_t::replace));
}
