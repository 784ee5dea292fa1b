/*
 * Builds the result as JSON Lines from one seeded random generator: a product line comes first,
 * then its variant lines, then its image lines, and both kinds of child point back through
 * __parentId. Small helpers draw words, metaobject ids and variant counts and quote strings, and
 * the writer pastes their results into line templates. The helpers advance the same generator, so
 * adding, removing or moving one draw changes what is written after it. The column list has to
 * stay in step with the fields the templates write.
 */
#include "generate.hpp"

#include <cstdio>
#include <random>
#include <stdexcept>

#include <fmt/format.h>

namespace velmorada::bench {
namespace {

// Some entries hold double quotes or non-ASCII letters, so the texts built from them need JSON
// escaping and carry multi-byte UTF-8.
const char* const kWords[] = {"linen",   "oak",   "classic", "summer",     "organic", "slim",
                              "vintage", "Café",  "deluxe",  "heavy-duty", "soft",    "bold",
                              "urban",   "größe", "natural", "compact",    "\"pro\"", "mini"};
const char* const kColors[] = {"Red", "Blue", "Green", "Black", "White", "Sand", "Olive", "Navy"};
const char* const kSizes[] = {"XS", "S", "M", "L", "XL", "XXL"};

// Draws with repetition, so a text may hold the same word twice; n = 0 gives an empty string and
// draws nothing.
std::string words(std::mt19937& rng, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += kWords[rng() % std::size(kWords)];
  }
  return out;
}

// A JSON string literal of `s` (the generator's texts hold quotes but no control characters).
std::string lit(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    // Bytes of multi-byte UTF-8 characters pass through unchanged, which JSON allows; only these
    // two characters need a backslash here.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A draw of 4500 gives 4500 % 3000 = 1500 and so id 2500. The ids stay within 1000 to 3999, the
// range for which the benchmark prepares labels.
std::string metaobject(std::mt19937& rng) {
  return fmt::format("gid://shopify/Metaobject/{}", kFirstMetaobject + rng() % kMetaobjectPool);
}

// Mostly a few variants, sometimes many, up to 50.
int variant_count(std::mt19937& rng) {
  // The first draw picks a band and a second one the count within it: 30% get 1, 40% get 2 to 6,
  // 22% get 6 to 20 and 8% get 20 to 50. For example r = 95 with a second draw of 61 gives 20 + 61
  // % 31 = 50.
  int r = static_cast<int>(rng() % 100);
  if (r < 30) return 1;
  if (r < 70) return 2 + static_cast<int>(rng() % 5);
  if (r < 92) return 6 + static_cast<int>(rng() % 15);
  return 20 + static_cast<int>(rng() % 31);
}

}  // namespace

// The benchmark records these in the job's metadata and hands them in the same order to the Python
// converter, whose CSV must match the download's byte for byte.
std::vector<std::string> generated_columns() {
  return {"handle",
          "title",
          "vendor",
          "productType",
          "status",
          "tags",
          "description",
          "price",
          "compareAtPrice",
          "totalInventory",
          "sku",
          "barcode",
          "inventoryQuantity",
          "position",
          "taxable",
          "option1Name",
          "option1Value",
          "option2Name",
          "option2Value",
          "cost",
          "weight",
          "weightUnit",
          "inventoryTracked",
          "image1Src",
          "image1Alt",
          "image2Src",
          "image2Alt",
          "image3Src",
          "image3Alt",
          "image4Src",
          "image5Src",
          "metafields.custom.material",
          "metafields.custom.colors",
          "metafields.custom.care",
          "variantMetafields.custom.fabric"};
}

Generated generate_result_file(const std::filesystem::path& path, std::uint64_t target_bytes, std::uint32_t seed) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path.string());
  std::mt19937 rng(seed);
  Generated g;
  std::string line;
  // Ends the pending line and clears it for the next one. The newline counts towards the bytes, so
  // g.bytes is the size that the loop below compares with the target.
  auto emit = [&] {
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f);
    g.bytes += line.size();
    ++g.lines;
    line.clear();
  };
  // Variant and media ids run on across products, so none repeats within a file.
  std::uint64_t variant_id = 1;
  std::uint64_t media_id = 1;
  // The size is checked only between products, so the last one is written with all its children
  // and the file may pass the target by up to one product. A target of 0 leaves an empty file.
  while (g.bytes < target_bytes) {
    const std::uint64_t pid = ++g.products;
    // Drawn before the product line is written, because that line already says whether there is
    // only one variant.
    const int nv = variant_count(rng);
    const std::string pgid = fmt::format("gid://shopify/Product/{}", pid);
    // A list metafield's value is itself JSON text inside a string, so the ids are quoted here and
    // the whole array is quoted again by lit below: ["gid"] becomes "[\"gid\"]".
    std::string colors = "[";
    for (int k = 0, n = 1 + static_cast<int>(rng() % 4); k < n; ++k) colors += (k ? "," : "") + lit(metaobject(rng));
    colors += "]";
    // Doubled braces are literal braces to fmt. C++ leaves the evaluation order of the arguments
    // open, so the draws among them may fall in another order under another compiler, and the same
    // seed then gives another file.
    line = fmt::format(
        R"({{"id":{},"handle":"product-{}","title":{},"vendor":"Vendor {}","productType":"Apparel","status":"ACTIVE",)"
        R"("tags":["{}","sale","new, improved"],"descriptionHtml":{},"totalInventory":{},"hasOnlyDefaultVariant":{},)"
        R"("priceRangeV2":{{"minVariantPrice":{{"amount":"{}.00","currencyCode":"EUR"}}}},)"
        R"("compareAtPriceRange":{{"minVariantCompareAtPrice":{{"amount":"{}.90"}}}},)"
        R"("mf_custom_material":{{"value":{},"type":"single_line_text_field"}},)"
        R"("mf_custom_colors":{{"value":{},"type":"list.metaobject_reference"}},)"
        R"("mf_custom_care":{{"value":{},"type":"metaobject_reference"}}}})",
        lit(pgid), pid, lit(words(rng, 3)), rng() % 200, kColors[rng() % std::size(kColors)],
        lit("<p>" + words(rng, 40) + "</p>"), rng() % 5000, nv == 1 ? "true" : "false", 5 + rng() % 200,
        10 + rng() % 300, lit(words(rng, 2)), lit(colors), lit(metaobject(rng)));
    emit();
    for (int v = 1; v <= nv; ++v) {
      ++g.variants;
      // The barcode base plus a draw below a billion always has 13 digits. The weight is 1 to 4000
      // thousandths, so 0.001 to 4 kilograms.
      line = fmt::format(
          R"({{"id":"gid://shopify/ProductVariant/{}","sku":"SKU-{}-{}","barcode":"{}","price":"{}.{}","compareAtPrice":null,)"
          R"("inventoryQuantity":{},"position":{},"taxable":{},)"
          R"("selectedOptions":[{{"name":"Color","value":"{}"}},{{"name":"Size","value":"{}"}}],)"
          R"("inventoryItem":{{"tracked":{},"unitCost":{{"amount":"{}.25"}},"measurement":{{"weight":{{"value":{},"unit":"KILOGRAMS"}}}}}},)"
          R"("mf_custom_fabric":{{"value":"{}","type":"metaobject_reference"}},"__parentId":{}}})",
          variant_id++, pid, v, 4000000000000ULL + rng() % 1000000000ULL, 5 + rng() % 200, rng() % 100, rng() % 500, v,
          rng() % 2 ? "true" : "false", kColors[rng() % std::size(kColors)], kSizes[rng() % std::size(kSizes)],
          rng() % 2 ? "true" : "false", rng() % 40, static_cast<double>(1 + rng() % 4000) / 1000.0, metaobject(rng),
          lit(pgid));
      emit();
    }
    // One to eight images, while the columns name five image sources, so products occur with fewer
    // images than columns and with more. About one image in three has a null alt text.
    for (int m = 0, nm = 1 + static_cast<int>(rng() % 8); m < nm; ++m) {
      const std::uint64_t mid = media_id++;
      line = fmt::format(
          R"({{"id":"gid://shopify/MediaImage/{}","image":{{"url":"https://cdn.example.com/s/files/1/0000/{}/products/{}.jpg?v=1700000000","altText":{}}},"__parentId":{}}})",
          mid, pid, mid, rng() % 3 ? lit(words(rng, 4)) : "null", lit(pgid));
      emit();
    }
  }
  std::fclose(f);
  return g;
}

}  // namespace velmorada::bench
