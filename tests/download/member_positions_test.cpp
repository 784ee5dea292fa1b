// Positions kept from record to record answer every key as the record itself would: the last of a
// repeated key, nothing for a missing one, and the new record's members once its keys differ from
// the last record's in any way (another order, another key of the same length, one more or less).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "download/member_positions.hpp"
#include "wire/json_parser.hpp"

using namespace velmorada::download;
using namespace velmorada::wire;

namespace {

// The keys asked of every record, each with its slot; "b" is also asked without one.
const std::vector<std::string> kKeys = {"a", "b", "cc", "dd", "", "missing"};

struct Case {
  const char* why;
  std::vector<const char*> records;  // read one after another into the same positions
};

}  // namespace

TEST(MemberPositions, RecordsReadInTurnAnswerAsTheRecordItself) {
  const Case cases[] = {
      {"same keys, other values", {R"({"a":1,"b":2,"cc":3})", R"({"a":4,"b":5,"cc":6})"}},
      {"the same keys in another order", {R"({"a":1,"b":2,"cc":3})", R"({"cc":4,"a":5,"b":6})"}},
      {"another key of the same length in the same place", {R"({"a":1,"cc":2})", R"({"a":3,"dd":4})"}},
      {"a key left out, then back", {R"({"a":1,"b":2,"cc":3})", R"({"a":4,"cc":6})", R"({"a":7,"b":8,"cc":9})"}},
      {"one key more at the end", {R"({"a":1,"b":2})", R"({"a":3,"b":4,"a":5})"}},
      {"a repeated key, the last counts", {R"({"a":1,"b":2,"a":3})", R"({"a":4,"b":5,"a":6})", R"({"a":7,"b":8})"}},
      {"the empty key", {R"({"":1,"a":2})", R"({"a":3,"":4,"":5})"}},
      {"not an object between objects", {R"({"a":1})", R"([1,2])", R"("a")", R"({"a":2})"}},
      {"an empty object", {R"({})", R"({"a":1})", R"({})"}},
  };
  for (const Case& c : cases) {
    Arena arena;
    JsonParser parser;
    MemberPositions positions;
    for (std::size_t r = 0; r < c.records.size(); ++r) {
      const JValue* record = *parser.parse(c.records[r], arena);
      positions.read(*record);
      // Asked twice: the second time the position kept by the first answers.
      for (int round = 0; round < 2; ++round) {
        for (std::uint32_t slot = 0; slot < kKeys.size(); ++slot)
          EXPECT_EQ(positions.find(kKeys[slot], slot), record->find(kKeys[slot]))
              << c.why << ", record " << r << ", key \"" << kKeys[slot] << '"';
        EXPECT_EQ(positions.find("b", MemberPositions::kNoSlot), record->find("b")) << c.why << ", record " << r;
      }
    }
  }
}
