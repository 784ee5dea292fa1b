// How a child line is placed: the type name it is grouped under and whether it belongs to the
// record it follows, read from its "__typename", "id" and "__parentId" as JValue::find reads
// them: the last of a repeated key counts, and a member that is not a string is as good as none.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "download/record.hpp"
#include "wire/json_parser.hpp"

using namespace velmorada::download;
using namespace velmorada::wire;

namespace {
// A child line attached as the line handler attaches it, with the keys found in it.
void attach(Record& record, std::string_view type_name, const JValue* child) {
  record.attach(type_name, child, ChildKeys(*child));
}
}  // namespace

TEST(Record, ChildLinesArePlacedByTheLastOfTheirKeys) {
  struct Case {
    const char* line;
    const char* type_name;
    bool belongs;  // to the record "P1", which has the child "M1" attached
  };
  const Case kCases[] = {
      {R"({"id":"gid://shopify/ProductVariant/7","__parentId":"P1"})", "ProductVariant", true},
      {R"({"__typename":"Video","id":"gid://shopify/MediaImage/7","__parentId":"P1"})", "Video", true},
      {R"({"__parentId":"M1","id":"gid://shopify/Metafield/1"})", "Metafield", true},
      {R"({"__parentId":"P2"})", "child", false},
      // The last of a repeated key, string or not.
      {R"({"__parentId":"P2","__parentId":"P1"})", "child", true},
      {R"({"__parentId":"P1","__parentId":"P2"})", "child", false},
      {R"({"__parentId":"P1","__parentId":null})", "child", false},
      {R"({"__typename":"Video","__typename":7,"id":"gid://shopify/Model3d/1","__parentId":"P1"})", "Model3d", true},
      {R"({"id":"gid://shopify/Other/1","id":"gid://shopify/ProductVariant/1","__parentId":"P1"})", "ProductVariant",
       true},
      {R"({"id":"gid://shopify/ProductVariant/1","id":{"a":1},"__parentId":"P1"})", "child", true},
      // Keys that are one byte off, or as long as another key.
      {R"({"__parentIds":"P1","__parentI":"P1","__typenamE":"X","ids":"gid://shopify/A/1"})", "child", false},
      {R"({"__typename":"P1","__parentId":"X","id":"P1"})", "P1", false},
      {R"({"id":"gid://shopify//1","__parentId":"P1"})", "child", true},
      {R"({"id":"gid://Shopify/Product/1","__parentId":"P1"})", "child", true},
      {R"(["__parentId","P1"])", "child", false},
  };
  Arena arena;
  JsonParser parser;
  const JValue* product = *parser.parse(R"({"id":"P1","title":"t"})", arena);
  const JValue* media = *parser.parse(R"({"id":"M1","__parentId":"P1"})", arena);
  Record record(product);
  attach(record, "MediaImage", media);
  for (const Case& c : kCases) {
    const JValue* child = *parser.parse(c.line, arena);
    const ChildKeys keys(*child);
    EXPECT_EQ(child_type_name(keys), c.type_name) << c.line;
    EXPECT_EQ(record.is_parent_of(keys), c.belongs) << c.line;
  }
}

// A record whose id is not a string has no child of its own: only a line under one of its
// children belongs to it.
TEST(Record, ARecordWithoutAStringIdOwnsOnlyItsChildrensLines) {
  Arena arena;
  JsonParser parser;
  for (const char* line : {R"({"id":7})", R"({"title":"t"})", R"({"id":"P0","id":null})"}) {
    Record record(*parser.parse(line, arena));
    attach(record, "MediaImage", *parser.parse(R"({"id":"M1"})", arena));
    EXPECT_FALSE(record.is_parent_of(ChildKeys(**parser.parse(R"({"__parentId":"7"})", arena)))) << line;
    EXPECT_FALSE(record.is_parent_of(ChildKeys(**parser.parse(R"({"__parentId":"P0"})", arena)))) << line;
    EXPECT_TRUE(record.is_parent_of(ChildKeys(**parser.parse(R"({"__parentId":"M1"})", arena)))) << line;
  }
}

// One Record serves a download's records one after another: what the next record shows of its
// children is its own, whatever the one before it had.
TEST(Record, ANewRecordShowsOnlyItsOwnChildren) {
  Arena arena;
  JsonParser parser;
  auto parse = [&](const char* line) { return *parser.parse(line, arena); };
  const char* kImage = R"({"image":{"url":"u"},"__parentId":"P1"})";
  Record record(parse(R"({"id":"P1"})"));
  attach(record, "ProductVariant", parse(R"({"id":"V1","__parentId":"P1"})"));
  attach(record, "MediaImage", parse(kImage));
  attach(record, "Metafield", parse(R"({"__parentId":"P1"})"));
  ASSERT_EQ(record.type_names(), (std::vector<std::string_view>{"MediaImage", "Metafield", "ProductVariant"}));
  ASSERT_EQ(record.media().size(), 1u);

  struct Case {
    const char* record;
    std::vector<std::string_view> type_names;  // after one "Metafield" child of its own
    std::size_t metafields;
    bool v1_is_a_child;  // a line under "V1" belongs to it
  };
  const Case kCases[] = {
      {R"({"id":"P2"})", {"Metafield"}, 1, false},
      {R"({"id":"P3","_children":{"ProductVariant":[{"id":"V1"}],"Metafield":[{},{}]}})",
       {"Metafield", "ProductVariant"},
       3,
       true},
      {R"({"id":"P4","_children":{"Metafield":[{}],"Metafield":[{},{}]}})", {"Metafield"}, 3, false},
      {R"({"id":7})", {"Metafield"}, 1, false},
  };
  std::string before = R"({"__parentId":"P1"})";
  for (const Case& c : kCases) {
    record.start(parse(c.record));
    EXPECT_EQ(record.group("MediaImage"), nullptr) << c.record;
    EXPECT_TRUE(record.media().empty()) << c.record;
    // Not even a line under the record before it.
    EXPECT_FALSE(record.is_parent_of(ChildKeys(*parse(before.c_str())))) << c.record;
    before = std::string(R"({"__parentId":")") + std::string(c.record).substr(7, 2) + "\"}";
    attach(record, "Metafield", parse(R"({"__parentId":"x"})"));
    EXPECT_EQ(record.type_names(), c.type_names) << c.record;
    ASSERT_NE(record.group("Metafield"), nullptr) << c.record;
    EXPECT_EQ(record.group("Metafield")->size(), c.metafields) << c.record;
    EXPECT_EQ(record.is_parent_of(ChildKeys(*parse(R"({"__parentId":"V1"})"))), c.v1_is_a_child) << c.record;
    // Its own media still count.
    attach(record, "MediaImage", parse(R"({"image":{"url":"u"},"__parentId":"P2"})"));
    EXPECT_EQ(record.media().size(), std::string_view(c.record).starts_with(R"({"id":"P2")") ? 1u : 0u) << c.record;
  }
}
