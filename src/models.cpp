/*
 * Writes the program's records as JSON objects with camelCase keys and, for seven of them, also
 * describes how to read them back. The to_json overloads build their object member by member and
 * call each other for nested records and lists. An absent optional member is normally written as
 * null, so the key is still there; variants, completedAt and meta are left out instead. A key used
 * in both directions must be changed in its to_json and in its spec together.
 */
#include "models.hpp"

#include <cmath>

namespace velmorada::models {
namespace {

// An optional member written as its value or null.
template <class T>
Json or_null(const std::optional<T>& v) {
  // Both branches are wrapped in Json because the conditional needs one common type.
  return v ? Json(*v) : Json(nullptr);
}

// Non-finite numbers have no JSON form; they are written as null.
Json or_null(const std::optional<double>& v) {
  // A plain function is preferred to a template that fits equally well, so optional doubles land
  // here without the caller choosing. The test for a value comes first, since *v may not be read
  // without one.
  if (!v || !std::isfinite(*v)) return Json(nullptr);
  return Json(*v);
}

// Starting from an object matters for an empty map: it is written as {}, where a default Json
// would be null.
Json metafields_json(const MetafieldMap& m) {
  Json out = Json::object();
  for (const auto& [k, v] : m) out[k] = v;
  return out;
}

}  // namespace

// The token is written along with the rest, so whoever receives this object receives the token
// too.
Json to_json(const StoreDetails& r) {
  Json j = Json::object();
  j["id"] = r.id;
  j["name"] = r.name;
  j["domain"] = r.domain;
  j["primaryDomain"] = or_null(r.primary_domain);
  j["plan"] = r.plan;
  j["products"] = r.products;
  j["variants"] = r.variants;
  j["currency"] = r.currency;
  j["token"] = r.token;
  j["description"] = or_null(r.description);
  j["ownerName"] = or_null(r.owner_name);
  return j;
}

// All keys are written even when nothing is known, so every variant row has the same shape. The
// three option pairs stay flat, and an unused pair shows as two nulls.
Json to_json(const VariantPreview& r) {
  Json j = Json::object();
  j["id"] = or_null(r.id);
  j["title"] = or_null(r.title);
  j["sku"] = or_null(r.sku);
  j["barcode"] = or_null(r.barcode);
  j["price"] = or_null(r.price);
  j["compareAtPrice"] = or_null(r.compare_at_price);
  j["inventoryQuantity"] = or_null(r.inventory_quantity);
  j["position"] = or_null(r.position);
  j["taxable"] = or_null(r.taxable);
  j["option1Name"] = or_null(r.option1_name);
  j["option1Value"] = or_null(r.option1_value);
  j["option2Name"] = or_null(r.option2_name);
  j["option2Value"] = or_null(r.option2_value);
  j["option3Name"] = or_null(r.option3_name);
  j["option3Value"] = or_null(r.option3_value);
  j["metafields"] = metafields_json(r.metafields);
  return j;
}

Json to_json(const ProductPreview& r) {
  Json j = Json::object();
  j["id"] = r.id;
  j["title"] = r.title;
  j["handle"] = r.handle;
  j["vendor"] = or_null(r.vendor);
  j["productType"] = or_null(r.product_type);
  j["status"] = or_null(r.status);
  j["totalInventory"] = or_null(r.total_inventory);
  j["imageUrl"] = or_null(r.image_url);
  j["imageAlt"] = or_null(r.image_alt);
  j["price"] = or_null(r.price);
  j["currency"] = or_null(r.currency);
  j["description"] = or_null(r.description);
  // Missing tags give null, while a present but empty list gives [].
  j["tags"] = r.tags ? Json(*r.tags) : Json(nullptr);
  j["category"] = or_null(r.category);
  j["publishedAt"] = or_null(r.published_at);
  j["createdAt"] = or_null(r.created_at);
  j["updatedAt"] = or_null(r.updated_at);
  j["compareAtPrice"] = or_null(r.compare_at_price);
  j["weight"] = or_null(r.weight);
  j["weightUnit"] = or_null(r.weight_unit);
  j["variantsCount"] = or_null(r.variants_count);
  j["metafields"] = metafields_json(r.metafields);
  // Without variants the key is absent, not null, so a reader has to test for the key itself.
  if (r.variants) j["variants"] = to_json(*r.variants);
  return j;
}

Json to_json(const MetafieldDefinition& r) {
  Json j = Json::object();
  j["id"] = r.id;
  j["namespace"] = r.namespace_;
  j["key"] = r.key;
  j["name"] = r.name;
  j["description"] = or_null(r.description);
  j["type"] = r.type;
  return j;
}

// The handle is written even when no gid was found. A null gid marks that case, and the caller can
// still match the answer to its question.
Json to_json(const HandleResolution& r) {
  Json j = Json::object();
  j["handle"] = r.handle;
  j["gid"] = or_null(r.gid);
  return j;
}

Json to_json(const VariantProduct& r) {
  Json j = Json::object();
  j["variantId"] = r.variant_id;
  j["productId"] = or_null(r.product_id);
  return j;
}

// The same pattern as for handles: the name is kept and a null gid means that none is known.
Json to_json(const CategoryResolution& r) {
  Json j = Json::object();
  j["fullName"] = r.full_name;
  j["gid"] = or_null(r.gid);
  return j;
}

// Two forms of absence meet here: an unfinished operation has no completedAt key at all, while a
// missing result address is written as resultUrl null.
Json to_json(const BulkOperationDetails& r) {
  Json j = Json::object();
  j["id"] = r.id;
  j["type"] = r.type;
  j["name"] = r.name;
  j["status"] = r.status;
  j["count"] = r.count;
  j["createdAt"] = r.created_at;
  if (r.completed_at) j["completedAt"] = *r.completed_at;
  j["resultUrl"] = or_null(r.result_url);
  if (r.meta) j["meta"] = job_meta::to_json(*r.meta);
  return j;
}

Json to_json(const ShopLocale& r) {
  Json j = Json::object();
  j["locale"] = r.locale;
  j["name"] = r.name;
  j["primary"] = r.primary;
  j["published"] = r.published;
  return j;
}

// Value, digest and type may each be null, so an entry without text still appears under its key
// and locale.
Json to_json(const TranslatableContent& r) {
  Json j = Json::object();
  j["key"] = r.key;
  j["value"] = or_null(r.value);
  j["digest"] = or_null(r.digest);
  j["locale"] = r.locale;
  j["type"] = or_null(r.type);
  return j;
}

Json to_json(const Translation& r) {
  Json j = Json::object();
  j["key"] = r.key;
  j["value"] = r.value;
  j["locale"] = r.locale;
  j["outdated"] = r.outdated;
  j["updatedAt"] = or_null(r.updated_at);
  return j;
}

// Content and translations are separate lists; their entries can be matched through the key that
// both kinds carry.
Json to_json(const TranslatableResource& r) {
  Json j = Json::object();
  j["resourceId"] = r.resource_id;
  j["translatableContent"] = to_json(r.translatable_content);
  j["translations"] = to_json(r.translations);
  return j;
}

// The page's cursor and flag travel beside the nodes; endCursor is null when there is no cursor.
Json to_json(const TranslatableResourcesPage& r) {
  Json j = Json::object();
  j["nodes"] = to_json(r.nodes);
  j["endCursor"] = or_null(r.end_cursor);
  j["hasNextPage"] = r.has_next_page;
  return j;
}

// The spec is built on the first call and kept for the rest of the run, so the returned reference
// stays valid. C++ makes that first construction safe when several threads call at once. The other
// spec functions work the same way. Members held in std::optional are listed with optional, plain
// ones with required.
const wire::RecordSpec<MetafieldDefinition>& metafield_definition_spec() {
  static const auto spec = wire::RecordSpec<MetafieldDefinition>("MetafieldDefinition")
                               .required("id", &MetafieldDefinition::id, wire::read_string)
                               .required("namespace", &MetafieldDefinition::namespace_, wire::read_string)
                               .required("key", &MetafieldDefinition::key, wire::read_string)
                               .required("name", &MetafieldDefinition::name, wire::read_string)
                               .optional("description", &MetafieldDefinition::description, wire::read_string)
                               .required("type", &MetafieldDefinition::type, wire::read_string);
  return spec;
}

const wire::RecordSpec<HandleResolution>& handle_resolution_spec() {
  static const auto spec = wire::RecordSpec<HandleResolution>("HandleResolution")
                               .required("handle", &HandleResolution::handle, wire::read_string)
                               .optional("gid", &HandleResolution::gid, wire::read_string);
  return spec;
}

// A variant without a product still reads, because only variantId is required.
const wire::RecordSpec<VariantProduct>& variant_product_spec() {
  static const auto spec = wire::RecordSpec<VariantProduct>("VariantProduct")
                               .required("variantId", &VariantProduct::variant_id, wire::read_string)
                               .optional("productId", &VariantProduct::product_id, wire::read_string);
  return spec;
}

const wire::RecordSpec<CategoryResolution>& category_resolution_spec() {
  static const auto spec = wire::RecordSpec<CategoryResolution>("CategoryResolution")
                               .required("fullName", &CategoryResolution::full_name, wire::read_string)
                               .optional("gid", &CategoryResolution::gid, wire::read_string);
  return spec;
}

// Both flags are required, so a missing one fails the read instead of counting as false.
const wire::RecordSpec<ShopLocale>& shop_locale_spec() {
  static const auto spec = wire::RecordSpec<ShopLocale>("ShopLocale")
                               .required("locale", &ShopLocale::locale, wire::read_string)
                               .required("name", &ShopLocale::name, wire::read_string)
                               .required("primary", &ShopLocale::primary, wire::read_bool)
                               .required("published", &ShopLocale::published, wire::read_bool);
  return spec;
}

// Key and locale identify an entry and are required; the rest may be missing, matching the nulls
// that to_json can write.
const wire::RecordSpec<TranslatableContent>& translatable_content_spec() {
  static const auto spec = wire::RecordSpec<TranslatableContent>("TranslatableContent")
                               .required("key", &TranslatableContent::key, wire::read_string)
                               .optional("value", &TranslatableContent::value, wire::read_string)
                               .optional("digest", &TranslatableContent::digest, wire::read_string)
                               .required("locale", &TranslatableContent::locale, wire::read_string)
                               .optional("type", &TranslatableContent::type, wire::read_string);
  return spec;
}

// Unlike the content entry above, a translation must have its value; only updatedAt may be
// missing.
const wire::RecordSpec<Translation>& translation_spec() {
  static const auto spec = wire::RecordSpec<Translation>("Translation")
                               .required("key", &Translation::key, wire::read_string)
                               .required("value", &Translation::value, wire::read_string)
                               .required("locale", &Translation::locale, wire::read_string)
                               .required("outdated", &Translation::outdated, wire::read_bool)
                               .optional("updatedAt", &Translation::updated_at, wire::read_string);
  return spec;
}

// The -1 puts everything on one line, and false leaves non-ASCII characters unescaped. With
// replace, a byte that is not valid UTF-8, such as a lone FF, becomes the replacement character
// U+FFFD; the default handler would throw instead.
std::string dump(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json to_json(const MarketSummary& m) {
  Json j = Json::object();
  j["id"] = m.id;
  j["name"] = m.name;
  return j;
}

}  // namespace velmorada::models
