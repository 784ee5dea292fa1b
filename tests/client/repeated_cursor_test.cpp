// Every paging loop stops with an error when the store hands back a cursor it gave before,
// instead of asking for the same page for ever (one such loop once sent 201 requests in ten
// seconds). Each pager is run through its command against a fake that always answers "more, after
// the same cursor".
#include <gtest/gtest.h>

#include "fake/fake_admin.hpp"
#include "graphql/client.hpp"
#include "support/invoke.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using namespace velmorada::testing;

namespace {

const Json kSamePage = {{"hasNextPage", true}, {"endCursor", "c-1"}};

}  // namespace

TEST(RepeatedCursor, EveryPagerStops) {
  struct Case {
    const char* command;
    Json args;  // besides domain and token
    const char* root_field;
    Json data;
  };
  const std::vector<Case> cases = {
      {"get_product_metafield_definitions",
       Json::object(),
       "metafieldDefinitions",
       {{"metafieldDefinitions", {{"edges", Json::array()}, {"pageInfo", kSamePage}}}}},
      {"build_translation_import_plan",
       {{"resourceType", "PRODUCT"}, {"targetLocale", "fr"}, {"headers", Json::array()}, {"rows", Json::array()}},
       "translatableResources",
       {{"translatableResources", {{"edges", Json::array()}, {"pageInfo", kSamePage}}}}},
      {"probe_max_image_count",
       {{"filter", ""}},
       "products",
       {{"products", {{"edges", Json::array()}, {"pageInfo", kSamePage}}}}},
      {"fetch_metaobjects",
       {{"typeName", "colour"}},
       "metaobjects",
       {{"metaobjects", {{"nodes", Json::array()}, {"pageInfo", kSamePage}}}}},
      {"list_metaobject_definitions",
       Json::object(),
       "metaobjectDefinitions",
       {{"metaobjectDefinitions", {{"nodes", Json::array()}, {"pageInfo", kSamePage}}}}},
      {"resolve_taxonomy_categories",
       {{"names", {"Shirts"}}},
       "taxonomy",
       {{"taxonomy", {{"categories", {{"nodes", Json::array()}, {"pageInfo", kSamePage}}}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    FakeAdmin fake;
    fake.on_data(c.root_field, c.data);
    Json args = c.args;
    args["domain"] = FakeAdmin::kShop;
    args["token"] = "shpat_t";
    auto r = invoke(c.command, args, std::make_shared<TestApp>(), std::chrono::seconds(20));
    EXPECT_EQ(r.error(), graphql::kRepeatedCursorText);
    std::size_t pages = 0;
    for (const auto& req : fake.graphql_requests()) pages += req.root_field == c.root_field;
    EXPECT_EQ(pages, 2u) << "the first page, then the one after the cursor that came back";
  }
}
