/*
 * Runs a product search as one GraphQL request and returns the products found as JSON rows.
 * search_products reads the arguments, opens a client, has build_search_query join the document
 * from the constants below, posts it and maps each product node to a preview row. A failed
 * argument, client or request ends the command at that step with its error. No cursor is selected
 * and no second page is requested, so matches beyond the page size are left out.
 */
#include "commands/products.hpp"

#include <algorithm>

#include "graphql/client.hpp"
#include "log/log.hpp"
#include "lookups/product_preview.hpp"
#include "records/records.hpp"
#include "wire/trim.hpp"

namespace velmorada::commands::products {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::products";

// Leaves four braces open (query, products, edges, node) for kProductTail to close. Whatever goes
// between them must balance its own braces.
constexpr std::string_view kProductHead =
    "query SearchProducts($q: String, $first: Int!) { products(first: $first, query: $q) { edges { node { id title "
    "handle vendor productType status totalInventory description tags publishedAt createdAt updatedAt totalVariants "
    "category { fullName } featuredImage { url altText } priceRangeV2 { minVariantPrice { amount currencyCode } } ";
constexpr std::string_view kProductTail =
    " metafields(first: 50) { edges { node { namespace key value type } } } } } pageInfo { hasNextPage } } }";
// Still fetches one compareAtPrice when variants are not wanted, as the product fields selected
// above hold none.
constexpr std::string_view kNarrowVariants = "variants(first: 1) { edges { node { compareAtPrice } } }";
constexpr std::string_view kVariantsHead =
    "variants(first: 50) { edges { node { id title sku barcode price compareAtPrice inventoryQuantity position "
    "taxable selectedOptions { name value } ";
constexpr std::string_view kVariantsTail = " } } }";
constexpr std::string_view kVariantMetafields = "metafields(first: 25) { edges { node { namespace key value type } } }";

std::string bool_text(bool b) { return b ? "true" : "false"; }

}  // namespace

// The second flag counts only with the first: (false, true) gives the same document as (false,
// false).
std::string build_search_query(bool include_variants, bool include_variant_metafields) {
  std::string q(kProductHead);
  if (!include_variants) {
    q += kNarrowVariants;
  } else {
    q += kVariantsHead;
    // Must come before kVariantsTail, which closes the variant node these metafields belong to.
    if (include_variant_metafields) q += kVariantMetafields;
    q += kVariantsTail;
  }
  q += kProductTail;
  return q;
}

std::int64_t effective_page_size(std::optional<std::int64_t> first) {
  if (!first) return kDefaultPageSize;
  // Out-of-range sizes are pulled to the nearest limit, not rejected: 0 and -5 both become 1.
  return std::clamp<std::int64_t>(*first, 1, kMaxPageSize);
}

Result<Json> search_products(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("domain"), args.text("token"), args.text("query"), args.opt_i64("first"),
                             args.opt_bool("includeVariants"), args.opt_bool("includeVariantMetafields"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token, query, first, include_variants, include_variant_metafields] = std::move(*read);

  log::SpanFields span("search_products", {{"query", log::quoted(query)}, {"q", log::quoted(query)}});
  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));

  const std::int64_t page_size = effective_page_size(first);
  const bool want_variants = include_variants.value_or(false);
  const bool want_variant_metafields = want_variants && include_variant_metafields.value_or(false);
  log::info(kTarget, "POST search_products",
            {{"first", std::to_string(page_size)},
             {"want_variants", bool_text(want_variants)},
             {"want_variant_metafields", bool_text(want_variant_metafields)}});

  // The search text travels as a variable, never inside the document; a blank one means no filter.
  Json variables = Json::object();
  variables["first"] = page_size;
  // Trimming only decides whether the text is blank; a query such as " shirt " is sent with its
  // spaces.
  variables["q"] = wire::trim(query).empty() ? Json(nullptr) : Json(query);

  auto data = graphql::post_admin_graphql<lookups::SearchData>(
      *client, build_search_query(want_variants, want_variant_metafields), variables,
      wire::reader<lookups::SearchData>());
  if (!data) return std::unexpected(error::from(data.error()));

  std::vector<records::ProductPreview> rows;
  rows.reserve(data->products.edges.size());
  // The non-const reference lets each node be moved into its row, so data must not be read after
  // this loop.
  for (auto& edge : data->products.edges)
    rows.push_back(lookups::map_product_node(std::move(edge.node), want_variants));

  log::info(kTarget, "search_products returning rows", {{"count", std::to_string(rows.size())}});
  return wire::to_json(rows);
}

}  // namespace velmorada::commands::products
