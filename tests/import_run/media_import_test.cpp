// An edited export imported through the real commands into a store that keeps its media: the
// product's media are looked up, the plan is built with them, its upsert step is uploaded and run,
// and the store applies productSet's `files` as the platform does. Media the file did not change
// keep their ids (a video the file cannot show included); only a new image gets a new one.
#include <gtest/gtest.h>

#include "csv/row_hash.hpp"
#include "fake/fake_admin.hpp"
#include "fake/store_catalogue.hpp"
#include "support/invoke.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using velmorada::testing::FakeAdmin;
using velmorada::testing::invoke;
using velmorada::testing::StoreCatalogue;

namespace {

constexpr const char* kToken = "shpat_media_import_token";
constexpr const char* kProduct = "gid://shopify/Product/1";
constexpr const char* kCollection = "gid://shopify/Collection/8";
const std::string kFront = "https://cdn.shopify.test/files/front.jpg?v=1";
const std::string kBack = "https://cdn.shopify.test/files/back.jpg?v=1";

Json auth(Json args) {
  args["domain"] = FakeAdmin::kShop;
  args["token"] = kToken;
  return args;
}

const std::vector<std::string> kHeaders = {"handle",    "title", "vendor", "image1Src", "image1Alt", "image2Src",
                                           "image2Alt", "TYPE",  "ORDER",  "id",        "HASH",      "COMMAND"};

// The product row as the export writes it: the media's image URLs and alt texts, and its hash over
// the data cells and the ORDER cell.
std::vector<std::string> exported_row() {
  std::vector<std::string> row = {"tee", "Tee",     "Acme", kFront,   "Front", kBack,
                                  "",    "PRODUCT", "",     kProduct, "",      "UPDATE"};
  std::vector<std::string> hashed(row.begin(), row.begin() + 7);
  hashed.push_back(row[8]);
  row[10] = csv::row_hash(hashed).value();
  return row;
}

class MediaImport : public ::testing::Test {
 protected:
  void SetUp() override {
    store.add_product(kProduct, {{"gid://shopify/MediaImage/101", "IMAGE", kFront, "Front"},
                                 {"gid://shopify/Video/102", "VIDEO", std::nullopt, std::nullopt},
                                 {"gid://shopify/MediaImage/103", "IMAGE", kBack, std::nullopt}});
    store.add_collection({kCollection,
                          "https://cdn.shopify.test/files/summer.jpg?v=5",
                          "Sun",
                          {{kProduct, "tee"}, {"gid://shopify/Product/2", "hat"}}});
    store.serve(fake);
  }

  Json run(const std::string& name, const Json& args) {
    auto r = invoke(name, args, app);
    EXPECT_TRUE(r.handled) << name;
    EXPECT_TRUE(r.ok) << name << ": " << r.json;
    return r.ok ? r.value() : Json();
  }

  // The interface's way: the media of the products the plan writes, then the plan with them, then
  // its upsert step through the bulk import.
  Json import_products(const std::vector<std::string>& row) {
    Json args = {{"headers", kHeaders},
                 {"rows", Json::array({row})},
                 {"productMetafieldDefs", Json::array()},
                 {"variantMetafieldDefs", Json::array()},
                 {"metaobjectLabels", Json::array()},
                 {"categoryLabels", Json::array()},
                 {"variantProducts", Json::array()}};
    args["productMedia"] = run("resolve_product_media", auth({{"productGids", {kProduct}}}));
    Json plan = run("build_import_plan", args);
    velmorada::testing::record_plan_steps(plan);
    if (plan["upsert"].is_object())
      run("start_bulk_import",
          auth({{"mutationString", plan["upsert"]["mutation"]}, {"jsonlContent", plan["upsert"]["jsonl"]}}));
    return plan;
  }

  std::vector<std::string> media_ids() {
    std::vector<std::string> ids;
    for (const auto& m : store.media(kProduct)) ids.push_back(m.id);
    return ids;
  }

  FakeAdmin fake;
  StoreCatalogue store;
  std::shared_ptr<velmorada::testing::TestApp> app = std::make_shared<velmorada::testing::TestApp>();
};

}  // namespace

TEST_F(MediaImport, AnEditElsewhereInTheRowKeepsEveryMedia) {
  auto row = exported_row();
  row[2] = "Acme Ltd";
  Json plan = import_products(row);
  ASSERT_EQ(plan["upsertProductCount"], 1) << plan.dump();
  EXPECT_EQ(plan["upsert"]["jsonl"].get<std::string>().find("files"), std::string::npos);
  EXPECT_EQ(media_ids(), (std::vector<std::string>{"gid://shopify/MediaImage/101", "gid://shopify/Video/102",
                                                   "gid://shopify/MediaImage/103"}));
}

TEST_F(MediaImport, MovedImagesKeepTheirIdsAndOnlyANewOneIsMadeAgain) {
  // The back image moves to the front (its address without the query string, as a spreadsheet may
  // leave it), the front image gives way to a new file, and the video stays.
  auto row = exported_row();
  row[3] = "https://cdn.shopify.test/files/back.jpg";
  row[4] = "Back";
  row[5] = "https://img.example/side.png";
  row[6] = "Side";
  import_products(row);
  auto media = store.media(kProduct);
  ASSERT_EQ(media.size(), 3u);
  EXPECT_EQ(media[0], (StoreCatalogue::Media{"gid://shopify/MediaImage/103", "IMAGE", kBack, "Back"}));
  EXPECT_EQ(media[1].id, "gid://shopify/Video/102");
  EXPECT_EQ(media[2].alt, std::optional<std::string>("Side"));
  for (const char* old : {"gid://shopify/MediaImage/101", "gid://shopify/MediaImage/103", "gid://shopify/Video/102"})
    EXPECT_NE(media[2].id, old);

  // Exported again and re-imported with another edit, nothing of the media changes.
  std::vector<std::string> again = {"tee",  "Tee",     "Acme Ltd", *media[0].url, "Back", *media[2].url,
                                    "Side", "PRODUCT", "",         kProduct,      "",     "UPDATE"};
  auto before = media_ids();
  Json plan = import_products(again);
  EXPECT_EQ(plan["upsert"]["jsonl"].get<std::string>().find("files"), std::string::npos);
  EXPECT_EQ(media_ids(), before);
}

TEST_F(MediaImport, ACollectionsMembersAloneGoToTheMembershipCallsAndItsImageStays) {
  const std::vector<std::string> headers = {"handle", "title", "type", "products", "imageSrc", "imageAlt",
                                            "TYPE",   "ORDER", "id",   "HASH",     "COMMAND"};
  std::vector<std::string> row = {
      "summer", "Summer",    "CUSTOM", "tee,hat", "https://cdn.shopify.test/files/summer.jpg?v=5", "Sun", "COLLECTION",
      "",       kCollection, "",       "UPDATE"};
  row[9] = csv::row_hash(std::vector<std::string>(row.begin(), row.begin() + 6)).value();
  auto plan_for = [&](const std::vector<std::string>& r) {
    Json args = {{"headers", headers},
                 {"rows", Json::array({r})},
                 {"collectionMetafieldDefs", Json::array()},
                 {"productDefs", Json::array()},
                 {"variantDefs", Json::array()},
                 {"metaobjectLabels", Json::array()},
                 {"productHandles", run("resolve_product_handles", auth({{"handles", {"tee"}}}))},
                 {"collectionMembers", run("read_collection_members", auth({{"collectionIds", {kCollection}}}))}};
    Json plan = run("build_collection_import_plan", args);
    velmorada::testing::record_plan_steps(plan);
    return plan;
  };
  fake.on_data("products",
               {{"products", {{"edges", Json::array({{{"node", {{"id", kProduct}, {"handle", "tee"}}}}})}}}});

  auto members_only = row;
  members_only[3] = "tee";
  Json plan = plan_for(members_only);
  EXPECT_TRUE(plan["update"].is_null()) << plan.dump();
  EXPECT_EQ(plan["membership"], Json::parse(R"([{"id":"gid://shopify/Collection/8","handle":null,"add":[],
      "remove":["gid://shopify/Product/2"]}])"));

  auto title_too = members_only;
  title_too[1] = "Summer sale";
  plan = plan_for(title_too);
  ASSERT_TRUE(plan["update"].is_object()) << plan.dump();
  EXPECT_EQ(Json::parse(plan["update"]["jsonl"].get<std::string>()),
            Json::parse(R"({"input":{"handle":"summer","id":"gid://shopify/Collection/8","title":"Summer sale"}})"));
}
