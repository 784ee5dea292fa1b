// The bulk operation record: every way a platform node becomes the row the job list shows.
#include <gtest/gtest.h>

#include "commands/bulk.hpp"
#include "records/records.hpp"
#include "wire/json_write.hpp"

using namespace velmorada;
using commands::bulk::parse_bulk_operation_node;
using commands::bulk::query_from_node;

namespace {

// Expected text for a node with nothing usable in it: null, an array, a bare string and an empty
// object all end up here. The defaults show in it: no status reads as Completed, no type as
// Export, and the name keeps its "#" with nothing after it. resultUrl is written as null, while
// completedAt and meta have no key at all.
constexpr const char* kEmptyRecord =
    R"({"id":"","type":"Export","name":"Bulk Operation #","status":"Completed","count":"—","createdAt":"","resultUrl":null})";

// Takes a node through parsing, the record and back to JSON text, so one comparison covers both
// the reading of the node and the writing of the record. The argument must be valid JSON, even for
// the cases that stand for a malformed node.
std::string record_text(const char* node_json) {
  // Comparing dumped text rather than JSON values also pins the key order and the difference
  // between a null and an absent key. Reordering the fields in to_json would fail these cases.
  return wire::to_json(parse_bulk_operation_node(Json::parse(node_json))).dump();
}

}  // namespace

// Status drives most of the row. Known upper-case values get a display word, other text passes
// through unchanged, and null or absent means Completed. The count appears for Completed, Running,
// Failed and Expired but not for Created, Cancelled or an unknown status. The url is dropped for
// Cancelled yet kept for an unknown status: "completed" in lower case with objectCount "5" gives
// the count "—" and still carries its url.
TEST(BulkOperationRecord, NodesBecomeRecords) {
  struct Case {
    const char* name;
    // Raw JSON as the platform would send it. A backslash stays as written in a raw literal, so \n
    // and \" in the query texts are JSON escapes, resolved by the parser and not by the compiler.
    const char* node;
    // The whole record as compact text, with no spaces between tokens and the dash of an empty
    // count as plain UTF-8.
    const char* record;
  };
  // The name takes what follows the last slash of the id: "a/7" gives "#7", "abc" gives "#abc", a
  // trailing slash gives "#". Counts may be text or numbers: 1 and "1" give "1 object", 3.0 gives
  // "3.0 objects", "" gives " objects", and true gives "—". Meta comes from the first non-blank
  // line of the query, its short keys spelled out (k to kind, rt to resourceType). If that line is
  // no job line or does not parse, meta is left out and the rest of the record stands.
  const Case cases[] = {
      {"null", "null", kEmptyRecord},
      {"array", "[1,2]", kEmptyRecord},
      {"string", R"("gid://shopify/BulkOperation/1")", kEmptyRecord},
      {"empty object", "{}", kEmptyRecord},
      {"completed export",
       R"({"id":"gid://shopify/BulkOperation/123","type":"QUERY","status":"COMPLETED","errorCode":null,
           "createdAt":"2026-07-01T10:00:00Z","completedAt":"2026-07-01T10:05:00Z","objectCount":"42",
           "url":"https://storage.test/r.jsonl?sig=1"})",
       R"({"id":"gid://shopify/BulkOperation/123","type":"Export","name":"Bulk Operation #123","status":"Completed","count":"42 objects","createdAt":"2026-07-01T10:00:00Z","completedAt":"2026-07-01T10:05:00Z","resultUrl":"https://storage.test/r.jsonl?sig=1"})"},
      {"mutation is an import", R"({"id":"a/7","type":"MUTATION","status":"CREATED"})",
       R"({"id":"a/7","type":"Import","name":"Bulk Operation #7","status":"Created","count":"—","createdAt":"","resultUrl":null})"},
      {"lower-case mutation is an export", R"({"id":"a/7","type":"mutation","status":"RUNNING"})",
       R"({"id":"a/7","type":"Export","name":"Bulk Operation #7","status":"Running","count":"—","createdAt":"","resultUrl":null})"},
      {"canceling hides the url", R"({"id":"x/1","status":"CANCELING","objectCount":"3","url":"https://s.test/f"})",
       R"({"id":"x/1","type":"Export","name":"Bulk Operation #1","status":"Cancelled","count":"—","createdAt":"","resultUrl":null})"},
      {"canceled", R"({"id":"x/1","status":"CANCELED","url":"https://s.test/f"})",
       R"({"id":"x/1","type":"Export","name":"Bulk Operation #1","status":"Cancelled","count":"—","createdAt":"","resultUrl":null})"},
      {"cancelled (British)", R"({"id":"x/1","status":"CANCELLED","url":"https://s.test/f"})",
       R"({"id":"x/1","type":"Export","name":"Bulk Operation #1","status":"Cancelled","count":"—","createdAt":"","resultUrl":null})"},
      {"display form Cancelled hides the url too", R"({"id":"x/1","status":"Cancelled","url":"https://s.test/f"})",
       R"({"id":"x/1","type":"Export","name":"Bulk Operation #1","status":"Cancelled","count":"—","createdAt":"","resultUrl":null})"},
      {"failed keeps count 0 and url", R"({"id":"x/2","status":"FAILED","objectCount":0,"url":"https://s.test/p"})",
       R"({"id":"x/2","type":"Export","name":"Bulk Operation #2","status":"Failed","count":"0 objects","createdAt":"","resultUrl":"https://s.test/p"})"},
      {"expired keeps count and url", R"({"id":"x/3","status":"EXPIRED","objectCount":"9","url":"https://s.test/e"})",
       R"({"id":"x/3","type":"Export","name":"Bulk Operation #3","status":"Expired","count":"9 objects","createdAt":"","resultUrl":"https://s.test/e"})"},
      {"running shows its count so far", R"({"id":"x/4","status":"RUNNING","objectCount":"17"})",
       R"({"id":"x/4","type":"Export","name":"Bulk Operation #4","status":"Running","count":"17 objects","createdAt":"","resultUrl":null})"},
      {"created has no count yet", R"({"id":"x/4","status":"CREATED","objectCount":"0"})",
       R"({"id":"x/4","type":"Export","name":"Bulk Operation #4","status":"Created","count":"—","createdAt":"","resultUrl":null})"},
      {"lower-case completed passes through",
       R"({"id":"x/5","status":"completed","objectCount":"5","url":"https://s.test/c"})",
       R"({"id":"x/5","type":"Export","name":"Bulk Operation #5","status":"completed","count":"—","createdAt":"","resultUrl":"https://s.test/c"})"},
      {"empty status text passes through", R"({"id":"x/5","status":""})",
       R"({"id":"x/5","type":"Export","name":"Bulk Operation #5","status":"","count":"—","createdAt":"","resultUrl":null})"},
      {"null status reads as completed", R"({"id":"x/6","status":null,"objectCount":"2"})",
       R"({"id":"x/6","type":"Export","name":"Bulk Operation #6","status":"Completed","count":"2 objects","createdAt":"","resultUrl":null})"},
      {"absent status reads as completed", R"({"id":"x/6","objectCount":5})",
       R"({"id":"x/6","type":"Export","name":"Bulk Operation #6","status":"Completed","count":"5 objects","createdAt":"","resultUrl":null})"},
      {"empty count text", R"({"id":"x/7","status":"COMPLETED","objectCount":""})",
       R"({"id":"x/7","type":"Export","name":"Bulk Operation #7","status":"Completed","count":" objects","createdAt":"","resultUrl":null})"},
      {"count of another type", R"({"id":"x/7","status":"COMPLETED","objectCount":true})",
       R"({"id":"x/7","type":"Export","name":"Bulk Operation #7","status":"Completed","count":"—","createdAt":"","resultUrl":null})"},
      {"count of one is singular", R"({"id":"x/7","status":"COMPLETED","objectCount":1})",
       R"({"id":"x/7","type":"Export","name":"Bulk Operation #7","status":"Completed","count":"1 object","createdAt":"","resultUrl":null})"},
      {"count of one as text is singular", R"({"id":"x/7","status":"RUNNING","objectCount":"1"})",
       R"({"id":"x/7","type":"Export","name":"Bulk Operation #7","status":"Running","count":"1 object","createdAt":"","resultUrl":null})"},
      {"float count", R"({"id":"x/8","status":"COMPLETED","objectCount":3.0})",
       R"({"id":"x/8","type":"Export","name":"Bulk Operation #8","status":"Completed","count":"3.0 objects","createdAt":"","resultUrl":null})"},
      {"large float count", R"({"id":"x/8","status":"COMPLETED","objectCount":1e16})",
       R"({"id":"x/8","type":"Export","name":"Bulk Operation #8","status":"Completed","count":"1e+16 objects","createdAt":"","resultUrl":null})"},
      {"empty completedAt is left out, empty createdAt stays",
       R"({"id":"x/9","status":"COMPLETED","createdAt":"","completedAt":"","url":""})",
       R"({"id":"x/9","type":"Export","name":"Bulk Operation #9","status":"Completed","count":"—","createdAt":"","resultUrl":null})"},
      {"id without a slash", R"({"id":"abc","status":"CREATED"})",
       R"({"id":"abc","type":"Export","name":"Bulk Operation #abc","status":"Created","count":"—","createdAt":"","resultUrl":null})"},
      {"id ending in a slash", R"({"id":"gid://shopify/BulkOperation/","status":"CREATED"})",
       R"({"id":"gid://shopify/BulkOperation/","type":"Export","name":"Bulk Operation #","status":"Created","count":"—","createdAt":"","resultUrl":null})"},
      {"id of another type", R"({"id":12,"status":"CREATED"})",
       R"({"id":"","type":"Export","name":"Bulk Operation #","status":"Created","count":"—","createdAt":"","resultUrl":null})"},
      {"job line read back",
       R"({"id":"x/10","status":"COMPLETED","query":"# @meta: {\"k\":\"products_export\",\"c\":[\"handle\",\"title\"],\"v\":true}\n{ products { edges { node { id } } } }"})",
       R"({"id":"x/10","type":"Export","name":"Bulk Operation #10","status":"Completed","count":"—","createdAt":"","resultUrl":null,"meta":{"kind":"products_export","columns":["handle","title"],"includeVariants":true}})"},
      {"job line after blank lines",
       R"({"id":"x/11","status":"RUNNING","query":"\n  \n# @meta: {\"k\":\"collections_export\",\"rt\":\"COLLECTION\",\"h\":true}\n{ collections { edges { node { id } } } }"})",
       R"({"id":"x/11","type":"Export","name":"Bulk Operation #11","status":"Running","count":"—","createdAt":"","resultUrl":null,"meta":{"kind":"collections_export","resourceType":"COLLECTION","includeRowHash":true}})"},
      {"first line is not a job line",
       R"({"id":"x/12","status":"RUNNING","query":"{ products { edges { node { id } } } }\n# @meta: {\"k\":\"products_export\"}"})",
       R"({"id":"x/12","type":"Export","name":"Bulk Operation #12","status":"Running","count":"—","createdAt":"","resultUrl":null})"},
      {"job line that does not parse", R"({"id":"x/13","status":"RUNNING","query":"# @meta: {nope"})",
       R"({"id":"x/13","type":"Export","name":"Bulk Operation #13","status":"Running","count":"—","createdAt":"","resultUrl":null})"},
  };
  // The left side is a std::string, so this compares characters, not pointers. EXPECT lets the
  // loop go on after a mismatch, and the case name tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(record_text(c.node), c.record) << c.name;
}

// The result is optional, so a caller can tell "no query" from a text. Empty text counts as no
// query, the same as a missing key or a value of another type.
TEST(BulkOperationRecord, QueryTextTakenOnlyWhenNonEmptyString) {
  // The text comes back whole, with the job line still in front of the query.
  EXPECT_EQ(query_from_node(Json::parse(R"({"query":"# @meta: x\n{ a }"})")), "# @meta: x\n{ a }");
  // Blank text is not empty: nothing is trimmed before the check.
  EXPECT_EQ(query_from_node(Json::parse(R"({"query":"  "})")), "  ");
  // The last two nodes are not objects, so the lookup has to check the node's type first. The
  // array holds the word "query" as an element, which must not pass for a key.
  for (const char* node : {R"({"query":""})", R"({"query":7})", R"({"query":null})", "{}", "null", R"(["query"])"})
    EXPECT_EQ(query_from_node(Json::parse(node)), std::nullopt) << node;
}

// Integers keep their digits, and floats stay recognisable as floats. Plain notation runs from
// 0.00001 up to 1e15 in these cases; 0.000001 and 1e16 switch to an exponent, which has a plus
// sign when positive and no padding zero when negative.
TEST(BulkOperationRecord, NumbersWrittenBackFromJson) {
  struct Case {
    // The spelling decides the number type: "3.0" parses as a float and keeps its fraction, "0" as
    // an integer.
    const char* json;
    // May be spelled differently from the input but stands for the same value, as with 1e15 and
    // 1000000000000000.0.
    const char* text;
  };
  // The list type is spelled out because nested braces alone give the loop no type to deduce.
  // 18446744073709551615 is the largest unsigned 64-bit value; passing through a double would
  // round it to 18446744073709551616, so this row proves that integers stay integers.
  for (auto c : std::initializer_list<Case>{{"0", "0"},
                                            {"18446744073709551615", "18446744073709551615"},
                                            {"-12", "-12"},
                                            {"3.0", "3.0"},
                                            {"0.25", "0.25"},
                                            {"12.5", "12.5"},
                                            {"-1.5", "-1.5"},
                                            {"1e15", "1000000000000000.0"},
                                            {"1e16", "1e+16"},
                                            {"0.00001", "0.00001"},
                                            {"0.000001", "1e-6"},
                                            {"2.5e-7", "2.5e-7"},
                                            {"123456789.125", "123456789.125"},
                                            {"1.7976931348623157e308", "1.7976931348623157e+308"}})
    EXPECT_EQ(wire::write_json(Json::parse(c.json)), c.text) << c.json;
}
