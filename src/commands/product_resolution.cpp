/*
 * Resolves product handles, variant gids and product gids against a store for the import side:
 * handles to product gids, variants to their products, and products to their variants or media.
 * Handles are looked up one by one; the gid lookups share in_chunks, which splits the list, and
 * nodes_of, which sends a chunk and checks the answer. Results keep the order and number of the
 * inputs, and something the store does not know is an entry with an empty optional. A failed
 * request or broken answer fails the whole lookup with a text naming the handle or range
 * concerned.
 */
#include "commands/product_resolution.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "graphql/answer.hpp"
#include "log/log.hpp"
#include "lookups/list_lookup.hpp"
#include "wire/json_write.hpp"

namespace velmorada::commands::products {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::products";

using graphql::member;
using graphql::text_member;

AppError lookup_failed(std::string context, std::string cause) {
  // The cause becomes the error and the context is wrapped around it, so both the place and the
  // reason are kept.
  return AppError(std::move(cause)).wrap(std::move(context));
}

std::string handle_context(const std::string& handle) {
  return fmt::format("Could not look up product handle {}", wire::json_quoted(handle));
}

// The gid of the first listed product whose handle is exactly `handle`; none when none is.
std::optional<std::string> exact_handle_match(const Json& edges, const std::string& handle) {
  // The request is a search and may list products whose handle merely resembles the one asked for,
  // so the comparison is exact and case-sensitive. Edges without a node, handle or id are passed
  // over.
  for (const auto& edge : edges) {
    const Json* node = member(edge, "node");
    if (!node) continue;
    const std::string* h = text_member(*node, "handle");
    const std::string* id = text_member(*node, "id");
    if (h && id && *h == handle) return *id;
  }
  return std::nullopt;
}

// There are three outcomes: a gid, an empty optional when the store answered but no product has
// this handle, and an error when the question was not answered. Callers must keep the last two
// apart.
Result<std::optional<std::string>> resolve_one_handle(const graphql::ShopifyClient& client, const std::string& handle) {
  Json variables = Json::object();
  variables["q"] = handle_search_term(handle);
  auto data = client.query(kProductByHandleQuery, variables);
  if (!data) {
    auto text = data.error().display();
    log::info(kTarget, "product handle resolve failed",
              {{"handle", log::quoted(handle)}, {"error", log::quoted(text)}});
    return std::unexpected(lookup_failed(handle_context(handle), std::move(text)));
  }
  const Json* products = member(*data, "products");
  const Json* edges = products ? member(*products, "edges") : nullptr;
  // An answer without an edges array is an error; only a list that was really read may lead to "no
  // such product".
  if (!edges || !edges->is_array()) {
    const std::string why = "the answer held no product list";
    log::info(kTarget, "product handle resolve failed", {{"handle", log::quoted(handle)}, {"error", log::quoted(why)}});
    return std::unexpected(lookup_failed(handle_context(handle), why));
  }
  return exact_handle_match(*edges, handle);
}

std::string chunk_context(std::size_t first, std::size_t last, std::size_t total) {
  // first and last count from 1 and are both included, so callers pass offset + 1 and offset +
  // size. The second chunk of 50 out of 120 reads "51 to 100 (of 120)".
  return fmt::format("Could not look up the products of variants {} to {} (of {})", first, last, total);
}

std::string product_chunk_context(std::size_t first, std::size_t last, std::size_t total) {
  return fmt::format("Could not look up the variants of products {} to {} (of {})", first, last, total);
}

// The `nodes` list the platform answers for `ids`: one element per id asked for (null for an
// unknown id). An answer that does not hold one is no answer to this lookup.
Result<Json> nodes_of(const graphql::ShopifyClient& client, std::string_view query, const std::vector<std::string>& ids,
                      std::string_view failed_event, const std::string& context) {
  Json variables = Json::object();
  variables["ids"] = ids;
  auto data = client.query(query, variables);
  if (!data) {
    auto text = data.error().display();
    log::info(kTarget, failed_event, {{"error", log::quoted(text)}});
    return std::unexpected(lookup_failed(context, std::move(text)));
  }
  const Json* nodes = member(*data, "nodes");
  // Callers pair nodes with ids by index, so a shorter list would be read past its end. A longer
  // one is accepted, and the extra elements are ignored.
  if (!nodes || !nodes->is_array() || nodes->size() < ids.size()) {
    std::string why = nodes && nodes->is_array()
                          ? fmt::format("the answer held {} entries for {} ids", nodes->size(), ids.size())
                          : std::string("the answer held no node list");
    log::info(kTarget, failed_event, {{"error", log::quoted(why)}});
    return std::unexpected(lookup_failed(context, std::move(why)));
  }
  // Returns a copy of the list, because nodes points into data, which ends with this function.
  return *nodes;
}

// One entry per id of the chunk, paired with the answer's nodes by position.
Result<std::vector<records::VariantProduct>> resolve_chunk(const graphql::ShopifyClient& client,
                                                           const std::vector<std::string>& ids, std::size_t offset,
                                                           std::size_t total) {
  auto nodes = nodes_of(client, kVariantProductsQuery, ids, "variant→product resolve chunk failed",
                        chunk_context(offset + 1, offset + ids.size(), total));
  if (!nodes) return std::unexpected(nodes.error());
  std::vector<records::VariantProduct> out;
  out.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const Json* product = member((*nodes)[i], "product");
    const std::string* id = product ? text_member(*product, "id") : nullptr;
    // A variant without a readable product still gets its entry, with no product id, so that the
    // output stays aligned with the ids.
    out.push_back({ids[i], id ? std::optional<std::string>(*id) : std::nullopt});
  }
  return out;
}

// The count and first variant gids of one product node; none when the node is no product (null,
// or an object of another type under the fragment). A product whose count or variant list is
// missing is a broken answer: read as "no such product" it would pass for one.
Result<records::ProductVariants> product_variants(const std::string& gid, const Json& node,
                                                  const std::string& context) {
  records::ProductVariants out{gid, std::nullopt, {}};
  // Without an id the node is no product, and the entry goes back with no count and no variants.
  // This is a normal result, so it must come before the checks that report a broken answer.
  if (!text_member(node, "id")) return out;
  const Json* count_object = member(node, "variantsCount");
  const Json* count = count_object ? member(*count_object, "count") : nullptr;
  const Json* variants = member(node, "variants");
  const Json* list = variants ? member(*variants, "nodes") : nullptr;
  // The range is checked before the value is narrowed to 32 bits: 4294967295 passes, but
  // 4294967296 would wrap to 0 and is refused, as are negative numbers.
  const bool counted = count && count->is_number_integer() && count->get<std::int64_t>() >= 0 &&
                       count->get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max();
  if (!counted || !list || !list->is_array()) {
    std::string why = fmt::format("the answer for {} held no variant count or variant list", gid);
    log::info(kTarget, "product→variants resolve chunk failed", {{"error", log::quoted(why)}});
    return std::unexpected(lookup_failed(context, std::move(why)));
  }
  // The count is the store's own figure, not the length of the list read below, which can be
  // shorter.
  out.variants_count = count->get<std::uint32_t>();
  for (const auto& v : *list)
    if (const std::string* id = text_member(v, "id")) out.variant_ids.push_back(*id);
  return out;
}

Result<std::vector<records::ProductVariants>> resolve_product_chunk(const graphql::ShopifyClient& client,
                                                                    const std::vector<std::string>& ids,
                                                                    std::size_t offset, std::size_t total) {
  // Built once for the chunk and used both for a failed request and for a broken product, so
  // either error names the same range.
  const std::string context = product_chunk_context(offset + 1, offset + ids.size(), total);
  auto nodes = nodes_of(client, kProductVariantsQuery, ids, "product→variants resolve chunk failed", context);
  if (!nodes) return std::unexpected(nodes.error());
  std::vector<records::ProductVariants> out;
  out.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto entry = product_variants(ids[i], (*nodes)[i], context);
    // One broken product fails the chunk, and through in_chunks the whole lookup.
    if (!entry) return std::unexpected(entry.error());
    out.push_back(std::move(*entry));
  }
  return out;
}

std::string media_chunk_context(std::size_t first, std::size_t last, std::size_t total) {
  return fmt::format("Could not look up the media of products {} to {} (of {})", first, last, total);
}

// The media of one product node in the store's order; no list when the node is no product. A
// product whose media list is missing or longer than its page is a broken answer: the plan would
// take the media it lacks for ones the product does not have, and delete them.
Result<import_plan::ProductMedia> product_media(const std::string& gid, const Json& node, const std::string& context) {
  // An empty optional means no such product, while an empty list means a product without media;
  // the plan needs that difference.
  import_plan::ProductMedia out{gid, std::nullopt};
  if (!text_member(node, "id")) return out;
  const Json* media = member(node, "media");
  const Json* list = media ? member(*media, "nodes") : nullptr;
  const Json* page = media ? member(*media, "pageInfo") : nullptr;
  const Json* more = page ? member(*page, "hasNextPage") : nullptr;
  // Stays empty while the answer is usable; either fault fills it, so both share one log line and
  // one error.
  std::string why;
  if (!list || !list->is_array()) why = fmt::format("the answer for {} held no media list", gid);
  else if (more && more->is_boolean() && more->get<bool>()) why = fmt::format("{} has more media than one page", gid);
  if (!why.empty()) {
    log::info(kTarget, "product→media resolve chunk failed", {{"error", log::quoted(why)}});
    return std::unexpected(lookup_failed(context, std::move(why)));
  }
  // Creates the list before reading it, so that a product with no media ends with an empty list
  // and not with none.
  out.media.emplace();
  for (const auto& m : *list) {
    const std::string* id = text_member(m, "id");
    const std::string* type = text_member(m, "mediaContentType");
    // A medium without an id or content type is left out without an error.
    if (!id || !type) continue;
    import_plan::StoreMedia entry{*id, *type, std::nullopt, std::nullopt};
    // Only media with an image member can get a url and alt text; for others both stay empty. A
    // null altText also leaves alt empty, which keeps it apart from an empty text.
    if (const Json* image = member(m, "image")) {
      if (const std::string* url = text_member(*image, "url")) entry.url = *url;
      if (const std::string* alt = text_member(*image, "altText")) entry.alt = *alt;
    }
    out.media->push_back(std::move(entry));
  }
  return out;
}

Result<std::vector<import_plan::ProductMedia>> resolve_media_chunk(const graphql::ShopifyClient& client,
                                                                   const std::vector<std::string>& ids,
                                                                   std::size_t offset, std::size_t total) {
  const std::string context = media_chunk_context(offset + 1, offset + ids.size(), total);
  auto nodes = nodes_of(client, kProductMediaQuery, ids, "product→media resolve chunk failed", context);
  if (!nodes) return std::unexpected(nodes.error());
  std::vector<import_plan::ProductMedia> out;
  out.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The index is within range because nodes_of has refused any list shorter than ids.
    auto entry = product_media(ids[i], (*nodes)[i], context);
    if (!entry) return std::unexpected(entry.error());
    out.push_back(std::move(*entry));
  }
  return out;
}

// Each chunk of at most `per_request` ids in turn; the first failure fails the whole lookup.
template <class Entry, class Chunk>
Result<std::vector<Entry>> in_chunks(const std::vector<std::string>& ids, std::size_t per_request, Chunk chunk) {
  std::vector<Entry> out;
  out.reserve(ids.size());
  // per_request must be above zero, or offset would not advance. For 120 ids at 50 per request the
  // offsets are 0, 50 and 100, and min cuts the last end from 150 to 120. An empty list sends no
  // request and gives an empty result.
  for (std::size_t offset = 0; offset < ids.size(); offset += per_request) {
    auto end = std::min(offset + per_request, ids.size());
    std::vector<std::string> part(ids.begin() + static_cast<std::ptrdiff_t>(offset),
                                  ids.begin() + static_cast<std::ptrdiff_t>(end));
    // The chunk function gets the offset as well as the ids, because its error texts name
    // positions in the full list.
    auto entries = chunk(part, offset);
    if (!entries) return std::unexpected(entries.error());
    for (auto& e : *entries) out.push_back(std::move(e));
  }
  return out;
}

// Counts the entries for which has is true; the callers use it only for the totals in their log
// lines.
template <class T, class Has>
std::size_t count_resolved(const std::vector<T>& list, Has has) {
  return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), has));
}

}  // namespace

// Builds the search term for one handle. Backslashes and double quotes get a backslash in front,
// so they are read as part of the handle and not as search syntax: a"b\c becomes handle:a\"b\\c.
// Other characters, spaces included, pass unchanged, and exact_handle_match later sorts out what
// the search returns too much.
std::string handle_search_term(std::string_view handle) {
  std::string escaped;
  // The extra 8 bytes only save a reallocation when a few characters need escaping; the string
  // still grows if there are more.
  escaped.reserve(handle.size() + 8);
  for (char c : handle) {
    if (c == '\\') escaped += "\\\\";
    else if (c == '"') escaped += "\\\"";
    else escaped += c;
  }
  return "handle:" + escaped;
}

Result<std::vector<records::HandleResolution>> resolve_handles(const graphql::ShopifyClient& client,
                                                               const std::vector<std::string>& handles) {
  std::vector<records::HandleResolution> out;
  out.reserve(handles.size());
  // Each handle is its own lookup, duplicates included: nothing is cached within a call.
  for (const auto& handle : handles) {
    auto gid = resolve_one_handle(client, handle);
    // The first failing handle ends the lookup; the handles resolved before it are dropped and
    // later ones are not asked for.
    if (!gid) return std::unexpected(gid.error());
    out.push_back({handle, std::move(*gid)});
  }
  auto resolved = count_resolved(out, [](const auto& r) { return r.gid.has_value(); });
  log::info(kTarget, "resolved product handles",
            {{"resolved", std::to_string(resolved)}, {"total", std::to_string(out.size())}});
  return out;
}

Result<std::vector<records::VariantProduct>> resolve_variants(const graphql::ShopifyClient& client,
                                                              const std::vector<std::string>& variant_gids) {
  // The lambda adds the size of the full list, which in_chunks does not pass on but the error
  // texts need. It captures by reference, which holds because in_chunks calls it before returning.
  auto out = in_chunks<records::VariantProduct>(variant_gids, kVariantIdsPerRequest,
                                                [&](const std::vector<std::string>& chunk, std::size_t offset) {
                                                  return resolve_chunk(client, chunk, offset, variant_gids.size());
                                                });
  if (!out) return out;
  auto resolved = count_resolved(*out, [](const auto& r) { return r.product_id.has_value(); });
  log::info(kTarget, "resolved variant → product ids",
            {{"resolved", std::to_string(resolved)}, {"total", std::to_string(out->size())}});
  return out;
}

Result<std::vector<records::ProductVariants>> resolve_products(const graphql::ShopifyClient& client,
                                                               const std::vector<std::string>& product_gids) {
  auto out = in_chunks<records::ProductVariants>(
      product_gids, kProductIdsPerRequest, [&](const std::vector<std::string>& chunk, std::size_t offset) {
        return resolve_product_chunk(client, chunk, offset, product_gids.size());
      });
  if (!out) return out;
  // Counts by variants_count and not by variant_ids, so a product with an empty variant list still
  // counts as found.
  auto found = count_resolved(*out, [](const auto& r) { return r.variants_count.has_value(); });
  log::info(kTarget, "resolved product → variant ids",
            {{"resolved", std::to_string(found)}, {"total", std::to_string(out->size())}});
  return out;
}

Result<std::vector<import_plan::ProductMedia>> resolve_media(const graphql::ShopifyClient& client,
                                                             const std::vector<std::string>& product_gids) {
  auto out = in_chunks<import_plan::ProductMedia>(
      product_gids, kMediaProductsPerRequest, [&](const std::vector<std::string>& chunk, std::size_t offset) {
        return resolve_media_chunk(client, chunk, offset, product_gids.size());
      });
  if (!out) return out;
  // An empty media list counts as resolved too; only ids that are no product are left out of this
  // figure.
  auto found = count_resolved(*out, [](const auto& r) { return r.media.has_value(); });
  log::info(kTarget, "resolved product → media",
            {{"resolved", std::to_string(found)}, {"total", std::to_string(out->size())}});
  return out;
}

Result<Json> resolve_product_handles(const args::Args& args, app::App&) {
  // The commands here hand their argument name and resolver to the shared list_lookup, so a
  // resolver must keep the form client and list of texts in, result out.
  return lookups::list_lookup(args, "resolve_product_handles", "handles", "handles", resolve_handles);
}

Result<Json> resolve_variant_products(const args::Args& args, app::App&) {
  return lookups::list_lookup(args, "resolve_variant_products", "variantGids", "variant_gids", resolve_variants);
}

Result<Json> resolve_product_variants(const args::Args& args, app::App&) {
  return lookups::list_lookup(args, "resolve_product_variants", "productGids", "product_gids", resolve_products);
}

Result<Json> resolve_product_media(const args::Args& args, app::App&) {
  // Takes the same productGids argument as resolve_product_variants; only the command name and the
  // resolver differ.
  return lookups::list_lookup(args, "resolve_product_media", "productGids", "product_gids", resolve_media);
}

}  // namespace velmorada::commands::products
