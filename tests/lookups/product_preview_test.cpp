// How one product node of the search answer becomes a preview row.
#include <gtest/gtest.h>

#include "lookups/lookup_support.hpp"
#include "lookups/product_preview.hpp"
#include "records/records.hpp"

using namespace velmorada;
using namespace velmorada::lookups;
using velmorada::testing::lookups::load_fixture;

namespace {
// The compact JSON text with object keys sorted: metafield maps carry no order, while the written
// number form still tells 12 from 12.0.
std::string canonical(const Json& v) { return nlohmann::json::parse(v.dump()).dump(); }
}  // namespace

TEST(ProductPreviewMapping, TableOfNodes) {
  // Each case: a node as the platform answers it, the want-variants flag, the row members it must
  // give (compared in their JSON form, so 12 and 12.0 differ) and the members it must leave out.
  for (const auto& c : load_fixture("product_previews.json")) {
    const std::string name = c["name"];
    auto node = wire::read<ProductNode>(c["node"]);
    ASSERT_TRUE(node) << name << ": " << node.error().text;
    Json row = wire::to_json(map_product_node(std::move(*node), c["includeVariants"].get<bool>()));
    for (auto it = c["expect"].begin(); it != c["expect"].end(); ++it) {
      ASSERT_TRUE(row.contains(it.key())) << name << ": no " << it.key();
      EXPECT_EQ(canonical(row[it.key()]), canonical(it.value())) << name << ": " << it.key();
    }
    for (const auto& key : c.value("absent", Json::array()))
      EXPECT_FALSE(row.contains(key.get<std::string>())) << name << ": " << key;
  }
}
