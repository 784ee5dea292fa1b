#include "import_plan/product_set.hpp"

#include <array>
#include <map>

#include <fmt/format.h>

#include "csv/collection_rules.hpp"
#include "import_plan/jsonl.hpp"
#include "import_plan/numbers.hpp"
#include "text.hpp"

namespace velmorada::import_plan {
namespace {

using csv::quoted_form;

constexpr std::string_view kVariantGidPrefix = "gid://shopify/ProductVariant/";

const char* input_key(ProductField f) {
  switch (f) {
    case ProductField::Title: return "title";
    case ProductField::Handle: return "handle";
    case ProductField::Vendor: return "vendor";
    case ProductField::Status: return "status";
    case ProductField::ProductType: return "productType";
    case ProductField::Description: return "descriptionHtml";
    case ProductField::Tags: return "tags";
  }
  return "";
}

// Strings (trimmed, non-empty) and numbers (as their JSON text) of the tags cell; [] when none.
SortedJson tag_list(std::string_view cell) {
  SortedJson tags = SortedJson::array();
  auto items = import_plan::parse_list_cell(cell);
  if (!items) return tags;
  for (const auto& item : *items) {
    if (item.is_string()) {
      std::string t = text::trim(item.get_ref<const std::string&>());
      if (!t.empty()) tags.push_back(std::move(t));
    } else if (item.is_number()) {
      tags.push_back(item.dump());
    }
  }
  return tags;
}

void product_fields(const ProductColumns& cols, const Row& row, SortedJson& input) {
  for (const auto& pf : cols.product_fields) {
    std::string_view value = cell(row, pf.index);
    if (value.empty()) continue;
    if (pf.field == ProductField::Tags) input["tags"] = tag_list(value);
    else input[input_key(pf.field)] = value;
  }
}

SortedJson files(const ProductColumns& cols, const Row& row) {
  struct Image {
    std::optional<std::string_view> src;
    std::optional<std::string_view> alt;
  };
  std::map<std::uint32_t, Image> images;
  for (const auto& col : cols.images) {
    std::string_view value = cell(row, col.index);
    auto& slot = col.part == utils::ImageColumnPart::Src ? images[col.number].src : images[col.number].alt;
    if (value.empty()) slot.reset();
    else slot = value;
  }
  SortedJson out = SortedJson::array();
  for (auto& [n, image] : images) {
    if (!image.src) continue;
    SortedJson file = SortedJson::object();
    if (image.alt) file["alt"] = *image.alt;
    file["contentType"] = "IMAGE";
    file["originalSource"] = *image.src;
    out.push_back(std::move(file));
  }
  return out;
}

void variant_field(VariantField field, std::string_view value, VariantInput& variant, PlanIssues& issues) {
  switch (field) {
    case VariantField::Sku: variant.sku = value; return;
    case VariantField::Price: variant.price = value; return;
    case VariantField::CompareAtPrice: variant.compare_at_price = value; return;
    case VariantField::Barcode: variant.barcode = value; return;
    case VariantField::Taxable: variant.taxable = text::ascii_iequals(value, "true"); return;
    case VariantField::Cost: variant.cost = value; return;
    case VariantField::InventoryTracked: {
      for (std::string_view yes : {"1", "yes", "true"})
        if (text::ascii_iequals(value, yes)) { variant.tracked = true; return; }
      for (std::string_view no : {"0", "no", "false"})
        if (text::ascii_iequals(value, no)) { variant.tracked = false; return; }
      issues.coercion_errors.push_back(
          fmt::format("inventoryTracked: {} is not 1/0 (or true/false); tracking not written", quoted_form(value)));
      return;
    }
  }
}

void weight(const ProductColumns& cols, const Row& source, VariantInput& variant, PlanIssues& issues) {
  std::string_view w = cell(source, cols.weight);
  std::string_view u = cell(source, cols.weight_unit);
  if (w.empty() && u.empty()) return;
  if (w.empty() || u.empty()) {
    issues.coercion_errors.push_back(fmt::format(
        "weight: both `weight` and `weightUnit` are required to set a variant's weight (got weight={}, "
        "weightUnit={}); weight not written",
        quoted_form(w), quoted_form(u)));
    return;
  }
  auto value = parse_finite_decimal(w);
  if (!value) {
    issues.coercion_errors.push_back(fmt::format("weight: {} is not a valid number; weight not written", quoted_form(w)));
    return;
  }
  variant.weight = VariantWeight{*value, text::to_upper(u)};
}

// A source that fills an option column beyond the platform's limit cannot be imported as written:
// dropping that option would merge variants that differ only in it.
std::optional<std::string> over_limit_option(const ProductColumns& cols, const Row& source) {
  for (const auto& col : cols.over_limit_options)
    if (!cell(source, col.index).empty()) return col.header;
  return std::nullopt;
}

SortedJson product_options(const OptionList& options) {
  SortedJson out = SortedJson::array();
  std::uint64_t position = 0;
  for (const auto& [name, values] : options) {
    SortedJson vs = SortedJson::array();
    for (const auto& v : values) vs.push_back(SortedJson{{"name", v}});
    SortedJson o = SortedJson::object();
    o["name"] = name;
    o["position"] = ++position;
    o["values"] = std::move(vs);
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace

std::string product_label(const Row& product_row, std::optional<std::size_t> id_column) {
  std::string_view first = cell(product_row, std::size_t{0});
  if (!first.empty()) return std::string(first);
  return std::string(cell(product_row, id_column));
}

void push_option(OptionList& options, std::string_view name, std::string_view value) {
  for (auto& [n, values] : options) {
    if (n != name) continue;
    for (const auto& v : values)
      if (v == value) return;
    values.emplace_back(value);
    return;
  }
  options.emplace_back(std::string(name), std::vector<std::string>{std::string(value)});
}

VariantInput build_variant(const ProductSetContext& ctx, const Row& source, bool is_variant_row, OptionList& options,
                           ProductSetBuild& build, PlanIssues& issues) {
  const ProductColumns& cols = ctx.columns;
  VariantInput variant;
  std::string_view id = cell(source, cols.id);
  const bool existing = is_variant_row && id.starts_with(kVariantGidPrefix);
  if (existing) variant.id = id;

  struct Slot {
    std::optional<std::string_view> name;
    std::optional<std::string_view> value;
  };
  std::array<Slot, kMaxProductOptions> slots;
  for (const auto& col : cols.options) {
    std::string_view value = cell(source, col.index);
    auto& slot = slots[col.number - 1];
    auto& target = col.is_name ? slot.name : slot.value;
    if (value.empty()) target.reset();
    else target = value;
  }
  for (const auto& col : cols.variant_fields) {
    std::string_view value = cell(source, col.index);
    if (!value.empty()) variant_field(col.field, value, variant, issues);
  }

  if (auto pos = parse_unsigned(cell(source, cols.order), UINT32_MAX); pos && *pos >= 1) variant.position = *pos;

  weight(cols, source, variant, issues);

  variant.option_values.reserve(kMaxProductOptions);
  for (const auto& slot : slots)
    if (slot.name && slot.value) variant.option_values.emplace_back(*slot.name, *slot.value);

  auto metafields = extract_metafields(cols.variant_metafields, source, ctx.labels, issues);
  if (!metafields.empty()) {
    if (existing) build.variant_metafields.emplace_back(std::string(id), std::move(metafields));
    else variant.metafields = std::move(metafields);
  }

  for (const auto& [name, value] : variant.option_values) push_option(options, name, value);
  return variant;
}

void append_input(std::string& out, const ProductSetBuild& build) {
  // `variants` takes its place among the other members in key order.
  out += '{';
  bool first = true;
  bool variants_written = build.variants.empty();
  auto write_variants = [&] {
    if (!first) out += ',';
    first = false;
    out += "\"variants\":[";
    for (std::size_t i = 0; i < build.variants.size(); ++i) {
      if (i) out += ',';
      append_variant(out, build.variants[i]);
    }
    out += ']';
    variants_written = true;
  };
  for (const auto& [key, value] : build.input.items()) {
    if (!variants_written && key > "variants") write_variants();
    if (!first) out += ',';
    first = false;
    append_json_string(out, key);
    out += ':';
    append_json(out, value);
  }
  if (!variants_written) write_variants();
  out += '}';
}

std::optional<ProductSetBuild> build_product_set(const ProductSetContext& ctx, const Row& product_row,
                                                 const std::vector<const Row*>& variant_rows, bool creates,
                                                 PlanIssues& issues) {
  const ProductColumns& cols = ctx.columns;
  ProductSetBuild build;
  build.input = SortedJson::object();
  SortedJson& input = build.input;

  product_fields(cols, product_row, input);
  if (auto it = input.find("handle"); it != input.end()) build.handle = it->get<std::string>();

  if (creates && !input.contains("title")) {
    issues.coercion_errors.emplace_back(
        "CREATE (productSet): a new-product row (empty `id`) has no `title` — a title is required to create a "
        "product; row skipped");
    return std::nullopt;
  }

  auto metafields = extract_metafields(cols.product_metafields, product_row, ctx.labels, issues);
  if (!metafields.empty()) {
    if (creates) input["metafields"] = to_json(metafields);
    else build.product_metafields = std::move(metafields);
  }

  if (std::string_view category = cell(product_row, cols.category); !category.empty()) {
    auto gid = ctx.categories.lookup(category);
    if (!gid) {
      issues.coercion_errors.push_back(fmt::format(
          "product {}: category {} not found in the Shopify taxonomy — fix the category name or untick the category "
          "column; product skipped",
          quoted_form(product_label(product_row, cols.id)), quoted_form(category)));
      return std::nullopt;
    }
    input["category"] = std::move(*gid);
  }

  if (SortedJson f = files(cols, product_row); !f.empty()) input["files"] = std::move(f);

  std::vector<std::pair<const Row*, bool>> sources;
  for (const Row* r : variant_rows) sources.emplace_back(r, true);
  if (variant_rows.empty()) sources.emplace_back(&product_row, false);

  for (const auto& [source, is_variant_row] : sources) {
    if (auto header = over_limit_option(cols, *source)) {
      issues.coercion_errors.push_back(fmt::format(
          "product {}: column {} names an option beyond the {} options Shopify allows per product; product skipped",
          quoted_form(product_label(product_row, cols.id)), quoted_form(*header), kMaxProductOptions));
      return std::nullopt;
    }
  }

  OptionList options;
  build.variants.reserve(sources.size());
  for (const auto& [source, is_variant_row] : sources) {
    VariantInput v = build_variant(ctx, *source, is_variant_row, options, build, issues);
    if (!v.empty()) build.variants.push_back(std::move(v));
  }

  if (options.empty() && !build.variants.empty()) {
    push_option(options, "Title", "Default Title");
    for (auto& v : build.variants) v.option_values = {{"Title", "Default Title"}};
  }
  if (!options.empty()) input["productOptions"] = product_options(options);
  return build;
}

}  // namespace velmorada::import_plan
