/*
 * Generates the arguments of a product import as JSON text, from a list of columns and the numbers
 * of products and variants. The column list is first put into the layout an export writes; cell
 * then gives the value of any column for product p and variant v, where v = 0 means the product's
 * own row. Rows, media and the store's list of filled columns all draw on cell, so they describe
 * the same products. Rows are fingerprinted first and edited after, which makes them look like an
 * export changed by hand. product_args_text joins all parts and needs the same columns and counts
 * for each.
 */
#include "product_file.hpp"

#include <algorithm>

#include "csv/export_columns.hpp"
#include "csv/export_layout.hpp"
#include "csv/row_hash.hpp"

namespace bench_import_plan {

namespace csv = velmorada::csv;

namespace {

// The columns an export with variants and row hashes writes for the chosen data columns: what the
// export itself adds ("variantsCount", the meta columns) is added by its own functions.
std::vector<Column> as_exported(const std::vector<Column>& chosen) {
  // Meta columns are dropped before the export's functions add their own, so a list that has
  // already been through here can go through again without getting them twice. narrow_columns
  // relies on this.
  std::vector<std::string> data;
  for (const auto& c : chosen)
    if (!csv::is_meta_header(c.header)) data.push_back(c.header);
  std::vector<Column> out;
  // The result follows the order build_header gives, not the order of the chosen columns.
  for (const auto& h : csv::build_header(csv::recorded_headers(data, true), true)) {
    // A header that was not among the chosen columns is one the export added, and gets an empty
    // type.
    auto it = std::find_if(chosen.begin(), chosen.end(), [&](const Column& c) { return c.header == h; });
    out.push_back({h, it == chosen.end() ? std::string() : it->type});
  }
  return out;
}

}  // namespace

// Lists 54 data columns: 8 product fields, 10 for images, 15 variant fields and 21 metafields.
// Only metafields carry a type; for the others the header alone decides how a cell is read.
std::vector<Column> wide_columns() {
  std::vector<Column> c;
  for (const char* h : {"handle", "title", "vendor", "productType", "status", "description", "tags", "category"})
    c.push_back({h, ""});
  // Image numbers must stay single digits, because cell reads just one character after "image".
  for (int i = 1; i <= 5; ++i) {
    c.push_back({"image" + std::to_string(i) + "Src", ""});
    c.push_back({"image" + std::to_string(i) + "Alt", ""});
  }
  for (const char* h :
       {"sku", "barcode", "price", "compareAtPrice", "taxable", "cost", "weight", "weightUnit", "inventoryTracked",
        "option1Name", "option1Value", "option2Name", "option2Value", "option3Name", "option3Value"})
    c.push_back({h, ""});
  // Each key needs a branch of its own in cell; a key without one would give a column of empty
  // cells.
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
  // The prefix decides which rows fill the column: cell answers "metafields." headers on product
  // rows and "variantMetafields." headers on variant rows.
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
  return as_exported(c);
}

// A selection from the wide list, so the types come along with the headers. It keeps no variant
// metafields. A name in the list below that wide_columns does not produce is passed over silently.
std::vector<Column> narrow_columns() {
  static const std::vector<std::string> kKept = {"handle",
                                                 "title",
                                                 "vendor",
                                                 "productType",
                                                 "status",
                                                 "description",
                                                 "tags",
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
                                                 "metafields.custom.colour"};
  std::vector<Column> c;
  for (const auto& col : wide_columns())
    if (std::find(kKept.begin(), kKept.end(), col.header) != kKept.end()) c.push_back(col);
  return as_exported(c);
}

// The value depends on the arguments alone, so separate calls for the same cell agree. A column
// that does not belong to the kind of row asked for, such as sku on a product row, gives an empty
// string. The variants argument affects nothing but variantsCount.
std::string cell(const Column& col, int p, int v, int variants) {
  const std::string& h = col.header;
  const bool product_row = v == 0;
  std::string ps = std::to_string(p), vs = std::to_string(v);
  // These columns are filled on both kinds of row, so they are answered before the split.
  if (h == "TYPE") return product_row ? "PRODUCT" : "PRODUCT_VARIANT";
  if (h == "ORDER") return product_row ? "" : vs;
  // Variant 3 of product 12 gets ProductVariant/1203. store_filled spells out the same ids, and
  // the two must stay alike.
  if (h == "id") return product_row ? "gid://shopify/Product/" + ps : "gid://shopify/ProductVariant/" + ps + "0" + vs;
  if (h == "HASH") return "";  // the row's fingerprint, taken by the file's rows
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
    // For image3Src the character at index 5 is "3", giving a path that ends in /3.jpg.
    if (h.starts_with("image") && h.ends_with("Src"))
      return "https://cdn.example.com/p/" + ps + "/" + h.substr(5, 1) + ".jpg";
    if (h.starts_with("image") && h.ends_with("Alt")) return "Photo " + h.substr(5, 1) + " of product " + ps;
    if (h == "metafields.custom.material") return "Cotton";
    if (h == "metafields.custom.care") return "Wash cold. Dry flat.";
    // Stays within 100 to 999: product 1250 gives 100 + 350 = 450.
    if (h == "metafields.custom.weight_g") return std::to_string(100 + p % 900);
    if (h == "metafields.custom.ratio") return "0.75";
    // Odd and even products differ in the value and also in its letter case.
    if (h == "metafields.custom.organic") return p % 2 ? "TRUE" : "false";
    // Stays within the 200 names that metaobject_labels lists.
    if (h == "metafields.custom.colour") return "Colour " + std::to_string(p % 200);
    // Mixes names with an id in one cell. The names have labels, while 77 lies outside the
    // labelled ids, 1000 to 1199.
    if (h == "metafields.custom.colours") return "Colour 1, Colour 2, gid://shopify/Metaobject/77";
    if (h == "metafields.custom.sizes") return R"(["S","M","L"])";
    if (h == "metafields.custom.specs") return R"({"fabric":"jersey","gsm":180})";
    if (h == "metafields.custom.msrp") return R"({"amount":"29.00","currency_code":"EUR"})";
    if (h == "metafields.custom.related") return "gid://shopify/Product/1, gid://shopify/Product/2";
    if (h == "metafields.custom.counts") return "[1,2,3]";
    return "";
  }
  // From here on v is at least 1, product rows having returned above.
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
  // Variants 1 to 5 give X, S, M, L and XL, the last being the second X of the string with an L
  // added. The values are distinct up to five variants; a sixth would be X again.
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
  // Empty on purpose of the data, not by fall-through: the column exists in the file, yet
  // store_filled never lists it as filled.
  if (h == "variantMetafields.custom.note") return "";
  if (h == "variantMetafields.custom.gtin") return "0" + ps + vs;
  return "";
}

// Splits at the first dot: "custom.banner" gives namespace "custom" and key "banner". Without a
// dot, both would be the whole text, since npos + 1 wraps to 0.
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
// The number is raised before use, so `first` is the last number already taken: 0 makes the ids
// start at 1. Matching is on the start of the header, so "metafields." does not pick up
// "variantMetafields." columns.
Json definitions(const std::vector<Column>& cols, const std::string& prefix, int first) {
  Json defs = Json::array();
  int n = first;
  for (const auto& c : cols)
    if (c.header.starts_with(prefix)) defs.push_back(definition(++n, c.header.substr(prefix.size()), c.type));
  return defs;
}
}  // namespace

Json product_definitions(const std::vector<Column>& cols) { return definitions(cols, "metafields.", 0); }
// Numbering goes on after the product definitions to keep ids distinct: with the wide columns
// products take 1 to 12 and variants 13 to 21.
Json variant_definitions(const std::vector<Column>& cols) {
  return definitions(cols, "variantMetafields.", static_cast<int>(product_definitions(cols).size()));
}

namespace {

// The file's rows as the export wrote them, each with its fingerprint in "HASH" (taken over the data
// cells and then "ORDER", each read by its column's kind, as the export takes it), and then edited:
// every product row's title changed, every variant row left as exported.
class RowMaker {
 public:
  // Works out once, for all rows, where the special columns stand and how each hashed cell is
  // read. The names given to the fingerprint, the indices in data_ and the kinds must follow one
  // order: data columns as they stand in the file, then ORDER.
  explicit RowMaker(const std::vector<Column>& cols) : cols_(cols), fingerprint_(names(cols)) {
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const std::string& h = cols[i].header;
      if (h == "HASH") hash_ = i;
      if (h == "title") title_ = i;
      if (h == "ORDER") order_ = i;
      // The positions are noted above this line because a meta column goes no further; it is no
      // data cell and must not enter the fingerprint as one.
      if (csv::is_meta_header(h)) continue;
      data_.push_back(i);
      bool metafield = h.starts_with(csv::kProductMetafieldPrefix) || h.starts_with(csv::kVariantMetafieldPrefix);
      // A metafield's kind comes from its definition type, any other column's from its header.
      kinds_.push_back(metafield ? csv::metafield_cell_kind(cols[i].type) : csv::column_cell_kind(h));
    }
    // The kind for ORDER, last here as it is last in names and in the values row passes.
    kinds_.push_back(csv::CellKind::Number);
  }

  std::vector<std::string> row(int p, int v, int variants) const {
    std::vector<std::string> cells;
    cells.reserve(cols_.size());
    for (const auto& c : cols_) cells.push_back(cell(c, p, v, variants));
    std::vector<std::string_view> hashed;
    // These are views into the strings of `cells`, so no hashed cell may change until the hash has
    // been taken.
    for (std::size_t i : data_) hashed.push_back(cells[i]);
    hashed.push_back(cells[order_]);
    // A digest that cannot be taken leaves the cell empty; the plan check then fails loudly.
    cells[hash_] = fingerprint_.hash(hashed, kinds_).value_or("");
    // Must come after the hash: the fingerprint then covers the title as exported, and the edited
    // row no longer matches it. Done earlier, the row would match its own fingerprint and look
    // unedited.
    if (v == 0) cells[title_] += " (edited)";
    return cells;
  }

 private:
  // Static because it runs in the constructor's initialiser list, before the members filled in the
  // body hold anything.
  static std::vector<std::string> names(const std::vector<Column>& cols) {
    std::vector<std::string> n;
    for (const auto& c : cols)
      if (!csv::is_meta_header(c.header)) n.push_back(c.header);
    n.emplace_back(csv::kOrderHeader);
    return n;
  }
  // A reference, not a copy: the column list must outlive the RowMaker.
  const std::vector<Column>& cols_;
  csv::RowFingerprint fingerprint_;
  std::vector<std::size_t> data_;
  // One entry longer than data_, the extra one being for ORDER.
  std::vector<csv::CellKind> kinds_;
  // Zero is also a valid position, so a column list lacking HASH, title or ORDER would silently
  // use its first column instead. Both column functions above include title, and the export's
  // layout brings the other two.
  std::size_t hash_ = 0, title_ = 0, order_ = 0;
};

}  // namespace

// Adds to the end of `out` and keeps what is there, so the caller can write the text before it
// first. A product's row comes directly before its variants' rows, and just one row's cells are
// held at a time.
void append_rows_text(std::string& out, const std::vector<Column>& cols, int products, int variants) {
  RowMaker maker(cols);
  out += '[';
  bool first_row = true;
  for (int p = 1; p <= products; ++p)
    for (int v = 0; v <= variants; ++v) {
      // The flag lives outside both loops, so the comma is left out once in the whole array, not
      // once per product. With no products the result is "[]".
      out += first_row ? "[" : ",[";
      first_row = false;
      auto cells = maker.row(p, v, variants);
      for (std::size_t c = 0; c < cells.size(); ++c) {
        if (c) out += ',';
        // Dumping each cell as a JSON string adds the quotes and escapes those inside it, as in
        // the titles.
        out += Json(cells[c]).dump();
      }
      out += ']';
    }
  out += ']';
}

// Gives one entry per product, with an empty media list when no image source column was chosen.
Json product_media(const std::vector<Column>& cols, int products) {
  Json out = Json::array();
  for (int p = 1; p <= products; ++p) {
    Json media = Json::array();
    for (const auto& c : cols)
      if (c.header.starts_with("image") && c.header.ends_with("Src")) {
        // The 8 is the length of "image" plus that of "Src", which leaves the number: image1Src
        // has 9 characters, so one remains.
        std::string n = c.header.substr(5, c.header.size() - 8);
        // The address comes from cell and so equals the row's. The alt text is written out again
        // here and must keep the wording cell uses for the Alt columns.
        media.push_back({{"id", "gid://shopify/MediaImage/" + std::to_string(p) + "0" + n},
                         {"mediaContentType", "IMAGE"},
                         {"url", cell(c, p, 0, 0)},
                         {"alt", "Photo " + n + " of product " + std::to_string(p)}});
      }
    out.push_back({{"productId", "gid://shopify/Product/" + std::to_string(p)}, {"media", std::move(media)}});
  }
  return out;
}

// Lists, for each product and variant, the data columns that hold something in the store. It asks
// cell rather than RowMaker, so it reflects the values before the title edit.
Json store_filled(const std::vector<Column>& cols, int products, int variants) {
  Json out = Json::array();
  for (int p = 1; p <= products; ++p)
    for (int v = 0; v <= variants; ++v) {
      Json filled = Json::array();
      for (const auto& c : cols)
        if (!csv::is_meta_header(c.header) && !cell(c, p, v, variants).empty()) filled.push_back(c.header);
      std::string id = v == 0 ? "gid://shopify/Product/" + std::to_string(p)
                              : "gid://shopify/ProductVariant/" + std::to_string(p) + "0" + std::to_string(v);
      out.push_back({{"ownerId", std::move(id)}, {"columns", std::move(filled)}});
    }
  return out;
}

// "Colour 0" to "Colour 199" with ids 1000 to 1199, which covers the names cell writes for
// products (p % 200) and for variants up to 199.
Json metaobject_labels() {
  Json labels = Json::array();
  for (int i = 0; i < 200; ++i)
    labels.push_back({{"gid", "gid://shopify/Metaobject/" + std::to_string(i + 1000)},
                      {"displayName", "Colour " + std::to_string(i)},
                      {"handle", "colour-" + std::to_string(i)}});
  return labels;
}

// The name must equal the category cell letter for letter for the two to correspond.
Json category_labels() {
  return Json::array({{{"fullName", "Apparel & Accessories > Clothing > Shirts & Tops"},
                       {"gid", "gid://shopify/TaxonomyCategory/aa-1-13"}}});
}

// The rows are written straight into the text instead of being built as one Json value first; the
// smaller parts are built and dumped. The braces and commas between them are set by hand, so a new
// argument needs its own leading comma.
std::string product_args_text(const std::vector<Column>& cols, int products, int variants) {
  std::string t = R"({"headers":)" + headers(cols).dump() + R"(,"rows":)";
  append_rows_text(t, cols, products, variants);
  t += R"(,"productMetafieldDefs":)" + product_definitions(cols).dump() + R"(,"variantMetafieldDefs":)" +
       variant_definitions(cols).dump() + R"(,"metaobjectLabels":)" + metaobject_labels().dump() +
       R"(,"categoryLabels":)" + category_labels().dump() + R"(,"variantProducts":[],"productVariants":[])" +
       R"(,"productMedia":)" + product_media(cols, products).dump() + R"(,"storeFilled":)" +
       store_filled(cols, products, variants).dump() + "}";
  return t;
}

}  // namespace bench_import_plan
