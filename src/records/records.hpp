#pragma once
// The records that commands hand to the interface, and the few that come back as command arguments
// or are read from nodes of the platform's answers. Each record's table below its struct gives its
// JSON keys in declaration order; wire::to_json writes it and wire::read reads it (the object form
// with exact keys, unknown keys skipped, repeated or missing keys refused, and the array form).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/job_meta.hpp"
#include "wire/record.hpp"

namespace velmorada::records {

using records::job_meta::JobMarket;
using records::job_meta::JobMeta;

// The profile of one store; optional members are written as null.
struct StoreDetails {
  std::string id{};
  std::string name{};
  std::string domain{};
  std::optional<std::string> primary_domain{};
  std::string plan{};
  std::string products{};  // a count already formatted for display
  std::string variants{};  // likewise
  std::string currency{};
  std::string token{};  // the token the check was made with
  std::optional<std::string> description{};
  std::optional<std::string> owner_name{};
  bool operator==(const StoreDetails&) const = default;
};

constexpr auto record_table(wire::Tag<StoreDetails>) {
  using R = StoreDetails;
  return wire::table<R>("StoreDetails", wire::field("id", &R::id), wire::field("name", &R::name),
                        wire::field("domain", &R::domain), wire::field("primaryDomain", &R::primary_domain),
                        wire::field("plan", &R::plan), wire::field("products", &R::products),
                        wire::field("variants", &R::variants), wire::field("currency", &R::currency),
                        wire::field("token", &R::token), wire::field("description", &R::description),
                        wire::field("ownerName", &R::owner_name));
}

// A metafield map of a preview row: keys occur once; the order carries no meaning.
using MetafieldMap = std::map<std::string, Json>;

// One variant of a preview row; every member but `metafields` is written as null when absent.
struct VariantPreview {
  std::optional<std::string> id{};
  std::optional<std::string> title{};
  std::optional<std::string> sku{};
  std::optional<std::string> barcode{};
  std::optional<std::string> price{};
  std::optional<std::string> compare_at_price{};
  std::optional<std::int64_t> inventory_quantity{};
  std::optional<std::int64_t> position{};
  std::optional<bool> taxable{};
  std::optional<std::string> option1_name{};
  std::optional<std::string> option1_value{};
  std::optional<std::string> option2_name{};
  std::optional<std::string> option2_value{};
  std::optional<std::string> option3_name{};
  std::optional<std::string> option3_value{};
  MetafieldMap metafields{};
  bool operator==(const VariantPreview&) const = default;
};

constexpr auto record_table(wire::Tag<VariantPreview>) {
  using R = VariantPreview;
  return wire::table<R>("VariantPreview", wire::field("id", &R::id), wire::field("title", &R::title),
                        wire::field("sku", &R::sku), wire::field("barcode", &R::barcode),
                        wire::field("price", &R::price), wire::field("compareAtPrice", &R::compare_at_price),
                        wire::field("inventoryQuantity", &R::inventory_quantity), wire::field("position", &R::position),
                        wire::field("taxable", &R::taxable), wire::field("option1Name", &R::option1_name),
                        wire::field("option1Value", &R::option1_value), wire::field("option2Name", &R::option2_name),
                        wire::field("option2Value", &R::option2_value), wire::field("option3Name", &R::option3_name),
                        wire::field("option3Value", &R::option3_value), wire::field("metafields", &R::metafields));
}

// One row of the product search. Optional members are written as null, except `variants`, whose
// key is left out when there is no list (an empty list is written as []).
struct ProductPreview {
  std::string id{};
  std::string title{};
  std::string handle{};
  std::optional<std::string> vendor{};
  std::optional<std::string> product_type{};
  std::optional<std::string> status{};
  std::optional<std::int64_t> total_inventory{};
  std::optional<std::string> image_url{};
  std::optional<std::string> image_alt{};
  std::optional<std::string> price{};
  std::optional<std::string> currency{};
  std::optional<std::string> description{};
  std::optional<std::vector<std::string>> tags{};
  std::optional<std::string> category{};
  std::optional<std::string> published_at{};
  std::optional<std::string> created_at{};
  std::optional<std::string> updated_at{};
  std::optional<std::string> compare_at_price{};
  std::optional<double> weight{};
  std::optional<std::string> weight_unit{};
  std::optional<std::uint32_t> variants_count{};
  MetafieldMap metafields{};
  std::optional<std::vector<VariantPreview>> variants{};
  bool operator==(const ProductPreview&) const = default;
};

constexpr auto record_table(wire::Tag<ProductPreview>) {
  using R = ProductPreview;
  return wire::table<R>(
      "ProductPreview", wire::field("id", &R::id), wire::field("title", &R::title), wire::field("handle", &R::handle),
      wire::field("vendor", &R::vendor), wire::field("productType", &R::product_type),
      wire::field("status", &R::status), wire::field("totalInventory", &R::total_inventory),
      wire::field("imageUrl", &R::image_url), wire::field("imageAlt", &R::image_alt), wire::field("price", &R::price),
      wire::field("currency", &R::currency), wire::field("description", &R::description), wire::field("tags", &R::tags),
      wire::field("category", &R::category), wire::field("publishedAt", &R::published_at),
      wire::field("createdAt", &R::created_at), wire::field("updatedAt", &R::updated_at),
      wire::field("compareAtPrice", &R::compare_at_price), wire::field("weight", &R::weight),
      wire::field("weightUnit", &R::weight_unit), wire::field("variantsCount", &R::variants_count),
      wire::field("metafields", &R::metafields), wire::field("variants", &R::variants, wire::Absent::Omit));
}

struct MetafieldDefinition {
  std::string id{};
  std::string namespace_{};  // JSON key "namespace"
  std::string key{};
  std::string name{};
  std::optional<std::string> description{};
  std::string type{};
  bool operator==(const MetafieldDefinition&) const = default;
};

constexpr auto record_table(wire::Tag<MetafieldDefinition>) {
  using R = MetafieldDefinition;
  return wire::table<R>("MetafieldDefinition", wire::field("id", &R::id), wire::field("namespace", &R::namespace_),
                        wire::field("key", &R::key), wire::field("name", &R::name),
                        wire::field("description", &R::description), wire::field("type", &R::type));
}

struct HandleResolution {
  std::string handle{};
  std::optional<std::string> gid{};
  bool operator==(const HandleResolution&) const = default;
};

constexpr auto record_table(wire::Tag<HandleResolution>) {
  using R = HandleResolution;
  return wire::table<R>("HandleResolution", wire::field("handle", &R::handle), wire::field("gid", &R::gid));
}

struct VariantProduct {
  std::string variant_id{};                 // "variantId"
  std::optional<std::string> product_id{};  // "productId"
  bool operator==(const VariantProduct&) const = default;
};

constexpr auto record_table(wire::Tag<VariantProduct>) {
  using R = VariantProduct;
  return wire::table<R>("VariantProduct", wire::field("variantId", &R::variant_id),
                        wire::field("productId", &R::product_id));
}

// The variants the store has for one product: how many, and the gids of the first two (the import
// plan only needs to know whether there is exactly one, and which). A gid the store does not know
// as a product has no count and no gids.
struct ProductVariants {
  std::string product_id{};                       // "productId"
  std::optional<std::uint32_t> variants_count{};  // "variantsCount"
  std::vector<std::string> variant_ids{};         // "variantIds"
  bool operator==(const ProductVariants&) const = default;
};

constexpr auto record_table(wire::Tag<ProductVariants>) {
  using R = ProductVariants;
  return wire::table<R>("ProductVariants", wire::field("productId", &R::product_id),
                        wire::field("variantsCount", &R::variants_count), wire::field("variantIds", &R::variant_ids));
}

struct CategoryResolution {
  std::string full_name{};  // "fullName"
  std::optional<std::string> gid{};
  bool operator==(const CategoryResolution&) const = default;
};

constexpr auto record_table(wire::Tag<CategoryResolution>) {
  using R = CategoryResolution;
  return wire::table<R>("CategoryResolution", wire::field("fullName", &R::full_name), wire::field("gid", &R::gid));
}

// One bulk operation as the interface lists it. `completedAt` and `meta` are left out when absent;
// `resultUrl` is written as null.
struct BulkOperationDetails {
  std::string id{};
  std::string type{};
  std::string name{};
  std::string status{};
  std::string count{};
  std::string created_at{};
  std::optional<std::string> completed_at{};
  std::optional<std::string> result_url{};
  std::optional<JobMeta> meta{};
  bool operator==(const BulkOperationDetails&) const = default;
};

constexpr auto record_table(wire::Tag<BulkOperationDetails>) {
  using R = BulkOperationDetails;
  return wire::table<R>("BulkOperationDetails", wire::field("id", &R::id), wire::field("type", &R::type),
                        wire::field("name", &R::name), wire::field("status", &R::status),
                        wire::field("count", &R::count), wire::field("createdAt", &R::created_at),
                        wire::field("completedAt", &R::completed_at, wire::Absent::Omit),
                        wire::field("resultUrl", &R::result_url), wire::field("meta", &R::meta, wire::Absent::Omit));
}

struct ShopLocale {
  std::string locale{};
  std::string name{};
  bool primary = false;
  bool published = false;
  bool operator==(const ShopLocale&) const = default;
};

constexpr auto record_table(wire::Tag<ShopLocale>) {
  using R = ShopLocale;
  return wire::table<R>("ShopLocale", wire::field("locale", &R::locale), wire::field("name", &R::name),
                        wire::field("primary", &R::primary), wire::field("published", &R::published));
}

struct TranslatableContent {
  std::string key{};
  std::optional<std::string> value{};
  std::optional<std::string> digest{};
  std::string locale{};
  std::optional<std::string> type{};
  bool operator==(const TranslatableContent&) const = default;
};

constexpr auto record_table(wire::Tag<TranslatableContent>) {
  using R = TranslatableContent;
  return wire::table<R>("TranslatableContent", wire::field("key", &R::key), wire::field("value", &R::value),
                        wire::field("digest", &R::digest), wire::field("locale", &R::locale),
                        wire::field("type", &R::type));
}

// The market a translation is specific to; a translation without one holds for all markets (and
// is written without the member).
struct TranslationMarket {
  std::string id{};
  bool operator==(const TranslationMarket&) const = default;
};

constexpr auto record_table(wire::Tag<TranslationMarket>) {
  using R = TranslationMarket;
  return wire::table<R>("TranslationMarket", wire::field("id", &R::id));
}

struct Translation {
  std::string key{};
  std::string value{};
  std::string locale{};
  bool outdated = false;
  std::optional<std::string> updated_at{};
  std::optional<TranslationMarket> market{};
  bool operator==(const Translation&) const = default;
};

constexpr auto record_table(wire::Tag<Translation>) {
  using R = Translation;
  return wire::table<R>("Translation", wire::field("key", &R::key), wire::field("value", &R::value),
                        wire::field("locale", &R::locale), wire::field("outdated", &R::outdated),
                        wire::field("updatedAt", &R::updated_at),
                        wire::field("market", &R::market, wire::Absent::Omit));
}

struct TranslatableResource {
  std::string resource_id{};
  std::vector<TranslatableContent> translatable_content{};
  std::vector<Translation> translations{};
  bool operator==(const TranslatableResource&) const = default;
};

constexpr auto record_table(wire::Tag<TranslatableResource>) {
  using R = TranslatableResource;
  return wire::table<R>("TranslatableResource", wire::field("resourceId", &R::resource_id),
                        wire::field("translatableContent", &R::translatable_content),
                        wire::field("translations", &R::translations));
}

struct TranslatableResourcesPage {
  std::vector<TranslatableResource> nodes{};
  std::optional<std::string> end_cursor{};
  bool has_next_page = false;
  bool operator==(const TranslatableResourcesPage&) const = default;
};

constexpr auto record_table(wire::Tag<TranslatableResourcesPage>) {
  using R = TranslatableResourcesPage;
  return wire::table<R>("TranslatableResourcesPage", wire::field("nodes", &R::nodes),
                        wire::field("endCursor", &R::end_cursor), wire::field("hasNextPage", &R::has_next_page));
}

// A market of the store as {id, name}.
struct MarketSummary {
  std::string id;
  std::string name;
  bool operator==(const MarketSummary&) const = default;
};

constexpr auto record_table(wire::Tag<MarketSummary>) {
  using R = MarketSummary;
  return wire::table<R>("MarketSummary", wire::field("id", &R::id), wire::field("name", &R::name));
}

}  // namespace velmorada::records
