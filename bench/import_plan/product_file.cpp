#include "product_file.hpp"

#include <algorithm>

namespace bench_import_plan {

std::vector<Column> wide_columns() {
  std::vector<Column> c;
  for (const char* h :
       {"handle", "title", "vendor", "productType", "status", "description", "tags", "category", "variantsCount"})
    c.push_back({h, ""});
  for (int i = 1; i <= 5; ++i) {
    c.push_back({"image" + std::to_string(i) + "Src", ""});
    c.push_back({"image" + std::to_string(i) + "Alt", ""});
  }
  for (const char* h :
       {"sku", "barcode", "price", "compareAtPrice", "taxable", "cost", "weight", "weightUnit", "inventoryTracked",
        "option1Name", "option1Value", "option2Name", "option2Value", "option3Name", "option3Value"})
    c.push_back({h, ""});
  const std::vector<std::pair<const char*, const char*>> product_mf = {{"custom.material", "single_line_text_field"},
                                                                       {"custom.care", "multi_line_text_field"},
                                                                       {"custom.weight_g", "number_integer"},
                                                                       {"custom.ratio", "number_decimal"},
                                                                       {"custom.organic", "boolean"},
                                                                       {"custom.colour", "metaobject_reference"},
                                                                       {"custom.colours", "list.metaobject_reference"},
                                                                       {"custom.sizes", "list.single_line_text_field"},
                                                                       {"custom.specs", "json"},
                                                                       {"custom.msrp", "money"},
                                                                       {"custom.related", "list.product_reference"},
                                                                       {"custom.counts", "list.number_integer"}};
  for (auto [k, t] : product_mf) c.push_back({std::string("metafields.") + k, t});
  const std::vector<std::pair<const char*, const char*>> variant_mf = {{"custom.fit", "single_line_text_field"},
                                                                       {"custom.grams", "number_integer"},
                                                                       {"custom.volume", "number_decimal"},
                                                                       {"custom.limited", "boolean"},
                                                                       {"custom.shade", "metaobject_reference"},
                                                                       {"custom.tags", "list.single_line_text_field"},
                                                                       {"custom.dims", "json"},
                                                                       {"custom.note", "multi_line_text_field"},
                                                                       {"custom.gtin", "single_line_text_field"}};
  for (auto [k, t] : variant_mf) c.push_back({std::string("variantMetafields.") + k, t});
  for (const char* h : {"TYPE", "ORDER", "id", "HASH", "COMMAND"}) c.push_back({h, ""});
  return c;
}

std::vector<Column> narrow_columns() {
  static const std::vector<std::string> kKept = {"handle",
                                                 "title",
                                                 "vendor",
                                                 "productType",
                                                 "status",
                                                 "description",
                                                 "tags",
                                                 "variantsCount",
                                                 "image1Src",
                                                 "image1Alt",
                                                 "sku",
                                                 "barcode",
                                                 "price",
                                                 "compareAtPrice",
                                                 "taxable",
                                                 "cost",
                                                 "weight",
                                                 "weightUnit",
                                                 "option1Name",
                                                 "option1Value",
                                                 "option2Name",
                                                 "option2Value",
                                                 "metafields.custom.material",
                                                 "metafields.custom.colour",
                                                 "TYPE",
                                                 "ORDER",
                                                 "id",
                                                 "HASH",
                                                 "COMMAND"};
  std::vector<Column> c;
  for (const auto& col : wide_columns())
    if (std::find(kKept.begin(), kKept.end(), col.header) != kKept.end()) c.push_back(col);
  return c;
}

std::string cell(const Column& col, int p, int v, int variants) {
  const std::string& h = col.header;
  const bool product_row = v == 0;
  std::string ps = std::to_string(p), vs = std::to_string(v);
  if (h == "TYPE") return product_row ? "PRODUCT" : "PRODUCT_VARIANT";
  if (h == "ORDER") return product_row ? "" : vs;
  if (h == "id") return product_row ? "gid://shopify/Product/" + ps : "gid://shopify/ProductVariant/" + ps + "0" + vs;
  if (h == "HASH") return "0123456789abcdef";
  if (h == "COMMAND") return "UPDATE";
  if (product_row) {
    if (h == "handle") return "product-" + ps;
    if (h == "title") return "Product \"number\" " + ps;  // a cell whose JSON text needs unescaping
    if (h == "vendor") return "Vendor " + std::to_string(p % 50);
    if (h == "productType") return "Shirts";
    if (h == "status") return "ACTIVE";
    if (h == "description") return "<p>A fine product, number " + ps + ", made with care.</p>";
    if (h == "tags") return R"(["summer","cotton","sale"])";
    if (h == "category") return "Apparel & Accessories > Clothing > Shirts & Tops";
    if (h == "variantsCount") return std::to_string(variants);
    if (h.starts_with("image") && h.ends_with("Src"))
      return "https://cdn.example.com/p/" + ps + "/" + h.substr(5, 1) + ".jpg";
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
  if (h == "option1Value") return std::string(1, "XSMLX"[(v - 1) % 5]) + (v == 5 ? "L" : "");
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

Json definition(int n, const std::string& ns_key, const std::string& type) {
  auto dot = ns_key.find('.');
  return {{"id", "gid://shopify/MetafieldDefinition/" + std::to_string(n)},
          {"namespace", ns_key.substr(0, dot)},
          {"key", ns_key.substr(dot + 1)},
          {"name", ns_key},
          {"description", nullptr},
          {"type", type}};
}

Json headers(const std::vector<Column>& cols) {
  Json h = Json::array();
  for (const auto& c : cols) h.push_back(c.header);
  return h;
}

namespace {
Json definitions(const std::vector<Column>& cols, const std::string& prefix, int first) {
  Json defs = Json::array();
  int n = first;
  for (const auto& c : cols)
    if (c.header.starts_with(prefix)) defs.push_back(definition(++n, c.header.substr(prefix.size()), c.type));
  return defs;
}
}  // namespace

Json product_definitions(const std::vector<Column>& cols) { return definitions(cols, "metafields.", 0); }
Json variant_definitions(const std::vector<Column>& cols) {
  return definitions(cols, "variantMetafields.", static_cast<int>(product_definitions(cols).size()));
}

Json rows(const std::vector<Column>& cols, int products, int variants) {
  Json out = Json::array();
  for (int p = 1; p <= products; ++p)
    for (int v = 0; v <= variants; ++v) {
      Json row = Json::array();
      for (const auto& c : cols) row.push_back(cell(c, p, v, variants));
      out.push_back(std::move(row));
    }
  return out;
}

void append_rows_text(std::string& out, const std::vector<Column>& cols, int products, int variants) {
  out += '[';
  bool first_row = true;
  for (int p = 1; p <= products; ++p)
    for (int v = 0; v <= variants; ++v) {
      out += first_row ? "[" : ",[";
      first_row = false;
      for (std::size_t c = 0; c < cols.size(); ++c) {
        if (c) out += ',';
        out += Json(cell(cols[c], p, v, variants)).dump();
      }
      out += ']';
    }
  out += ']';
}

Json metaobject_labels() {
  Json labels = Json::array();
  for (int i = 0; i < 200; ++i)
    labels.push_back({{"gid", "gid://shopify/Metaobject/" + std::to_string(i + 1000)},
                      {"displayName", "Colour " + std::to_string(i)},
                      {"handle", "colour-" + std::to_string(i)}});
  return labels;
}

Json category_labels() {
  return Json::array({{{"fullName", "Apparel & Accessories > Clothing > Shirts & Tops"},
                       {"gid", "gid://shopify/TaxonomyCategory/aa-1-13"}}});
}

Json product_args(const std::vector<Column>& cols, int products, int variants) {
  return {{"headers", headers(cols)},
          {"rows", rows(cols, products, variants)},
          {"productMetafieldDefs", product_definitions(cols)},
          {"variantMetafieldDefs", variant_definitions(cols)},
          {"metaobjectLabels", metaobject_labels()},
          {"categoryLabels", category_labels()},
          {"variantProducts", Json::array()}};
}

}  // namespace bench_import_plan
