// Collection membership through the fake Admin API: the store's members read (paged, and failing
// loudly), and the adds and removes a collection plan lists, run as ordinary calls in chunks.
#include <gtest/gtest.h>

#include "fake/fake_admin.hpp"
#include "support/invoke.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using velmorada::testing::FakeAdmin;
using velmorada::testing::FakeReply;
using velmorada::testing::invoke;
using velmorada::testing::RecordedRequest;

namespace {

// Scripts the fake's GraphQL replies by root field, runs a membership command with the shop and
// token added by auth(), and checks the returned JSON, in two of the tests together with the calls
// the fake recorded. Replies are built by page() for reads and job_payload() for writes. Handlers
// choose their answer from the request's variables, so one handler can serve several collections
// and pages. The recorded calls matter because paging, chunk sizes and order don't show in the
// result.
constexpr const char* kToken = "shpat_membership_token";

// Works on its own copy of the arguments and overwrites any domain or token already in them.
Json auth(Json args) {
  args["domain"] = FakeAdmin::kShop;
  args["token"] = kToken;
  return args;
}

// A page of the members read; every page carries the collection's image, as the platform answers.
Json page(const std::string& collection, const std::vector<std::string>& products, const Json& next,
          const Json& image = nullptr) {
  Json nodes = Json::array();
  for (const auto& p : products) nodes.push_back({{"id", p}, {"handle", "h" + p.substr(p.rfind('/') + 1)}});
  return {{"collection",
           {{"id", collection},
            {"image", image},
            {"products", {{"pageInfo", {{"hasNextPage", !next.is_null()}, {"endCursor", next}}}, {"nodes", nodes}}}}}};
}

// With user errors the job is null, as nothing was started. Without them there is a job that is
// not done yet, so a caller has to accept an unfinished job as success.
Json job_payload(const char* root, const Json& user_errors = Json::array()) {
  return {{root,
           {{"job", user_errors.empty() ? Json{{"id", "gid://shopify/Job/1"}, {"done", false}} : Json(nullptr)},
            {"userErrors", user_errors}}}};
}

// The fake and the app are made anew for each test, so handlers and recorded requests do not carry
// over.
class Membership : public ::testing::Test {
 protected:
  FakeAdmin fake;
  std::shared_ptr<velmorada::testing::TestApp> app = std::make_shared<velmorada::testing::TestApp>();
};

}  // namespace

TEST_F(Membership, ReadsEveryPageOfEachCollectionAndNullForOneTheStoreLacks) {
  // A null collection stands for one the store lacks. For the other, a null after means the first
  // page, which hands out cursor c1; the next request gets the last page.
  fake.on("collection", [](const RecordedRequest& r) {
    const std::string id = r.variables["id"];
    if (id == "gid://shopify/Collection/9") return FakeReply::data({{"collection", nullptr}});
    Json image = {{"url", "https://cdn.test/c5.jpg?v=2"}, {"altText", "Cover"}};
    if (r.variables["after"].is_null())
      return FakeReply::data(page(id, {"gid://shopify/Product/1", "gid://shopify/Product/2"}, "c1", image));
    return FakeReply::data(page(id, {"gid://shopify/Product/3"}, nullptr, image));
  });
  auto r = invoke("read_collection_members",
                  auth({{"collectionIds", {"gid://shopify/Collection/5", "gid://shopify/Collection/9"}}}), app);
  ASSERT_TRUE(r.ok) << r.json;
  // The two pages are joined in order and the image appears once, though both pages carried it.
  // The missing collection has null lists and not empty ones, so a caller can tell it from a
  // collection without products.
  EXPECT_EQ(r.value(), Json::parse(R"([
    {"collectionId":"gid://shopify/Collection/5","productIds":["gid://shopify/Product/1","gid://shopify/Product/2","gid://shopify/Product/3"],
     "productHandles":["h1","h2","h3"],"imageSrc":"https://cdn.test/c5.jpg?v=2","imageAlt":"Cover"},
    {"collectionId":"gid://shopify/Collection/9","productIds":null,"productHandles":null,"imageSrc":null,"imageAlt":null}])"));
  auto sent = fake.graphql_requests();
  // Two pages for collection 5 and one request for collection 9. The second request must carry the
  // cursor of the first page.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].variables["after"], "c1");
}

// If a failure were read as an empty list, a plan built on it would take the collection to have no
// members.
TEST_F(Membership, AFailedReadFailsTheCommandInsteadOfReadingAsEmpty) {
  struct Case {
    const char* name;
    FakeReply reply;
  };
  // The third reply is a successful one whose collection has no products member, which must count
  // as a failed read as well.
  for (auto& c : std::vector<Case>{{"throttled", FakeReply::errors({"Throttled"})},
                                   {"server error", FakeReply::text("oops", 502)},
                                   {"no product list", FakeReply::data({{"collection", {{"id", "x"}}}})}}) {
    fake.on_sequence("collection", {c.reply});
    auto r = invoke("read_collection_members", auth({{"collectionIds", {"gid://shopify/Collection/5"}}}), app);
    ASSERT_TRUE(r.handled) << c.name;
    EXPECT_FALSE(r.ok) << c.name << ": " << r.json;
    // Looks only for the part that names the collection, since the rest of the message depends on
    // the cause.
    EXPECT_NE(r.error().find("Could not read the products of collection \"gid://shopify/Collection/5\""),
              std::string::npos)
        << c.name << ": " << r.error();
  }
}

TEST_F(Membership, AppliesRemovesThenAddsInCallsOf250AndReportsRefusals) {
  // 260 ids are just over one call's limit, so they must be split into 250 and 10.
  std::vector<std::string> many;
  for (int i = 1; i <= 260; ++i) many.push_back("gid://shopify/Product/" + std::to_string(i));
  fake.on("collectionRemoveProducts",
          [](const RecordedRequest&) { return FakeReply::data(job_payload("collectionRemoveProducts")); });
  // Collection 7 is refused through userErrors in a successful reply, so the command has to look
  // there and not only at the transport.
  fake.on("collectionAddProductsV2", [](const RecordedRequest& r) {
    if (r.variables["id"] == "gid://shopify/Collection/7")
      return FakeReply::data(
          job_payload("collectionAddProductsV2",
                      {{{"field", {"id"}}, {"message", "Can't manually add products to a smart collection"}}}));
    return FakeReply::data(job_payload("collectionAddProductsV2"));
  });
  // Entries without an id are looked up by handle: "big" resolves to collection 8, and any other
  // handle is answered as not found.
  fake.on("collectionByIdentifier", [](const RecordedRequest& r) {
    if (r.variables["handle"] == "big")
      return FakeReply::data({{"collectionByIdentifier", {{"id", "gid://shopify/Collection/8"}}}});
    return FakeReply::data({{"collectionByIdentifier", nullptr}});
  });
  // The entries cover removes with adds, a chunked add by handle, a refused add and an unknown
  // handle, in that order.
  Json membership = Json::array({
      {{"id", "gid://shopify/Collection/5"},
       {"handle", nullptr},
       {"add", {"gid://shopify/Product/900"}},
       {"remove", {"gid://shopify/Product/901", "gid://shopify/Product/902"}}},
      {{"id", nullptr}, {"handle", "big"}, {"add", many}, {"remove", Json::array()}},
      {{"id", "gid://shopify/Collection/7"},
       {"handle", nullptr},
       {"add", {"gid://shopify/Product/1"}},
       {"remove", Json::array()}},
      {{"id", nullptr}, {"handle", "lost"}, {"add", {"gid://shopify/Product/1"}}, {"remove", Json::array()}},
  });
  auto r = invoke("apply_collection_membership", auth({{"membership", membership}}), app);
  ASSERT_TRUE(r.ok) << r.json;
  // 261 is 1 for collection 5 plus 260 for "big". The products of the refused and the unknown
  // collection are not counted, and their errors don't stop the command from succeeding or the
  // other entries from being applied.
  EXPECT_EQ(r.value(), Json::parse(R"({"addedCount":261,"removedCount":2,"errors":[
    "collectionAddProductsV2 gid://shopify/Collection/7: Can't manually add products to a smart collection",
    "collection \"lost\": not found in the store, so its remaining products were not added"]})"));

  // Handle lookups are left out, so that only the writes are compared, in the order they were
  // sent.
  std::vector<std::pair<std::string, std::size_t>> calls;
  for (const auto& q : fake.graphql_requests())
    if (q.root_field != "collectionByIdentifier") calls.emplace_back(q.root_field, q.variables["productIds"].size());
  // The remove comes before the add of the same collection. The last call is the refused one for
  // collection 7; "lost" has no id and so causes no write at all.
  const std::vector<std::pair<std::string, std::size_t>> expected = {{"collectionRemoveProducts", 2},
                                                                     {"collectionAddProductsV2", 1},
                                                                     {"collectionAddProductsV2", 250},
                                                                     {"collectionAddProductsV2", 10},
                                                                     {"collectionAddProductsV2", 1}};
  EXPECT_EQ(calls, expected);
}
