// build_import_plan on a generated product CSV (20,000 products, each a product row and 5 variant
// rows: 120,000 rows of 60 columns, with 21 metafield columns of 12 types) and
// build_collection_import_plan on 5,000 collections, both through the real dispatcher as the window
// calls them. Prints the time of each call, where it goes, and the peak RSS.
//
// Every group is planned (groups with variant rows are never skipped by their hash, and no
// collection's hash matches): the worst case.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "commands/args.hpp"
#include "wire/json_write.hpp"
#include "lib.hpp"

namespace {

using velmorada::Json;

class BenchApp : public velmorada::App {
 public:
  Json plugin_config(std::string_view) const override { return nullptr; }
  std::expected<std::filesystem::path, std::string> app_data_dir() const override { return std::filesystem::temp_directory_path(); }
  std::expected<std::filesystem::path, std::string> app_log_dir() const override { return std::unexpected("none"); }
  std::expected<void, std::string> notify(const std::string&, const std::string&) override { return {}; }
  std::expected<void, std::string> open_url(const std::string&) override { return {}; }
};

long peak_rss_mib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

Json definition(int n, const std::string& ns_key, const std::string& type) {
  auto dot = ns_key.find('.');
  return {{"id", "gid://shopify/MetafieldDefinition/" + std::to_string(n)}, {"namespace", ns_key.substr(0, dot)},
          {"key", ns_key.substr(dot + 1)}, {"name", ns_key}, {"description", nullptr}, {"type", type}};
}

struct Column {
  std::string header;
  std::string type;  // metafield type, for metafield columns
};

// 60 columns: product fields, five images, variant fields, three options, 12 product and 9 variant
// metafields, then the meta columns.
std::vector<Column> product_columns() {
  std::vector<Column> c;
  for (const char* h : {"handle", "title", "vendor", "productType", "status", "description", "tags", "category",
                        "variantsCount"})
    c.push_back({h, ""});
  for (int i = 1; i <= 5; ++i) {
    c.push_back({"image" + std::to_string(i) + "Src", ""});
    c.push_back({"image" + std::to_string(i) + "Alt", ""});
  }
  for (const char* h : {"sku", "barcode", "price", "compareAtPrice", "taxable", "cost", "weight", "weightUnit",
                        "inventoryTracked", "option1Name", "option1Value", "option2Name", "option2Value", "option3Name",
                        "option3Value"})
    c.push_back({h, ""});
  const std::vector<std::pair<const char*, const char*>> product_mf = {
      {"custom.material", "single_line_text_field"}, {"custom.care", "multi_line_text_field"},
      {"custom.weight_g", "number_integer"},         {"custom.ratio", "number_decimal"},
      {"custom.organic", "boolean"},                 {"custom.colour", "metaobject_reference"},
      {"custom.colours", "list.metaobject_reference"}, {"custom.sizes", "list.single_line_text_field"},
      {"custom.specs", "json"},                      {"custom.msrp", "money"},
      {"custom.related", "list.product_reference"},  {"custom.counts", "list.number_integer"}};
  for (auto [k, t] : product_mf) c.push_back({std::string("metafields.") + k, t});
  const std::vector<std::pair<const char*, const char*>> variant_mf = {
      {"custom.fit", "single_line_text_field"}, {"custom.grams", "number_integer"}, {"custom.volume", "number_decimal"},
      {"custom.limited", "boolean"},           {"custom.shade", "metaobject_reference"}, {"custom.tags", "list.single_line_text_field"},
      {"custom.dims", "json"},                 {"custom.note", "multi_line_text_field"}, {"custom.gtin", "single_line_text_field"}};
  for (auto [k, t] : variant_mf) c.push_back({std::string("variantMetafields.") + k, t});
  for (const char* h : {"TYPE", "ORDER", "id", "HASH", "COMMAND"}) c.push_back({h, ""});
  return c;
}

std::string cell_for(const Column& col, bool product_row, int p, int v) {
  const std::string& h = col.header;
  std::string ps = std::to_string(p), vs = std::to_string(v);
  if (h == "TYPE") return product_row ? "PRODUCT" : "PRODUCT_VARIANT";
  if (h == "ORDER") return product_row ? "" : vs;
  if (h == "id") return product_row ? "gid://shopify/Product/" + ps : "gid://shopify/ProductVariant/" + ps + "0" + vs;
  if (h == "HASH") return "0123456789abcdef";
  if (h == "COMMAND") return "UPDATE";
  if (product_row) {
    if (h == "handle") return "product-" + ps;
    if (h == "title") return "Product number " + ps;
    if (h == "vendor") return "Vendor " + std::to_string(p % 50);
    if (h == "productType") return "Shirts";
    if (h == "status") return "ACTIVE";
    if (h == "description") return "<p>A fine product, number " + ps + ", made with care.</p>";
    if (h == "tags") return R"(["summer","cotton","sale"])";
    if (h == "category") return "Apparel & Accessories > Clothing > Shirts & Tops";
    if (h == "variantsCount") return "5";
    if (h.starts_with("image") && h.ends_with("Src")) return "https://cdn.example.com/p/" + ps + "/" + h.substr(5, 1) + ".jpg";
    if (h.starts_with("image") && h.ends_with("Alt")) return "Photo " + h.substr(5, 1) + " of product " + ps;
    if (h == "metafields.custom.material") return "Cotton";
    if (h == "metafields.custom.care") return "Wash cold. Dry flat.";
    if (h == "metafields.custom.weight_g") return std::to_string(100 + p % 900);
    if (h == "metafields.custom.ratio") return "0.75";
    if (h == "metafields.custom.organic") return p % 2 ? "TRUE" : "false";
    if (h == "metafields.custom.colour") return "Colour " + std::to_string(p % 200);
    if (h == "metafields.custom.colours") return "Colour 1, Colour 2, gid://shopify/Metaobject/77";
    if (h == "metafields.custom.sizes") return R"(["S","M","L"])";
    if (h == "metafields.custom.specs") return R"({"fabric":"jersey","gsm":180})";
    if (h == "metafields.custom.msrp") return R"({"amount":"29.00","currency_code":"EUR"})";
    if (h == "metafields.custom.related") return "gid://shopify/Product/1, gid://shopify/Product/2";
    if (h == "metafields.custom.counts") return "[1,2,3]";
    return "";
  }
  if (h == "sku") return "SKU-" + ps + "-" + vs;
  if (h == "barcode") return "40000" + ps + vs;
  if (h == "price") return "19.99";
  if (h == "compareAtPrice") return "24.99";
  if (h == "taxable") return "true";
  if (h == "cost") return "7.50";
  if (h == "weight") return "0.25";
  if (h == "weightUnit") return "KILOGRAMS";
  if (h == "inventoryTracked") return "1";
  if (h == "option1Name") return "Size";
  if (h == "option1Value") return std::string(1, "XSMLX"[v - 1]) + (v == 5 ? "L" : "");
  if (h == "option2Name") return "Colour";
  if (h == "option2Value") return "Blue";
  if (h == "option3Name" || h == "option3Value") return "";
  if (h == "variantMetafields.custom.fit") return "Regular";
  if (h == "variantMetafields.custom.grams") return std::to_string(200 + v);
  if (h == "variantMetafields.custom.volume") return "1.25";
  if (h == "variantMetafields.custom.limited") return "false";
  if (h == "variantMetafields.custom.shade") return "Colour " + std::to_string(v);
  if (h == "variantMetafields.custom.tags") return "a, b";
  if (h == "variantMetafields.custom.dims") return R"({"w":10,"h":20})";
  if (h == "variantMetafields.custom.note") return "";
  if (h == "variantMetafields.custom.gtin") return "0" + ps + vs;
  return "";
}

Json product_args(int products, int variants) {
  auto cols = product_columns();
  Json headers = Json::array(), rows = Json::array(), pdefs = Json::array(), vdefs = Json::array();
  int n = 0;
  for (const auto& c : cols) {
    headers.push_back(c.header);
    if (c.header.starts_with("metafields.")) pdefs.push_back(definition(++n, c.header.substr(11), c.type));
    if (c.header.starts_with("variantMetafields.")) vdefs.push_back(definition(++n, c.header.substr(18), c.type));
  }
  for (int p = 1; p <= products; ++p) {
    for (int v = 0; v <= variants; ++v) {
      Json row = Json::array();
      for (const auto& c : cols) row.push_back(cell_for(c, v == 0, p, v));
      rows.push_back(std::move(row));
    }
  }
  Json labels = Json::array();
  for (int i = 0; i < 200; ++i)
    labels.push_back({{"gid", "gid://shopify/Metaobject/" + std::to_string(i + 1000)},
                      {"displayName", "Colour " + std::to_string(i)},
                      {"handle", "colour-" + std::to_string(i)}});
  Json categories = Json::array({{{"fullName", "Apparel & Accessories > Clothing > Shirts & Tops"},
                                  {"gid", "gid://shopify/TaxonomyCategory/aa-1-13"}}});
  return {{"headers", headers}, {"rows", rows}, {"productMetafieldDefs", pdefs}, {"variantMetafieldDefs", vdefs},
          {"metaobjectLabels", labels}, {"categoryLabels", categories}, {"variantProducts", Json::array()}};
}

Json collection_args(int collections) {
  std::vector<std::string> headers = {"handle", "title", "descriptionHtml", "type", "sortOrder", "templateSuffix",
                                      "rules", "products", "imageSrc", "imageAlt", "seoTitle", "seoDescription",
                                      "metafields.custom.banner", "metafields.custom.priority", "metafields.custom.featured",
                                      "TYPE", "ORDER", "id", "HASH", "COMMAND"};
  Json rows = Json::array();
  for (int c = 1; c <= collections; ++c) {
    std::string cs = std::to_string(c);
    bool smart = c % 2 == 0;
    std::string members;
    for (int m = 0; m < 20; ++m) members += (m ? "," : "") + std::string("product-") + std::to_string((c * 7 + m) % 1000);
    rows.push_back(Json::array(
        {"collection-" + cs, "Collection " + cs, "<p>All about collection " + cs + "</p>", smart ? "SMART" : "CUSTOM",
         "BEST_SELLING", "", smart ? "(TITLE CONTAINS 'Shirt') AND (VENDOR = 'Acme') AND (PRODUCT_METAFIELD_DEFINITION:custom.material = 'Cotton')" : "",
         smart ? "" : members, "https://cdn.example.com/c/" + cs + ".jpg", "Banner " + cs, "Collection " + cs + " SEO",
         "Find collection " + cs, "Colour " + std::to_string(c % 200), std::to_string(c % 10), c % 3 ? "true" : "false",
         "COLLECTION", "", "gid://shopify/Collection/" + cs, "0123456789abcdef", "UPDATE"}));
  }
  Json handles = Json::array();
  for (int p = 0; p < 1000; ++p)
    handles.push_back({{"handle", "product-" + std::to_string(p)}, {"gid", "gid://shopify/Product/" + std::to_string(p + 1)}});
  Json labels = Json::array();
  for (int i = 0; i < 200; ++i)
    labels.push_back({{"gid", "gid://shopify/Metaobject/" + std::to_string(i + 1000)}, {"displayName", "Colour " + std::to_string(i)}});
  return {{"headers", headers},
          {"rows", rows},
          {"collectionMetafieldDefs", Json::array({definition(1, "custom.banner", "metaobject_reference"),
                                                   definition(2, "custom.priority", "number_integer"),
                                                   definition(3, "custom.featured", "boolean")})},
          {"productDefs", Json::array({definition(4, "custom.material", "single_line_text_field")})},
          {"variantDefs", Json::array()},
          {"metaobjectLabels", labels},
          {"productHandles", handles}};
}

// Where one dispatched call spends its time: the command itself (arguments read, plan built), the
// dispatcher writing the result as the answer's JSON text, and releasing the arguments afterwards.
void breakdown(const char* name, const Json& args, velmorada::App& app) {
  using clock = std::chrono::steady_clock;
  auto ms = [](clock::time_point a, clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  const velmorada::CommandEntry* entry = velmorada::find_command(name);
  auto payload = std::make_unique<Json>(args);
  auto t0 = clock::now();
  velmorada::Args reader(name, payload.get());
  auto result = entry->fn(reader, app);
  auto t1 = clock::now();
  std::string text = velmorada::wire::write_json(*result);
  auto t2 = clock::now();
  payload.reset();
  auto t3 = clock::now();
  std::printf("  of which: command %.1f ms, answer text %.1f ms, releasing the arguments %.1f ms\n", ms(t0, t1),
              ms(t1, t2), ms(t2, t3));
}

// Runs the command `runs` times and reports the fastest and the median call.
void measure(const char* name, const Json& args, std::size_t rows, int runs) {
  auto app = std::make_shared<BenchApp>();
  std::vector<double> ms;
  std::size_t answer_bytes = 0;
  for (int i = 0; i < runs; ++i) {
    velmorada::Answer answer;
    Json payload = args;  // the shell hands over the arguments it parsed; copying them is not the command's time
    auto t0 = std::chrono::steady_clock::now();
    bool handled =
        velmorada::dispatch(name, std::move(payload), false, app, [&](velmorada::Answer a) { answer = std::move(a); });
    auto t1 = std::chrono::steady_clock::now();
    if (!handled || !answer.ok) {
      std::fprintf(stderr, "%s failed: %s\n", name, answer.json.substr(0, 300).c_str());
      std::exit(1);
    }
    answer_bytes = answer.json.size();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%s: %zu rows, %zu columns: best %.1f ms, median %.1f ms over %d runs; answer %.1f MiB; peak RSS %ld MiB\n",
              name, rows, args["headers"].size(), ms.front(), ms[ms.size() / 2], runs, answer_bytes / 1048576.0,
              peak_rss_mib());
  breakdown(name, args, *app);
}

}  // namespace

// Optional argument: the number of products (default 20,000).
int main(int argc, char** argv) {
  const int products = argc > 1 ? std::atoi(argv[1]) : 20000;
  {
    Json args = product_args(products, 5);
    std::size_t rows = args["rows"].size();
    std::printf("product arguments built; peak RSS %ld MiB\n", peak_rss_mib());
    measure("build_import_plan", args, rows, 5);
  }
  {
    Json args = collection_args(5000);
    measure("build_collection_import_plan", args, args["rows"].size(), 11);
  }
  return 0;
}
