// A product file planned in pieces side by side gives the plan one pass gives: the same lines in
// the same order, the same counts, and every message in file order.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "import_plan/arg_readers.hpp"
#include "import_plan/product_plan.hpp"
#include "plan_fixture.hpp"
#include "wire/json_write.hpp"

namespace {

using namespace plan_fixture;
namespace ip = velmorada::import_plan;

template <class T>
T value_of(velmorada::wire::R<T> r) {
  if (!r) throw std::runtime_error(r.error().text);
  return std::move(*r);
}

// A file with the store lookups the window hands over, as the plan reads them.
struct PlanFile {
  ip::Headers headers;
  Table cells;  // what the rows view
  ip::Rows rows;
  std::vector<velmorada::records::MetafieldDefinition> product_defs, variant_defs;
  ip::LabelResolver labels;
  ip::CategoryResolver categories;
  std::vector<velmorada::records::VariantProduct> variant_products;
  std::optional<std::vector<velmorada::records::ProductVariants>> product_variants;
  std::optional<std::vector<ip::ProductMedia>> product_media;
  std::optional<ip::FilledTable> store_filled;

  PlanFile(Table csv, const Json& refs)
      : cells(std::move(csv)),
        product_defs(value_of(ip::read_definitions(definitions(refs.value("productMetafieldDefs", Json::array()))))),
        variant_defs(value_of(ip::read_definitions(definitions(refs.value("variantMetafieldDefs", Json::array()))))),
        labels(
            ip::LabelResolver::from_rows(value_of(ip::read_label_rows(refs.value("metaobjectLabels", Json::array()))))),
        categories(ip::CategoryResolver::from_labels(
            value_of(ip::read_categories(refs.value("categoryLabels", Json::array()))))),
        variant_products(value_of(ip::read_variant_products(refs.value("variantProducts", Json::array())))) {
    if (!cells.empty()) headers = cells.front();
    for (std::size_t i = 1; i < cells.size(); ++i) rows.emplace_back(cells[i].begin(), cells[i].end());
    if (refs.contains("productVariants"))
      product_variants = value_of(ip::read_product_variants(refs["productVariants"]));
    if (refs.contains("productMedia")) product_media = value_of(ip::read_product_media(refs["productMedia"]));
    if (refs.contains("storeFilled")) store_filled = value_of(ip::ReadFilledTable{}(refs["storeFilled"]));
  }

  ip::ImportPlan plan(std::size_t pieces) const {
    const ip::ProductPlanInput in{headers,
                                  rows,
                                  product_defs,
                                  variant_defs,
                                  labels.empty() ? nullptr : &labels,
                                  categories,
                                  variant_products,
                                  product_variants,
                                  product_media,
                                  store_filled ? &*store_filled : nullptr};
    return ip::build_import_plan_in_pieces(in, pieces);
  }
};

std::string text_of(ip::ImportPlan plan) {
  return velmorada::wire::write_json(velmorada::wire::to_json(std::move(plan)));
}

// The plan of one pass beside the plans of 2, 3 and as many pieces as the file has products.
void expect_same_in_pieces(const PlanFile& file, const std::string& what) {
  const std::string one = text_of(file.plan(1));
  for (std::size_t pieces : {std::size_t{2}, std::size_t{3}, file.rows.size() + 1})
    EXPECT_EQ(text_of(file.plan(pieces)), one) << what << " in " << pieces << " pieces";
}

TEST(PlanPieces, EveryFixturePlansTheSameInPieces) {
  for (const auto& name : case_names("products")) {
    Case c = load_case("products", name);
    expect_same_in_pieces(PlanFile(c.csv, c.refs), name);
  }
}

// Every kind of product a piece can hold, over and over, so each piece's messages, lines and
// counts have to come back in file order: orphan deletes before the first product, refused groups,
// deletes, updates whose emptied cells keep store values, products with variants missing, a
// read-only column and a metafield without a definition.
TEST(PlanPieces, MixedFilePlansTheSameInPieces) {
  Table csv = {{"title", "vendor", "status", "totalInventory", "metafields.custom.nodef", "sku", "variantsCount",
                "TYPE", "ORDER", "id", "COMMAND"}};
  Json variant_products = Json::array(), filled = Json::array();
  for (int v = 1; v <= 3; ++v) {
    std::string vid = "gid://shopify/ProductVariant/90" + std::to_string(v);
    csv.push_back({"", "", "", "", "", "", "", "PRODUCT_VARIANT", "1", vid, "DELETE"});
    variant_products.push_back({{"variantId", vid}, {"productId", "gid://shopify/Product/9" + std::to_string(v % 2)}});
  }
  csv.push_back({"", "", "", "", "", "", "", "PRODUCT_VARIANT", "1", "gid://shopify/ProductVariant/999", "DELETE"});
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(i), p = "gid://shopify/Product/" + n, v = "gid://shopify/ProductVariant/" + n;
    switch (i % 7) {
      case 0:  // an edited title; the vendor emptied while the store has one
        csv.push_back({"Shirt " + n, "", "", "", "", "", "1", "PRODUCT", "", p, "UPDATE"});
        csv.push_back({"", "", "", "", "", "S-" + n, "", "PRODUCT_VARIANT", "1", v, ""});
        filled.push_back({{"ownerId", p}, {"columns", {"vendor"}}});
        break;
      case 1: csv.push_back({"Gone " + n, "", "", "", "", "", "", "PRODUCT", "", p, "DELETE"}); break;
      case 2: csv.push_back({"No id " + n, "", "", "", "", "", "", "PRODUCT", "", "", "DELETE"}); break;
      case 3:
        csv.push_back({"Odd " + n, "", "", "", "", "", "1", "PRODUCT", "", p, "MOVE"});
        csv.push_back({"", "", "", "", "", "", "", "PRODUCT_VARIANT", "1", v, ""});
        break;
      case 4:  // two of three variants shown
        csv.push_back({"Partial " + n, "Acme", "", "5", "x", "", "3", "PRODUCT", "", p, ""});
        csv.push_back({"", "", "", "", "", "P-" + n, "", "PRODUCT_VARIANT", "1", v, ""});
        csv.push_back({"", "", "", "", "", "Q-" + n, "", "PRODUCT_VARIANT", "2", v + "1", ""});
        break;
      case 5: csv.push_back({"Bad status " + n, "", "sold", "", "", "", "1", "PRODUCT", "", p, ""}); break;
      case 6:
        csv.push_back({"New " + n, "Acme", "DRAFT", "", "y", "", "", "PRODUCT", "", "", "CREATE"});
        csv.push_back({"", "", "", "", "", "N-" + n, "", "PRODUCT_VARIANT", "1", "", ""});
        csv.push_back({"note", "", "", "", "", "", "", "COMMENT", "", "", ""});
        break;
    }
  }
  PlanFile file(csv, {{"variantProducts", variant_products}, {"storeFilled", filled}});
  ip::ImportPlan one = file.plan(1);
  // The file shows every kind of output, so none of the comparisons below is between empty lists.
  ASSERT_TRUE(one.upsert && one.delete_ && one.variant_delete);
  EXPECT_EQ(one.variant_delete_count, 3u);
  EXPECT_FALSE(one.coercion_errors.empty());
  EXPECT_FALSE(one.guard_warnings.empty());
  EXPECT_FALSE(one.unknown_metafields.empty());
  EXPECT_GT(one.notices.size(), 10u);
  EXPECT_GT(one.skipped_rows, 0u);
  expect_same_in_pieces(file, "the mixed file");
}

}  // namespace
