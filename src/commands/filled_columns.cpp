/*
 * Turns store answers into lists of filled CSV column names, one list per owner. resolve_filled
 * splits the ids by type and calls ask for each type; ask sends them in chunks and hands each node
 * found to add_product or add_collection, which append to one shared vector. The JSON names read
 * here must match the query texts in the header, because a field the query does not select reads
 * as empty and its column is left out without an error.
 */
#include "commands/filled_columns.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "graphql/answer.hpp"
#include "log/log.hpp"
#include "lookups/list_lookup.hpp"

namespace velmorada::commands::filled_columns {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::filled_columns";

using graphql::member;
using graphql::text_member;
using import_plan::FilledColumns;

// A value the store holds: a non-empty text, a non-empty list, or any other non-null value.
bool has_value(const Json* v) {
  if (!v || v->is_null()) return false;
  if (v->is_string()) return !v->get_ref<const std::string&>().empty();
  if (v->is_array()) return !v->empty();
  // Numbers and booleans count whatever they hold, so a taxable of false or a weight of 0 is a
  // filled column.
  return true;
}

// The walk ends with nullptr at the first key not found, which has_value reads as empty, so
// callers need no check per level.
const Json* at(const Json& v, std::initializer_list<std::string_view> path) {
  const Json* cur = &v;
  for (auto key : path) {
    cur = member(*cur, key);
    if (!cur) return nullptr;
  }
  return cur;
}

void add_if(std::vector<std::string>& columns, std::string_view column, const Json* value) {
  if (has_value(value)) columns.emplace_back(column);
}

// The column name is prefix, namespace and key: "variantMetafields." with custom and color gives
// variantMetafields.custom.color. An entry without a namespace or key is skipped.
void add_metafields(std::vector<std::string>& columns, std::string_view prefix, const Json& owner) {
  const Json* list = at(owner, {"metafields", "nodes"});
  if (!list || !list->is_array()) return;
  for (const auto& m : *list) {
    const std::string* ns = text_member(m, "namespace");
    const std::string* key = text_member(m, "key");
    if (ns && key && has_value(member(m, "value"))) columns.push_back(fmt::format("{}{}.{}", prefix, *ns, *key));
  }
}

void add_product(std::vector<FilledColumns>& out, const std::string& id, const Json& node) {
  FilledColumns product{id, {}};
  for (auto field : {"title", "handle", "vendor", "productType", "status", "tags"})
    add_if(product.columns, field, member(node, field));
  // A product's descriptionHtml is reported as "description", while add_collection keeps the
  // field's own name.
  add_if(product.columns, "description", member(node, "descriptionHtml"));
  add_if(product.columns, "category", member(node, "category"));
  add_metafields(product.columns, "metafields.", node);
  // The product goes in before its variants, and even with no filled column, so an empty list
  // means the owner was found but holds nothing.
  out.push_back(std::move(product));
  const Json* variants = at(node, {"variants", "nodes"});
  if (!variants || !variants->is_array()) return;
  for (const auto& v : *variants) {
    const std::string* vid = text_member(v, "id");
    if (!vid) continue;
    FilledColumns variant{*vid, {}};
    for (auto field : {"sku", "barcode", "price", "compareAtPrice", "taxable"})
      add_if(variant.columns, field, member(v, field));
    add_if(variant.columns, "inventoryTracked", at(v, {"inventoryItem", "tracked"}));
    add_if(variant.columns, "cost", at(v, {"inventoryItem", "unitCost", "amount"}));
    add_if(variant.columns, "weight", at(v, {"inventoryItem", "measurement", "weight", "value"}));
    add_if(variant.columns, "weightUnit", at(v, {"inventoryItem", "measurement", "weight", "unit"}));
    add_metafields(variant.columns, "variantMetafields.", v);
    out.push_back(std::move(variant));
  }
}

void add_collection(std::vector<FilledColumns>& out, const std::string& id, const Json& node) {
  FilledColumns c{id, {}};
  for (auto field : {"title", "handle", "descriptionHtml", "sortOrder", "templateSuffix"})
    add_if(c.columns, field, member(node, field));
  add_if(c.columns, "imageSrc", at(node, {"image", "url"}));
  add_if(c.columns, "imageAlt", at(node, {"image", "altText"}));
  add_if(c.columns, "seoTitle", at(node, {"seo", "title"}));
  add_if(c.columns, "seoDescription", at(node, {"seo", "description"}));
  add_metafields(c.columns, "metafields.", node);
  out.push_back(std::move(c));
}

// per_request must be above 0 or the loop never advances. Ten products at 4 per request go out as
// 1 to 4, 5 to 8 and 9 to 10, the numbers the error context shows.
Result<void> ask(const graphql::ShopifyClient& client, std::string_view query, const std::vector<std::string>& ids,
                 std::size_t per_request, bool products, std::vector<FilledColumns>& out) {
  for (std::size_t offset = 0; offset < ids.size(); offset += per_request) {
    std::size_t end = std::min(ids.size(), offset + per_request);
    std::vector<std::string> chunk(ids.begin() + static_cast<std::ptrdiff_t>(offset),
                                   ids.begin() + static_cast<std::ptrdiff_t>(end));
    std::string context = fmt::format("Could not look up the store values of {} {} to {} (of {})",
                                      products ? "products" : "collections", offset + 1, end, ids.size());
    Json variables = Json::object();
    variables["ids"] = chunk;
    auto data = client.query(query, variables);
    if (!data) {
      auto text = data.error().display();
      log::info(kTarget, "filled columns lookup failed", {{"error", log::quoted(text)}});
      return std::unexpected(AppError(std::move(text)).wrap(std::move(context)));
    }
    const Json* nodes = member(*data, "nodes");
    // Nodes are paired with ids by position, so a list shorter than the chunk fails here before
    // the loop could index past its end.
    if (!nodes || !nodes->is_array() || nodes->size() < chunk.size()) {
      std::string why = "the answer held no node list for the ids asked";
      log::info(kTarget, "filled columns lookup failed", {{"error", log::quoted(why)}});
      return std::unexpected(AppError(std::move(why)).wrap(std::move(context)));
    }
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      const Json& node = (*nodes)[i];
      if (!text_member(node, "id")) continue;  // no such product or collection
      if (products) add_product(out, chunk[i], node);
      else add_collection(out, chunk[i], node);
    }
  }
  return {};
}

}  // namespace

Result<std::vector<FilledColumns>> resolve_filled(const graphql::ShopifyClient& client,
                                                  const std::vector<std::string>& gids) {
  // Each list keeps the order of gids, but the result holds all products with their variants
  // first, then the collections, so callers must match entries by id.
  std::vector<std::string> products, collections;
  for (const auto& g : gids) {
    if (g.starts_with("gid://shopify/Product/")) products.push_back(g);
    else if (g.starts_with("gid://shopify/Collection/")) collections.push_back(g);
  }
  // An empty list sends no request. When either lookup fails, whatever out has gathered is dropped
  // and only the error is returned.
  std::vector<FilledColumns> out;
  if (auto r = ask(client, kProductsQuery, products, kProductsPerRequest, true, out); !r)
    return std::unexpected(r.error());
  if (auto r = ask(client, kCollectionsQuery, collections, kCollectionsPerRequest, false, out); !r)
    return std::unexpected(r.error());
  // owners counts variants too, so it can exceed asked: one product with three variants logs 4
  // owners for 1 id.
  log::info(kTarget, "looked up filled columns",
            {{"owners", std::to_string(out.size())}, {"asked", std::to_string(gids.size())}});
  return out;
}

Result<Json> resolve_filled_columns(const args::Args& args, app::App&) {
  return lookups::list_lookup(args, "resolve_filled_columns", "ownerGids", "owner_gids", resolve_filled);
}

}  // namespace velmorada::commands::filled_columns
