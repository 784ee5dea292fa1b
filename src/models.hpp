#pragma once
// The records that commands hand to the interface, and the few that come back as command arguments
// or are read from nodes of the platform's answers. `to_json` writes a record with its keys in
// declaration order; the *_spec() readers accept the object form (exact keys, unknown keys skipped,
// repeated or missing keys refused) and the array form (members in declaration order).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "job_meta.hpp"
#include "wire/json_read.hpp"

namespace velmorada::models {

using job_meta::JobMarket;
using job_meta::JobMeta;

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
  std::string token{};     // the token the check was made with
  std::optional<std::string> description{};
  std::optional<std::string> owner_name{};
  bool operator==(const StoreDetails&) const = default;
};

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

struct MetafieldDefinition {
  std::string id{};
  std::string namespace_{};  // JSON key "namespace"
  std::string key{};
  std::string name{};
  std::optional<std::string> description{};
  std::string type{};
  bool operator==(const MetafieldDefinition&) const = default;
};

struct HandleResolution {
  std::string handle{};
  std::optional<std::string> gid{};
  bool operator==(const HandleResolution&) const = default;
};

struct VariantProduct {
  std::string variant_id{};                 // "variantId"
  std::optional<std::string> product_id{};  // "productId"
  bool operator==(const VariantProduct&) const = default;
};

struct CategoryResolution {
  std::string full_name{};  // "fullName"
  std::optional<std::string> gid{};
  bool operator==(const CategoryResolution&) const = default;
};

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

struct ShopLocale {
  std::string locale{};
  std::string name{};
  bool primary = false;
  bool published = false;
  bool operator==(const ShopLocale&) const = default;
};

struct TranslatableContent {
  std::string key{};
  std::optional<std::string> value{};
  std::optional<std::string> digest{};
  std::string locale{};
  std::optional<std::string> type{};
  bool operator==(const TranslatableContent&) const = default;
};

struct Translation {
  std::string key{};
  std::string value{};
  std::string locale{};
  bool outdated = false;
  std::optional<std::string> updated_at{};
  bool operator==(const Translation&) const = default;
};

struct TranslatableResource {
  std::string resource_id{};
  std::vector<TranslatableContent> translatable_content{};
  std::vector<Translation> translations{};
  bool operator==(const TranslatableResource&) const = default;
};

struct TranslatableResourcesPage {
  std::vector<TranslatableResource> nodes{};
  std::optional<std::string> end_cursor{};
  bool has_next_page = false;
  bool operator==(const TranslatableResourcesPage&) const = default;
};

// Writers: keys in declaration order.
Json to_json(const StoreDetails& r);
Json to_json(const VariantPreview& r);
Json to_json(const ProductPreview& r);
Json to_json(const MetafieldDefinition& r);
Json to_json(const HandleResolution& r);
Json to_json(const VariantProduct& r);
Json to_json(const CategoryResolution& r);
Json to_json(const BulkOperationDetails& r);
Json to_json(const ShopLocale& r);
Json to_json(const TranslatableContent& r);
Json to_json(const Translation& r);
Json to_json(const TranslatableResource& r);
Json to_json(const TranslatableResourcesPage& r);

// A list of records as a JSON array.
template <class T>
Json to_json(const std::vector<T>& list) {
  Json out = Json::array();
  for (const auto& r : list) out.push_back(to_json(r));
  return out;
}

// Readers for the records that come back from the interface or from the platform's nodes.
// Failure messages name the record as "struct MetafieldDefinition" and so on.
const wire::RecordSpec<MetafieldDefinition>& metafield_definition_spec();
const wire::RecordSpec<HandleResolution>& handle_resolution_spec();
const wire::RecordSpec<VariantProduct>& variant_product_spec();
const wire::RecordSpec<CategoryResolution>& category_resolution_spec();
const wire::RecordSpec<ShopLocale>& shop_locale_spec();
const wire::RecordSpec<TranslatableContent>& translatable_content_spec();
const wire::RecordSpec<Translation>& translation_spec();

// The compact JSON text of a written record (as a command result is sent).
std::string dump(const Json& v);

// A market of the store as {id, name}.
struct MarketSummary {
  std::string id;
  std::string name;
  bool operator==(const MarketSummary&) const = default;
};

Json to_json(const MarketSummary& m);

}  // namespace velmorada::models
