// build_import_plan on a generated product export (20,000 products, each a product row and 5
// variant rows: 120,000 rows of 60 columns, with 21 metafield columns of 12 types, every product's
// title edited) and build_collection_import_plan on 5,000 collections, both as the window sends
// them: one bridge message text, read, routed, planned and answered with the reply text, in a child
// process per round; beside each, in the same rounds, `node` parsing the same text. Every plan's
// counts are checked after its time is taken.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bridge_run.hpp"
#include "product_file.hpp"

namespace {

using bench_import_plan::definition;
using bench_import_plan::Json;

// Everything is derived from the collection number c, counted from 1, so the rows, the store's
// members and the label lists agree without being compared. Odd numbers make custom collections
// that name their products, even numbers make smart ones that carry a rule instead.
Json collection_args(int collections) {
  // The order here is the order of the cells pushed for each row below: 20 names, 20 cells. A
  // column added or moved in one place must be added or moved in the other, since nothing but
  // position ties them.
  std::vector<std::string> headers = {"handle",
                                      "title",
                                      "descriptionHtml",
                                      "type",
                                      "sortOrder",
                                      "templateSuffix",
                                      "rules",
                                      "products",
                                      "imageSrc",
                                      "imageAlt",
                                      "seoTitle",
                                      "seoDescription",
                                      "metafields.custom.banner",
                                      "metafields.custom.priority",
                                      "metafields.custom.featured",
                                      "TYPE",
                                      "ORDER",
                                      "id",
                                      "HASH",
                                      "COMMAND"};
  Json rows = Json::array();
  // What the window reads from the store for the custom collections: the products the file names.
  Json store_members = Json::array();
  for (int c = 1; c <= collections; ++c) {
    std::string cs = std::to_string(c);
    bool smart = c % 2 == 0;
    std::string members;
    Json ids = Json::array(), handles = Json::array();
    for (int m = 0; m < 20; ++m) {
      // Twenty consecutive products, wrapping at 1000: c = 1 gives 7 to 26, c = 142 gives 994 to
      // 999 and then 0 to 13. The id is one above the number in the handle, so product-7 is
      // Product/8, and the handle list further down keeps the same shift.
      const int product = (c * 7 + m) % 1000;
      members += (m ? "," : "") + std::string("product-") + std::to_string(product);
      ids.push_back("gid://shopify/Product/" + std::to_string(product + 1));
      handles.push_back("product-" + std::to_string(product));
    }
    // The store is given the same products, image and alt text as the row of that collection, in
    // the same order. Smart collections get no entry, as their row names no products.
    if (!smart)
      store_members.push_back({{"collectionId", "gid://shopify/Collection/" + cs},
                               {"productIds", ids},
                               {"productHandles", handles},
                               {"imageSrc", "https://cdn.example.com/c/" + cs + ".jpg"},
                               {"imageAlt", "Banner " + cs}});
    // For c = 3 the row is CUSTOM, with a product list, no rule, banner "Colour 3", priority "3"
    // and featured "false" (3 divides by 3). For c = 4 it is SMART, with the rule, no products and
    // featured "true". Unlike the product file, HASH holds one fixed text in all rows.
    rows.push_back(Json::array({"collection-" + cs,
                                "Collection " + cs,
                                "<p>All about collection " + cs + "</p>",
                                smart ? "SMART" : "CUSTOM",
                                "BEST_SELLING",
                                "",
                                smart ? "(TITLE CONTAINS 'Shirt') AND (VENDOR = 'Acme') AND "
                                        "(PRODUCT_METAFIELD_DEFINITION:custom.material = 'Cotton')"
                                      : "",
                                smart ? "" : members,
                                "https://cdn.example.com/c/" + cs + ".jpg",
                                "Banner " + cs,
                                "Collection " + cs + " SEO",
                                "Find collection " + cs,
                                "Colour " + std::to_string(c % 200),
                                std::to_string(c % 10),
                                c % 3 ? "true" : "false",
                                "COLLECTION",
                                "",
                                "gid://shopify/Collection/" + cs,
                                "0123456789abcdef",
                                "UPDATE"}));
  }
  // Covers the 1000 products the member lists can name, from product-0 with id 1 to product-999
  // with id 1000.
  Json handles = Json::array();
  for (int p = 0; p < 1000; ++p)
    handles.push_back(
        {{"handle", "product-" + std::to_string(p)}, {"gid", "gid://shopify/Product/" + std::to_string(p + 1)}});
  // The banner cells take c % 200, so these 200 names cover them all: "Colour 3" belongs to
  // Metaobject/1003, and c = 200 comes round to "Colour 0", Metaobject/1000.
  Json labels = Json::array();
  for (int i = 0; i < 200; ++i)
    labels.push_back({{"gid", "gid://shopify/Metaobject/" + std::to_string(i + 1000)},
                      {"displayName", "Colour " + std::to_string(i)}});
  // The definition numbers run on across the lists, 1 to 3 for collections and 4 for the product,
  // to keep their ids distinct. The product definition is the metafield that the smart
  // collections' rule refers to.
  return {{"headers", headers},
          {"rows", rows},
          {"collectionMetafieldDefs", Json::array({definition(1, "custom.banner", "metaobject_reference"),
                                                   definition(2, "custom.priority", "number_integer"),
                                                   definition(3, "custom.featured", "boolean")})},
          {"productDefs", Json::array({definition(4, "custom.material", "single_line_text_field")})},
          {"variantDefs", Json::array()},
          {"metaobjectLabels", labels},
          {"productHandles", handles},
          {"collectionMembers", store_members}};
}

// Takes its own copy, so sorting leaves the caller's order alone. The list must not be empty. With
// 5 values it returns index 2, the true middle; an even count gives the upper of the two middle
// values, not their mean.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// `rounds` interleaved rounds of the call through the bridge and node's parse of the same text.
bool measure(const char* name, const std::string& args, std::size_t rows, std::size_t columns, int rounds,
             const std::function<bool(const Json&)>& check) {
  // Built once, before any child starts, so that both sides of each round and the idle child work
  // from the same text.
  std::string text = bench_import_plan::message_text(name, args);
  std::printf("%s: %zu rows x %zu columns, %.1f MiB of JSON text; a child holding it: %.1f MiB\n", name, rows, columns,
              static_cast<double>(text.size()) / 1048576.0, bench_import_plan::idle_child().rss_mib);
  std::vector<double> ours_ms, ours_rss, node_ms, node_rss;
  double reply_mib = 0;
  // Running both sides back to back in each round lets a change in the machine's load fall on
  // both, rather than on one side's whole series.
  for (int round = 0; round < rounds; ++round) {
    auto ours = bench_import_plan::through_the_bridge(text, check);
    auto ref = bench_import_plan::node_parse(text, rows);
    // One failed side ends the measurement before any median is printed, so the four lists below
    // stay equally long and hold results of passed rounds only.
    if (!ours.ok || !ref.ok) {
      std::fprintf(stderr, "%s: round %d failed\n", name, round + 1);
      return false;
    }
    ours_ms.push_back(ours.ms);
    ours_rss.push_back(ours.rss_mib);
    node_ms.push_back(ref.ms);
    node_rss.push_back(ref.rss_mib);
    // Overwritten each time: the printed reply size is the last round's, not a median.
    reply_mib = ours.answer_mib;
  }
  std::printf("  through the bridge: median %.1f ms (best %.1f) over %d rounds, peak RSS %.1f MiB, reply %.1f MiB\n",
              median(ours_ms), *std::min_element(ours_ms.begin(), ours_ms.end()), rounds, median(ours_rss), reply_mib);
  // The ratio is taken between the two medians, not round by round: 300 ms against 200 ms prints
  // 1.50, and above 1 means the bridge took longer.
  std::printf("  node, JSON.parse of the same text: median %.1f ms, peak RSS %.1f MiB; ours / node = %.2f\n",
              median(node_ms), median(node_rss), median(ours_ms) / median(node_ms));
  std::printf("  load average %s\n", bench_import_plan::load_average().c_str());
  return true;
}

}  // namespace

// Optional argument: the number of products (default 20,000).
int main(int argc, char** argv) {
  // Text that does not begin with a number becomes 0 here.
  const int products = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int variants = 5;
  {
    const auto cols = bench_import_plan::wide_columns();
    // Unsigned 64-bit to match Expected's value, which a plain int variable could not initialise
    // inside braces.
    const auto n = static_cast<std::uint64_t>(products);
    // Every product written; its metafields and each variant's go in a metafieldsSet line of their own.
    auto check = [&](const Json& plan) {
      // With 20,000 products the metafields count is 20,000 x 6 = 120,000: one line for the
      // product and one for each of its 5 variants. No row may count as unchanged, although the
      // variant rows are left as exported and only their product's title was edited.
      return bench_import_plan::plan_shows(plan,
                                           {{"upsertProductCount", n},
                                            {"metafieldsCount", n * (variants + 1)},
                                            {"skippedRows", 0},
                                            {"skippedUnchangedRows", 0}},
                                           {"coercionErrors", "guardWarnings", "notices", "unknownMetafields"});
    };
    // The row count is not just printed: node's side of each round passes only if it finds that
    // many rows.
    if (!measure("build_import_plan", bench_import_plan::product_args_text(cols, products, variants),
                 n * (variants + 1), cols.size(), 5, check))
      return 1;
    std::printf("  each plan checked: %d products written, %llu metafields lines, nothing skipped, refused or warned\n",
                products, static_cast<unsigned long long>(n * (variants + 1)));
  }
  {
    Json args = collection_args(5000);
    // The 5000 repeats the number given to collection_args and must change with it. Custom and
    // smart collections alike are expected as updates.
    auto check = [](const Json& plan) {
      return bench_import_plan::plan_shows(plan, {{"updateCount", 5000}, {"skippedRows", 0}},
                                           {"coercionErrors", "guardWarnings"});
    };
    if (!measure("build_collection_import_plan", args.dump(), 5000, args["headers"].size(), 11, check)) return 1;
    std::printf("  each plan checked: 5000 collections updated, nothing skipped or refused\n");
  }
  return 0;
}
