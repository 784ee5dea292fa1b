// Reading command arguments: order, keys, types, and the exact texts the interface receives.
#include <gtest/gtest.h>

#include "args/args.hpp"

using namespace velmorada;

namespace {
// Gives the text of a failed read. A read that succeeds gives "(no failure)", so the comparison
// fails with a readable text and error() is not called on a result that has none.
template <class T>
std::string failure(const Result<T>& read) {
  return read ? "(no failure)" : read.error().display();
}
}  // namespace

TEST(Args, TextsOfEveryArgumentFailure) {
  // Args takes a pointer to the payload, and the cases capture these two by reference, so both
  // must live until the loop at the end has run every read.
  Json search = Json::parse(R"({"domain":"a","token":"t","query":"","first":"10"})");
  Json empty = Json::object();
  struct Case {
    const char* what;
    std::function<std::string()> read;
    std::string text;
  };
  std::vector<Case> cases{
      {"first missing key wins",
       [&] {
         args::Args a("save_token", &empty);
         // Both keys are missing; the one listed first in read_all is the one reported.
         return failure(args::read_all(a.text("storeId"), a.text("token")));
       },
       "invalid args `storeId` for command `save_token`: command save_token missing required key storeId"},
      {"wrong type",
       [&] {
         args::Args a("search_products", &search);
         return failure(a.opt_i64("first"));
       },
       "invalid args `first` for command `search_products`: invalid type: string \"10\", expected i64"},
      {"bytes payload",
       [&] {
         // The third argument marks a bytes payload, which changes the text although the object is
         // as empty as in the first case.
         args::Args a("save_token", &empty, true);
         return failure(a.text("storeId"));
       },
       "invalid args `storeId` for command `save_token`: command save_token expected a value for key storeId but the "
       "IPC call used a bytes payload"},
      {"array payload has no keys",
       [&] {
         Json arr = Json::array({"x"});
         args::Args a("delete_token", &arr);
         return failure(a.text("storeId"));
       },
       "invalid args `storeId` for command `delete_token`: command delete_token missing required key storeId"},
      {"null in a required text",
       [&] {
         // A key that is there with null fails on its type, not as missing; an optional read takes
         // the same null as none.
         Json j = {{"storeId", nullptr}};
         args::Args a("delete_token", &j);
         return failure(a.text("storeId"));
       },
       "invalid args `storeId` for command `delete_token`: invalid type: null, expected a string"},
      {"list of the wrong elements",
       [&] {
         Json j = {{"handles", {1}}};
         args::Args a("resolve_product_handles", &j);
         return failure(a.text_list("handles"));
       },
       "invalid args `handles` for command `resolve_product_handles`: invalid type: integer `1`, expected a string"},
      {"out of range",
       [&] {
         // 3000000000 is above the i32 limit of 2147483647, so it is the value that is refused,
         // not the type.
         Json j = {{"first", 3000000000LL}};
         args::Args a("fetch_translatable_resources", &j);
         return failure(a.opt_i32("first"));
       },
       "invalid args `first` for command `fetch_translatable_resources`: invalid value: integer `3000000000`, expected "
       "i32"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(), c.text) << c.what;
}

TEST(Args, OptionalAbsentOrNullIsNoneAndExtraKeysAreIgnored) {
  Json j = Json::parse(R"({"first":null,"extra":{"deep":[1,2]},"includeVariants":true})");
  args::Args a("search_products", &j);
  // One key is null, one is not in the payload and one has a value, so a single read covers all
  // three.
  auto read = args::read_all(a.opt_i64("first"), a.opt_bool("includeVariantMetafields"), a.opt_bool("includeVariants"));
  ASSERT_TRUE(read) << read.error().display();
  auto [first, variant_metafields, variants] = *read;
  EXPECT_FALSE(first.has_value());
  EXPECT_FALSE(variant_metafields.has_value());
  // Comparing the optional itself also fails when it is empty, so no separate check for a value is
  // needed.
  EXPECT_EQ(variants, true);
}
