// The media lookup of the products a plan writes, through the fake Admin API: chunks in input order,
// the store's media in its order with an image's address and alt text, null for a product the
// store lacks, and an answer that cannot show all of a product's media failing the command (the
// plan would otherwise delete the media it was not told about).
#include <gtest/gtest.h>

#include "commands/product_resolution.hpp"
#include "fake/store_catalogue.hpp"
#include "lookups/lookup_support.hpp"

using namespace velmorada;
using namespace velmorada::testing;
using namespace velmorada::testing::lookups;

namespace {

// Numbering starts at 1, so `ids[n - 1]` is product n. Later assertions rely on that offset.
std::vector<std::string> product_gids(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i <= n; ++i) out.push_back("gid://shopify/Product/" + std::to_string(i));
  return out;
}

// The address and alt text derive from the number alone, so one call fills the store and a second
// call with the same number rebuilds the values to expect.
StoreCatalogue::Media image_of(std::size_t n) {
  return {"gid://shopify/MediaImage/" + std::to_string(n), "IMAGE",
          "https://cdn.shopify.test/files/" + std::to_string(n) + ".jpg?v=1", "Alt " + std::to_string(n)};
}

}  // namespace

TEST(ResolveProductMedia, ChunksOf25InInputOrderWithEachProductsMediaInItsOrder) {
  // The counts sit around the chunk size of 25: no ids at all, exactly one full chunk, one id
  // over, and two full chunks with a remainder of ten.
  for (std::size_t count : {0u, 25u, 26u, 60u}) {
    FakeAdmin fake;
    StoreCatalogue store;
    for (std::size_t n = 1; n <= count; ++n)
      if (n != 7)  // a product the store does not have
        store.add_product(
            "gid://shopify/Product/" + std::to_string(n),
            {image_of(n), {"gid://shopify/Video/" + std::to_string(n), "VIDEO", std::nullopt, std::nullopt}});
    store.serve(fake);
    auto ids = product_gids(count);
    auto r = run("resolve_product_media", store_args({{"productGids", ids}}));
    ASSERT_TRUE(r.ok) << r.error();
    auto sent = fake.graphql_requests();
    // Integer division rounded up: 25 ids give 49 / 25 = 1 request, 26 give 50 / 25 = 2, 60 give
    // 84 / 25 = 3, and none give 24 / 25 = 0.
    ASSERT_EQ(sent.size(), (count + 24) / 25) << count;
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].document, commands::products::kProductMediaQuery);
      // Clips the last chunk to the list: with 60 ids the third request ends at min(60, 75) = 60
      // and carries the ten ids left.
      auto end = std::min(count, (i + 1) * 25);
      EXPECT_EQ(sent[i].variables["ids"], Json(std::vector<std::string>(ids.begin() + i * 25, ids.begin() + end)));
    }
    Json expected = Json::array();
    for (std::size_t n = 1; n <= count; ++n) {
      // Stays null for product 7, which the store was not given. An empty list would instead say
      // that the product exists and has no media.
      Json media = nullptr;
      if (n != 7) {
        auto img = image_of(n);
        media = {{{"id", img.id}, {"mediaContentType", "IMAGE"}, {"url", *img.url}, {"alt", *img.alt}},
                 {{"id", "gid://shopify/Video/" + std::to_string(n)},
                  {"mediaContentType", "VIDEO"},
                  {"url", nullptr},
                  {"alt", nullptr}}};
      }
      expected.push_back({{"productId", ids[n - 1]}, {"media", media}});
    }
    EXPECT_EQ(r.value(), expected) << count;
  }
}

TEST(ResolveProductMedia, AnImageStillProcessingHasNoAddress) {
  FakeAdmin fake;
  StoreCatalogue store;
  store.add_product("gid://shopify/Product/1", {{"gid://shopify/MediaImage/5", "IMAGE", std::nullopt, std::nullopt}});
  store.serve(fake);
  auto r = run("resolve_product_media", store_args({{"productGids", {"gid://shopify/Product/1"}}}));
  ASSERT_TRUE(r.ok) << r.error();
  // The missing address and alt text must appear as explicit null members, not be left out of the
  // entry.
  EXPECT_EQ(r.value(), Json::parse(R"([{"productId":"gid://shopify/Product/1","media":[
      {"id":"gid://shopify/MediaImage/5","mediaContentType":"IMAGE","url":null,"alt":null}]}])"));
}

TEST(ResolveProductMedia, AnAnswerThatCannotShowEveryMediaFailsTheCommand) {
  struct Case {
    const char* label;
    const char* node;
    const char* cause;
  };
  const std::vector<Case> cases = {
      {"no media list", R"({"id":"gid://shopify/Product/26"})",
       "the answer for gid://shopify/Product/26 held no media list"},
      {"more than one page",
       R"({"id":"gid://shopify/Product/26","media":{"pageInfo":{"hasNextPage":true},"nodes":[]}})",
       "gid://shopify/Product/26 has more media than one page"},
  };
  // Thirty ids make a chunk of 25 and one of 5, so the second request starts with product 26, the
  // product both cases name.
  for (const auto& c : cases) {
    FakeAdmin fake;
    int n = 0;
    fake.on("nodes", [&](const RecordedRequest& r) {
      Json nodes = Json::array();
      for (const auto& id : r.variables["ids"]) {
        // A complete answer with an empty media list, so only the node replaced below can make the
        // lookup fail.
        Json node = Json::parse(R"({"media":{"pageInfo":{"hasNextPage":false},"nodes":[]}})");
        node["id"] = id;
        nodes.push_back(std::move(node));
      }
      // The first chunk is answered soundly and the second is spoiled at its first position, so
      // the error has to carry the second chunk's range.
      if (++n == 2) nodes[0] = Json::parse(c.node);
      return FakeReply::data({{"nodes", nodes}});
    });
    auto r = run("resolve_product_media", store_args({{"productGids", product_gids(30)}}));
    ASSERT_FALSE(r.ok) << c.label;
    // Compared whole, not by prefix: the range counts from one and its end is the list's length,
    // 30, not the 50 a full chunk would reach.
    EXPECT_EQ(r.error(), std::string("Could not look up the media of products 26 to 30 (of 30): ") + c.cause)
        << c.label;
  }
}
