// Product media keep their identity through an import: the `files` of an existing product's
// productSet line list its media by id (productSet deletes every media it is not sent and makes a
// new one of every `originalSource`), and are left out when the row shows the images it has. A
// collection's image is sent only when its cells differ from the image it has, and a change of
// members alone goes only to the membership calls.
#include <gtest/gtest.h>

#include <map>

#include "csv/row_hash.hpp"
#include "plan_fixture.hpp"

namespace {

using namespace plan_fixture;

// Used both as the product row's default id and as the productId of the media entry. The two have
// to agree, or the product counts as one whose media were not read.
constexpr const char* kProduct = "gid://shopify/Product/1";

// A store image as the productMedia argument lists it. Without a third argument its alt is null,
// meaning the store has no alt text for it.
Json image(const std::string& id, const std::string& url, Json alt = nullptr) {
  return {{"id", "gid://shopify/MediaImage/" + id}, {"mediaContentType", "IMAGE"}, {"url", url}, {"alt", alt}};
}
// A medium that is not an image. With a null url no image cell can refer to it, so the plan can
// keep it only by its id.
Json other(const std::string& gid, const std::string& type) {
  return {{"id", gid}, {"mediaContentType", type}, {"url", nullptr}, {"alt", nullptr}};
}

// Both URLs carry a version query, which the cases below drop or change to show that it does not
// count when a cell is matched to a medium.
const std::string kUrlA = "https://cdn.test/a.jpg?v=1";
const std::string kUrlB = "https://cdn.test/b.jpg?v=1";
const Json kA = image("1", kUrlA, "Front");
const Json kB = image("2", kUrlB);
const Json kC = image("7", "https://cdn.test/c.jpg?v=3");
const Json kVideo = other("gid://shopify/Video/3", "VIDEO");
const Json kExternal = other("gid://shopify/ExternalVideo/4", "EXTERNAL_VIDEO");
const Json kModel = other("gid://shopify/Model3d/5", "MODEL_3D");
// An image without a URL yet: no cell can show it, so its absence from the row must not be taken
// as a removal.
const Json kProcessing = {
    {"id", "gid://shopify/MediaImage/6"}, {"mediaContentType", "IMAGE"}, {"url", nullptr}, {"alt", nullptr}};

// A product row with two image columns and one variant row whose price was edited: the line is
// planned for the price, whatever the images say.
const std::vector<std::string> kHeaders = {"title",         "image1Src", "image1Alt", "image2Src", "image2Alt", "price",
                                           "variantsCount", "TYPE",      "ORDER",     "id",        "COMMAND"};

// Pads the given image cells to four and adds the rest, eleven cells in the order of kHeaders. An
// empty id stands for a new product: the row's command becomes CREATE and the variant loses its id
// too.
Json product_rows(const std::vector<std::string>& images, const std::string& id = kProduct) {
  std::vector<std::string> product = {"Tee"};
  for (std::size_t i = 0; i < 4; ++i) product.push_back(i < images.size() ? images[i] : "");
  for (const char* c : {"", "1", "PRODUCT", ""}) product.emplace_back(c);
  product.push_back(id);
  product.emplace_back(id.empty() ? "CREATE" : "UPDATE");
  Json variant = Json::array(
      {"", "", "", "", "", "12.50", "", "PRODUCT_VARIANT", "1", "gid://shopify/ProductVariant/11", "UPDATE"});
  // Index 9 is the id column of kHeaders.
  if (id.empty()) variant[9] = "";
  return Json::array({product, variant});
}

// A null media argument leaves productMedia out altogether, which is a different input from a list
// that lacks the product; both are tested below.
Json plan_args(const Json& rows, const Json& media) {
  Json args = {{"headers", kHeaders},
               {"rows", rows},
               {"productMetafieldDefs", Json::array()},
               {"variantMetafieldDefs", Json::array()},
               {"metaobjectLabels", Json::array()},
               {"categoryLabels", Json::array()},
               {"variantProducts", Json::array()}};
  if (!media.is_null()) args["productMedia"] = media;
  return args;
}

// The productSet input of the plan's only line.
Sorted only_input(const Json& plan) {
  // This is an EXPECT followed by a return because a fatal ASSERT compiles only in functions that
  // return void. The caller gets an empty value and its own checks then report the rest.
  EXPECT_TRUE(plan["upsert"].is_object()) << plan.dump();
  if (!plan["upsert"].is_object()) return Sorted();
  auto lines = lines_of(plan["upsert"]["jsonl"]);
  EXPECT_EQ(lines.size(), 1u);
  return lines.empty() ? Sorted() : lines[0]["input"];
}

// A cell whose URL matches a store image, query string aside, goes by that image's id; any other
// URL goes as originalSource. An alt is sent only when its cell is filled, and an empty one counts
// as no change. If the outcome equals what the store has, files is left out.
TEST(ProductMediaPlan, ImagesGoByTheIdOfTheMediaTheProductHas) {
  struct Case {
    const char* name;
    std::vector<std::string> cells;  // image1Src, image1Alt, image2Src, image2Alt
    Json media;                      // the store's, in its order
    const char* files;               // the expected `files`, or null when left out
  };
  // When images move, they fill the image places in cell order while other media hold theirs: with
  // A, video, B in the store and B, A in the cells, the list is 2, video, 1. A blank cell removes
  // an image only if the columns could have shown it. With A and B in the store and only A in the
  // row, B goes; with A, B and C and two columns, C stays. A row with no images at all changes
  // nothing.
  const std::vector<Case> cases = {
      {"kept: the price edit sends no files", {kUrlA, "Front", kUrlB, ""}, {kA, kB}, nullptr},
      {"kept when the query string differs or is gone",
       {"https://cdn.test/a.jpg", "", "https://cdn.test/b.jpg?v=9", ""},
       {kA, kB},
       nullptr},
      {"re-ordered",
       {kUrlB, "", kUrlA, "Front"},
       {kA, kB},
       R"([{"id":"gid://shopify/MediaImage/2"},{"alt":"Front","id":"gid://shopify/MediaImage/1"}])"},
      {"one added in an empty column",
       {kUrlA, "Front", "https://img.example/new.png", "New"},
       {kA},
       R"([{"alt":"Front","id":"gid://shopify/MediaImage/1"},
           {"alt":"New","contentType":"IMAGE","originalSource":"https://img.example/new.png"}])"},
      {"one removed", {kUrlA, "Front", "", ""}, {kA, kB}, R"([{"alt":"Front","id":"gid://shopify/MediaImage/1"}])"},
      {"alt text edited",
       {kUrlA, "Lit", kUrlB, ""},
       {kA, kB},
       R"([{"alt":"Lit","id":"gid://shopify/MediaImage/1"},{"id":"gid://shopify/MediaImage/2"}])"},
      {"one replaced by a new file",
       {kUrlA, "Front", "https://img.example/b2.png", ""},
       {kA, kB},
       R"([{"alt":"Front","id":"gid://shopify/MediaImage/1"},
           {"contentType":"IMAGE","originalSource":"https://img.example/b2.png"}])"},
      {"non-image media present, images unchanged",
       {kUrlA, "", kUrlB, ""},
       {kVideo, kA, kExternal, kB, kModel},
       nullptr},
      {"non-image media stay where they stand when images move",
       {kUrlB, "", kUrlA, ""},
       {kA, kVideo, kB, kExternal, kModel},
       R"([{"id":"gid://shopify/MediaImage/2"},{"id":"gid://shopify/Video/3"},{"id":"gid://shopify/MediaImage/1"},
           {"id":"gid://shopify/ExternalVideo/4"},{"id":"gid://shopify/Model3d/5"}])"},
      {"non-image media kept when an image is removed",
       {kUrlB, "", "", ""},
       {kVideo, kA, kB},
       R"([{"id":"gid://shopify/Video/3"},{"id":"gid://shopify/MediaImage/2"}])"},
      {"an image still processing is kept",
       {kUrlA, "", "https://img.example/new.png", ""},
       {kA, kProcessing},
       R"([{"id":"gid://shopify/MediaImage/1"},{"id":"gid://shopify/MediaImage/6"},
           {"contentType":"IMAGE","originalSource":"https://img.example/new.png"}])"},
      {"images beyond the file's image columns: unchanged", {kUrlA, "", kUrlB, ""}, {kA, kB, kC}, nullptr},
      {"images beyond the file's image columns are kept when the shown ones move",
       {kUrlB, "", kUrlA, ""},
       {kA, kB, kC},
       R"([{"id":"gid://shopify/MediaImage/2"},{"id":"gid://shopify/MediaImage/1"},{"id":"gid://shopify/MediaImage/7"}])"},
      {"a row without images keeps the product's", {"", "", "", ""}, {kA, kB}, nullptr},
      {"the store has no such product",
       {kUrlA, "Front", "", ""},
       nullptr,
       R"([{"alt":"Front","contentType":"IMAGE","originalSource":"https://cdn.test/a.jpg?v=1"}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The outer braces make a list of one entry. A null media value says the store was asked and
    // has no such product, so the images go by source; a product without any entry gets the
    // warning tested below.
    Json media = {{{"productId", kProduct}, {"media", c.media}}};
    Json plan = run_command("build_import_plan", plan_args(product_rows(c.cells), media));
    Sorted input = only_input(plan);
    // JSON arrays compare in order, so this pins the position of each medium as well as its
    // presence.
    if (c.files) EXPECT_EQ(input["files"], Sorted::parse(c.files));
    else EXPECT_FALSE(input.contains("files")) << input.dump();
    // The price edit has to survive in every case, whether or not files are sent.
    EXPECT_EQ(input["variants"][0]["price"], "12.50");
    EXPECT_EQ(plan["guardWarnings"], Json::array());
  }
}

TEST(ProductMediaPlan, ImagesOfAProductWhoseMediaWereNotReadAreNotWritten) {
  // Sent without its media, the images would replace every media of the product.
  std::vector<std::string> cells = {kUrlA, "Front", "https://img.example/new.png", ""};
  // Two ways for the media to be unread: the productMedia key is absent, or the list is there but
  // speaks only of product 9.
  for (const Json& media :
       {Json(), Json::array({{{"productId", "gid://shopify/Product/9"}, {"media", Json::array()}}})}) {
    Json plan = run_command("build_import_plan", plan_args(product_rows(cells), media));
    Sorted input = only_input(plan);
    EXPECT_FALSE(input.contains("files")) << input.dump();
    EXPECT_EQ(input["variants"][0]["price"], "12.50");
    // Only the images are held back, even the one whose cell may be the product's own, since
    // without the store's list the plan cannot tell. The price above still goes out.
    EXPECT_EQ(plan["guardWarnings"],
              Json::array({"product \"Tee\": images not written — the product's media were not read from the store, "
                           "and productSet replaces the whole media list (videos and 3D models included); its other "
                           "edits go ahead."}));
  }
}

TEST(ProductMediaPlan, ANewProductSendsItsImagesBySource) {
  // The empty id makes this a CREATE, and productMedia is left out. Unlike for an existing product
  // this brings no warning, because a new product has no media to lose.
  Json plan =
      run_command("build_import_plan", plan_args(product_rows({"https://img.example/a.png", "A", "", ""}, ""), Json()));
  EXPECT_EQ(only_input(plan)["files"],
            Sorted::parse(R"([{"alt":"A","contentType":"IMAGE","originalSource":"https://img.example/a.png"}])"));
  EXPECT_EQ(plan["guardWarnings"], Json::array());
}

// Collections: a custom collection exported with its members and image, hashed as the export does.
const std::vector<std::string> kCollectionHeaders = {"handle", "title", "type", "products", "imageSrc", "imageAlt",
                                                     "TYPE",   "ORDER", "id",   "HASH",     "COMMAND"};
constexpr const char* kCollection = "gid://shopify/Collection/8";
constexpr const char* kImageUrl = "https://cdn.test/summer.jpg?v=5";

// Builds the row as an untouched export. Tests edit its cells afterwards and leave HASH alone, and
// that mismatch is what marks the row as changed; hashing after the edit would make it look
// unchanged.
std::vector<std::string> exported_collection_row() {
  std::vector<std::string> row = {"summer",     "Summer", "CUSTOM",    "tee,hat", kImageUrl, "Sun",
                                  "COLLECTION", "",       kCollection, "",        "UPDATE"};
  // The hash covers the first six cells, handle to imageAlt, and not TYPE, ORDER, id, HASH or
  // COMMAND. It lands at index 9, the HASH column, so a new data column would move both numbers.
  std::vector<std::string> data(row.begin(), row.begin() + 6);
  row[9] = velmorada::csv::row_hash(data).value();
  return row;
}

// Describes the collection as the store holds it now. By default its image is the one in the
// exported row, so a test that changes only members or title has no image difference.
Json store_entry(const std::vector<std::string>& handles, Json image_src = kImageUrl, Json image_alt = "Sun") {
  Json ids = Json::array();
  // Turns handles into ids in the same order, keeping productIds and productHandles parallel. A
  // handle missing from this map makes at() throw.
  const std::map<std::string, std::string> gids = {{"tee", "gid://shopify/Product/1"},
                                                   {"hat", "gid://shopify/Product/2"},
                                                   {"cap", "gid://shopify/Product/3"},
                                                   {"cup", "gid://shopify/Product/4"}};
  for (const auto& h : handles) ids.push_back(gids.at(h));
  return {{"collectionId", kCollection},
          {"productIds", ids},
          {"productHandles", handles},
          {"imageSrc", image_src},
          {"imageAlt", image_alt}};
}

// The productHandles list resolves the handles typed in the products cell. It has no cup, which
// only the store's own entry names, with its id beside it. A null store leaves collectionMembers
// out, as when the collection was not read.
Json collection_args(const std::vector<std::string>& row, const Json& store) {
  Json args = {{"headers", kCollectionHeaders},
               {"rows", Json::array({row})},
               {"collectionMetafieldDefs", Json::array()},
               {"productDefs", Json::array()},
               {"variantDefs", Json::array()},
               {"metaobjectLabels", Json::array()},
               {"productHandles", Json::array({{{"handle", "tee"}, {"gid", "gid://shopify/Product/1"}},
                                               {{"handle", "hat"}, {"gid", "gid://shopify/Product/2"}},
                                               {{"handle", "cap"}, {"gid", "gid://shopify/Product/3"}}})}};
  if (!store.is_null()) args["collectionMembers"] = Json::array({store});
  return args;
}

TEST(CollectionImagePlan, TheImageIsSentOnlyWhenItsCellsDifferFromTheCollectionsImage) {
  struct Case {
    const char* name;
    std::string src, alt;
    Json store;
    const char* image;  // the expected `image`, or null when left out
  };
  // If either cell differs, both are sent: with only the alt edited to Beach, the line still
  // carries the unchanged src. An empty alt cell or a different query string is no difference.
  // Unlike a product's images, a collection's image is sent even when the collection was not read.
  const std::vector<Case> cases = {
      {"unchanged", kImageUrl, "Sun", store_entry({"tee", "hat"}), nullptr},
      {"unchanged but for the query string", "https://cdn.test/summer.jpg", "Sun", store_entry({"tee", "hat"}),
       nullptr},
      {"empty alt cell keeps the store's", kImageUrl, "", store_entry({"tee", "hat"}), nullptr},
      {"changed", "https://img.example/winter.png", "Sun", store_entry({"tee", "hat"}),
       R"({"altText":"Sun","src":"https://img.example/winter.png"})"},
      {"alt changed", kImageUrl, "Beach", store_entry({"tee", "hat"}),
       R"({"altText":"Beach","src":"https://cdn.test/summer.jpg?v=5"})"},
      {"the collection has no image", kImageUrl, "Sun", store_entry({"tee", "hat"}, nullptr, nullptr),
       R"({"altText":"Sun","src":"https://cdn.test/summer.jpg?v=5"})"},
      {"the collection was not read", kImageUrl, "Sun", Json(),
       R"({"altText":"Sun","src":"https://cdn.test/summer.jpg?v=5"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto row = exported_collection_row();
    row[1] = "Summer sale";  // the edit that makes the row planned
    row[4] = c.src;
    row[5] = c.alt;
    Json plan = run_command("build_collection_import_plan", collection_args(row, c.store));
    // Without the title edit the row would match its hash and there might be no line to look into,
    // so a missing update ends the test here.
    ASSERT_TRUE(plan["update"].is_object()) << plan.dump();
    auto lines = lines_of(plan["update"]["jsonl"]);
    ASSERT_EQ(lines.size(), 1u);
    const Sorted& input = lines[0]["input"];
    // Shows that the line is the one planned for the title edit, so a missing image means it was
    // left out on purpose.
    EXPECT_EQ(input["title"], "Summer sale");
    if (c.image) EXPECT_EQ(input["image"], Sorted::parse(c.image));
    else EXPECT_FALSE(input.contains("image")) << input.dump();
  }
}

TEST(CollectionMembershipPlan, AChangeOfMembersAlonePlansOnlyTheMembershipCalls) {
  struct Case {
    const char* name;
    std::string products;                    // the edited "products" cell
    std::string title;                       // the edited "title" cell
    std::vector<std::string> store_handles;  // the store's members when the plan is built
    bool update;                             // whether a collectionUpdate line is planned
    Json membership;
  };
  // The handle is null because an existing collection is addressed by its id. The hat product has
  // id 2, and remove lists just the difference, not the members that stay.
  const Json remove_hat = {
      {{"id", kCollection}, {"handle", nullptr}, {"add", Json::array()}, {"remove", {"gid://shopify/Product/2"}}}};
  // The cap product has id 3; the two members already there are not added again.
  const Json add_cap = {
      {{"id", kCollection}, {"handle", nullptr}, {"add", {"gid://shopify/Product/3"}}, {"remove", Json::array()}}};
  // The HASH cell was made with the members tee,hat. In the first two cases the store still has
  // exactly those, so the edit is known to concern members only and no update is planned. In the
  // last the store has four members and the cell names three: cup, product 4, is removed, and an
  // update is planned as well. The difference is taken against the store's present members, not
  // the exported ones, so cap is not added a second time.
  const std::vector<Case> cases = {
      {"one member removed", "tee", "Summer", {"tee", "hat"}, false, remove_hat},
      {"one member added", "tee,hat,cap", "Summer", {"tee", "hat"}, false, add_cap},
      {"members and title changed", "tee", "Summer sale", {"tee", "hat"}, true, remove_hat},
      // The store's members moved on since the export: the row cannot show what else is unchanged.
      {"the store's members changed since the export",
       "tee,hat,cap",
       "Summer",
       {"tee", "hat", "cap", "cup"},
       true,
       {{{"id", kCollection}, {"handle", nullptr}, {"add", Json::array()}, {"remove", {"gid://shopify/Product/4"}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto row = exported_collection_row();
    row[1] = c.title;
    row[3] = c.products;
    // The image cells and the store's image are left at their defaults, so they agree in every
    // case.
    Json plan = run_command("build_collection_import_plan", collection_args(row, store_entry(c.store_handles)));
    EXPECT_EQ(plan["membership"], c.membership);
    EXPECT_EQ(plan["updateCount"], c.update ? 1 : 0);
    // With nothing to update the step is null rather than an object with no lines.
    EXPECT_EQ(plan["update"].is_null(), !c.update);
    if (c.update) {
      auto lines = lines_of(plan["update"]["jsonl"]);
      ASSERT_EQ(lines.size(), 1u);
      // Even when a line is planned for the title, the member change stays out of it and appears
      // only under membership.
      EXPECT_FALSE(lines[0]["input"].contains("products"));
      EXPECT_FALSE(lines[0]["input"].contains("image")) << "the image is the collection's own";
    }
    EXPECT_EQ(plan["guardWarnings"], Json::array());
  }
}

}  // namespace
