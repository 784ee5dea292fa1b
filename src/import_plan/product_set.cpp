#include "import_plan/product_set.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "import_plan/jsonl.hpp"
#include "import_plan/numbers.hpp"
#include "import_plan/typed_cells.hpp"
#include "wire/casing.hpp"
#include "wire/json_write.hpp"
#include "wire/quoted.hpp"
#include "wire/trim.hpp"

namespace velmorada::import_plan {
namespace {

constexpr std::string_view kVariantGidPrefix = "gid://shopify/ProductVariant/";

InputMember input_member(ProductField f) {
  switch (f) {
    case ProductField::Title: return InputMember::Title;
    case ProductField::Handle: return InputMember::Handle;
    case ProductField::Vendor: return InputMember::Vendor;
    case ProductField::Status: return InputMember::Status;
    case ProductField::ProductType: return InputMember::ProductType;
    case ProductField::Description: return InputMember::DescriptionHtml;
    case ProductField::Tags: return InputMember::Tags;
  }
  // Every field is a case above (the compiler warns when one is added without its own), so no
  // value reaches here; a made-up member would write a wrong cell under a real name.
  std::unreachable();
}

// The tags member: strings (trimmed, non-empty) and numbers (as their JSON text) of the tags
// cell's list, as a list of texts.
void set_tags(InputMembers& input, const std::vector<SortedJson>& items) {
  std::string json = "[";
  std::size_t count = 0;
  for (const auto& item : items) {
    std::string t;
    if (item.is_string()) t = wire::trim(item.get_ref<const std::string&>());
    else if (item.is_number()) t = wire::write_json(item);
    if (t.empty()) continue;
    if (count++) json += ',';
    wire::append_json_string(json, t);
  }
  json += ']';
  input.set_list(InputMember::Tags, std::move(json), count);
}

// False when the product cannot be sent as the row says (the reason is then in `issues`).
bool product_fields(const ProductSetContext& ctx, const Row& row, InputMembers& input, PlanIssues& issues) {
  const ProductColumns& cols = ctx.columns;
  for (const auto& pf : cols.product_fields) {
    std::string_view value = cell(row, pf.index);
    if (value.empty()) continue;
    switch (pf.field) {
      case ProductField::Tags: {
        // A cell that holds no list would otherwise send no tags at all, clearing the product's.
        auto items = parse_list_cell(value);
        if (!items) {
          issues.coercion_errors.push_back(fmt::format(
              "product {}: tags {} do not read as a list (comma-separated, or a JSON array); tags not written",
              wire::quoted(product_label(row, cols.id)), wire::quoted(value)));
          input.erase(InputMember::Tags);
          continue;
        }
        set_tags(input, *items);
        continue;
      }
      case ProductField::Status: {
        // A product created or left with a status the row did not mean could go live unintended.
        auto status = enum_value(value, kProductStatuses);
        if (!status) {
          issues.coercion_errors.push_back(
              fmt::format("product {}: {}; product skipped", wire::quoted(product_label(row, cols.id)),
                          cell_message(row_number(ctx.rows, row), "status", value,
                                       fmt::format("is not a product status ({})", joined_values(kProductStatuses)))));
          return false;
        }
        input.set_text(InputMember::Status, *status);
        continue;
      }
      case ProductField::Handle: input.set_text(InputMember::Handle, value); continue;
      // Text goes as the user left it: padding, indentation and a final newline included.
      default: input.set_text(input_member(pf.field), text_value(raw_cell(row, pf.index)));
    }
  }
  return true;
}

// The WeightUnit value of a unit cell: the usual abbreviations or the enum names, in any letter case.
std::optional<std::string> weight_unit(std::string_view cell) {
  static constexpr std::array<std::array<std::string_view, 3>, 4> kUnits{{
      {"KILOGRAMS", "kg", "kilograms"},
      {"GRAMS", "g", "grams"},
      {"POUNDS", "lb", "pounds"},
      {"OUNCES", "oz", "ounces"},
  }};
  for (const auto& unit : kUnits)
    for (std::size_t i = 1; i < unit.size(); ++i)
      if (wire::ascii_iequals(cell, unit[i])) return std::string(unit[0]);
  return enum_value(cell, kWeightUnits);
}

// The row's images in ascending column number; an entry without a source is dropped, its alt with it.
std::vector<RowImage> row_images(const ProductColumns& cols, const Row& row) {
  struct Cells {
    std::optional<std::string_view> src, alt;
  };
  std::map<std::uint32_t, Cells> images;
  for (const auto& col : cols.images) {
    std::string_view value = cell(row, col.index);
    auto& slot = col.part == csv::ImageColumnPart::Src ? images[col.number].src : images[col.number].alt;
    if (value.empty()) slot.reset();
    else slot = value;
  }
  std::vector<RowImage> out;
  for (const auto& [n, image] : images)
    if (image.src) out.push_back({*image.src, image.alt});
  return out;
}

// "1", "yes", "true" or "0", "no", "false" in any letter case; none for anything else.
std::optional<bool> yes_or_no(std::string_view value) {
  for (std::string_view yes : {"1", "yes", "true"})
    if (wire::ascii_iequals(value, yes)) return true;
  for (std::string_view no : {"0", "no", "false"})
    if (wire::ascii_iequals(value, no)) return false;
  return std::nullopt;
}

const char* header_of(VariantField field) {
  switch (field) {
    case VariantField::Sku: return "sku";
    case VariantField::Price: return "price";
    case VariantField::CompareAtPrice: return "compareAtPrice";
    case VariantField::Barcode: return "barcode";
    case VariantField::Taxable: return "taxable";
    case VariantField::InventoryTracked: return "inventoryTracked";
    case VariantField::Cost: return "cost";
  }
  return "";
}

// A price or cost cell that is no amount refuses its product: a formula, NaN or a negative amount
// would be refused by the platform, or worse, read as some other amount.
bool amount_or_refused(VariantField field, std::string_view value, std::size_t row, PlanIssues& issues) {
  if (is_amount(value)) return true;
  issues.coercion_errors.push_back(fmt::format(
      "{}; product skipped",
      cell_message(row, header_of(field), value, "is not an amount (digits with an optional decimal point)")));
  return false;
}

// False when the cell cannot be sent and the product must wait (the reason is then in `issues`).
bool variant_field(VariantField field, std::string_view value, std::size_t row, VariantInput& variant,
                   PlanIssues& issues) {
  switch (field) {
    case VariantField::Sku: variant.sku = value; return true;
    case VariantField::Barcode: variant.barcode = value; return true;
    case VariantField::Price:
    case VariantField::CompareAtPrice:
    case VariantField::Cost:
      if (!amount_or_refused(field, value, row, issues)) return false;
      (field == VariantField::Price            ? variant.price
       : field == VariantField::CompareAtPrice ? variant.compare_at_price
                                               : variant.cost) = value;
      return true;
    case VariantField::Taxable:
      if (auto taxable = yes_or_no(value)) variant.taxable = *taxable;
      else
        issues.coercion_errors.push_back(
            fmt::format("{}; taxable not written", cell_message(row, "taxable", value, "is not true/false")));
      return true;
    case VariantField::InventoryTracked:
      if (auto tracked = yes_or_no(value)) variant.tracked = *tracked;
      else
        issues.coercion_errors.push_back(
            fmt::format("inventoryTracked: {} is not 1/0 (or true/false); tracking not written", wire::quoted(value)));
      return true;
  }
  return true;
}

void weight(const ProductSetContext& ctx, const Row& source, VariantInput& variant, PlanIssues& issues) {
  const ProductColumns& cols = ctx.columns;
  std::string_view w = cell(source, cols.weight);
  std::string_view u = cell(source, cols.weight_unit);
  if (w.empty() && u.empty()) return;
  if (w.empty() || u.empty()) {
    issues.coercion_errors.push_back(
        fmt::format("weight: both `weight` and `weightUnit` are required to set a variant's weight (got weight={}, "
                    "weightUnit={}); weight not written",
                    wire::quoted(w), wire::quoted(u)));
    return;
  }
  const std::size_t row = row_number(ctx.rows, source);
  auto value = parse_finite_decimal(w);
  if (!value || *value < 0) {
    issues.coercion_errors.push_back(
        fmt::format("weight: {}; weight not written", cell_message(row, "weight", w, "is not a valid number")));
    return;
  }
  auto unit = weight_unit(u);
  if (!unit) {
    issues.coercion_errors.push_back(
        fmt::format("weight: {}; weight not written",
                    cell_message(row, "weightUnit", u,
                                 "is not a weight unit (kg, g, lb, oz, or KILOGRAMS, GRAMS, POUNDS, OUNCES)")));
    return;
  }
  variant.weight = VariantWeight{*value, std::move(*unit)};
}

// The position of a variant is a GraphQL Int: an ORDER beyond it cannot be sent.
void position(const ProductColumns& cols, const Row& source, VariantInput& variant, PlanIssues& issues) {
  std::string_view order = cell(source, cols.order);
  std::string_view digits = order.starts_with('+') ? order.substr(1) : order;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return;  // no number
  auto pos = parse_unsigned(order, INT32_MAX);
  if (!pos) {
    issues.coercion_errors.push_back(
        fmt::format("ORDER {} is above {}; position not written", wire::quoted(order), INT32_MAX));
    return;
  }
  if (*pos >= 1) variant.position = *pos;
}

// A source that fills an option column beyond the platform's limit cannot be imported as written:
// dropping that option would merge variants that differ only in it.
std::optional<std::string> over_limit_option(const ProductColumns& cols, const Row& source) {
  for (const auto& col : cols.over_limit_options)
    if (!cell(source, col.index).empty()) return col.header;
  return std::nullopt;
}

// [{"name":…,"position":n,"values":[{"name":…},…]},…]: each option's keys in ascending order.
void append_options(std::string& out, const OptionList& options) {
  out += '[';
  std::uint64_t position = 0;
  for (const auto& [name, values] : options) {
    if (position) out += ',';
    out += "{\"name\":";
    wire::append_json_string(out, name);
    out += ",\"position\":";
    wire::append_integer(out, ++position);
    out += ",\"values\":[";
    for (std::size_t i = 0; i < values.size(); ++i) {
      out += i ? ",{\"name\":" : "{\"name\":";
      wire::append_json_string(out, values[i]);
      out += '}';
    }
    out += "]}";
  }
  out += ']';
}

void append_variants(std::string& out, const std::vector<VariantInput>& variants) {
  out += '[';
  for (std::size_t i = 0; i < variants.size(); ++i) {
    if (i) out += ',';
    append_variant(out, variants[i]);
  }
  out += ']';
}

}  // namespace

std::string_view input_member_name(InputMember m) {
  static constexpr std::array<std::string_view, kInputMembers> kNames = {
      "category",    "descriptionHtml", "files", "handle", "metafields",
      "productType", "status",          "tags",  "title",  "vendor"};
  return kNames[static_cast<std::size_t>(m)];
}

void InputMembers::set_text(InputMember m, std::string_view text) {
  Slot& s = slot(m);
  s.json.clear();
  s.count = 0;
  wire::append_json_string(s.json, text);
}

void InputMembers::set_list(InputMember m, std::string json, std::size_t count) {
  Slot& s = slot(m);
  s.json = std::move(json);
  s.count = count;
}

void InputMembers::set_json(InputMember m, const SortedJson& value) {
  Slot& s = slot(m);
  s.json = wire::write_json(value);
  s.count = value.is_array() ? value.size() : 0;
}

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

std::optional<VariantInput> build_variant(const ProductSetContext& ctx, const Row& source, bool is_variant_row,
                                          bool skip_prices, OptionList& options, ProductSetBuild& build,
                                          PlanIssues& issues) {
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
    if (value.empty()) continue;
    const bool price = col.field == VariantField::Price || col.field == VariantField::CompareAtPrice;
    if (skip_prices && price) {
      // A price the row may still send (adopt_only_variant reads it) is checked all the same.
      if (!amount_or_refused(col.field, value, row_number(ctx.rows, source), issues)) return std::nullopt;
      const std::string& header =
          col.field == VariantField::Price ? std::string("price") : std::string("compareAtPrice");
      if (std::find(build.ignored_price_columns.begin(), build.ignored_price_columns.end(), header) ==
          build.ignored_price_columns.end())
        build.ignored_price_columns.push_back(header);
      continue;
    }
    if (!variant_field(col.field, value, row_number(ctx.rows, source), variant, issues)) return std::nullopt;
  }

  position(cols, source, variant, issues);

  weight(ctx, source, variant, issues);

  // Every option value the platform gets names its option: a half-filled pair cannot be sent, and
  // leaving it out would merge this variant with another.
  variant.option_values.reserve(kMaxProductOptions);
  for (std::size_t n = 0; n < slots.size(); ++n) {
    const auto& slot = slots[n];
    if (slot.name && slot.value) variant.option_values.emplace_back(*slot.name, *slot.value);
    else if (slot.name || slot.value) {
      issues.coercion_errors.push_back(fmt::format(
          "variant {}: option {} has a {} but no {} — every option needs both `option{}Name` and `option{}Value`; "
          "product skipped",
          wire::quoted(is_variant_row ? id : std::string_view(product_label(source, cols.id))), n + 1,
          slot.name ? "name" : "value", slot.name ? "value" : "name", n + 1, n + 1));
      return std::nullopt;
    }
  }

  auto metafields = extract_metafields(cols.variant_metafields, source, ctx.labels, issues);
  if (!metafields.empty()) {
    if (existing) build.variant_metafields.emplace_back(std::string(id), std::move(metafields));
    else variant.metafields = std::move(metafields);
  }

  for (const auto& [name, value] : variant.option_values) push_option(options, name, value);
  return variant;
}

namespace {

// Whether the variants, as built, can go into one productSet input: each of several variants
// names its option values (the platform requires them, and the default option fits one variant).
bool options_complete(const ProductSetContext& ctx, const Row& product_row, const ProductSetBuild& build,
                      const OptionList& options, PlanIssues& issues) {
  std::string label = product_label(product_row, ctx.columns.id);
  if (options.empty() && build.variants.size() > 1) {
    issues.coercion_errors.push_back(fmt::format(
        "product {}: {} variants but no option columns (`option1Name`, `option1Value`, …) — the default option "
        "\"Title / Default Title\" fits a single variant only; product skipped. Re-export with variants to get the "
        "option columns.",
        wire::quoted(label), build.variants.size()));
    return false;
  }
  if (options.empty()) return true;
  for (const auto& v : build.variants)
    if (v.option_values.empty()) {
      issues.coercion_errors.push_back(fmt::format(
          "product {}: variant {} has no option values while the product's other variants have them; product skipped",
          wire::quoted(label), wire::quoted(v.id ? *v.id : std::string_view(v.sku ? *v.sku : std::string_view()))));
      return false;
    }
  return true;
}

}  // namespace

void adopt_only_variant(const ProductSetContext& ctx, const Row& product_row, std::string_view variant_id,
                        ProductSetBuild& build) {
  VariantInput& variant = build.variants.front();
  variant.id = variant_id;
  for (const auto& col : ctx.columns.variant_fields) {
    if (col.field != VariantField::Price && col.field != VariantField::CompareAtPrice) continue;
    if (std::string_view value = cell(product_row, col.index); !value.empty())
      (col.field == VariantField::Price ? variant.price : variant.compare_at_price) = value;
  }
  build.ignored_price_columns.clear();
  // Inline, productSet would take them for the variant's whole metafield list and delete the rest.
  if (!variant.metafields.empty()) {
    build.variant_metafields.emplace_back(std::string(variant_id), std::move(variant.metafields));
    variant.metafields.clear();
  }
}

void append_input(std::string& out, const ProductSetBuild& build) {
  // The members kept apart take their places among the other members in key order.
  struct Apart {
    std::string_view key;
    bool present;
    void (*write)(std::string&, const ProductSetBuild&);
  };
  const Apart apart[] = {
      {"productOptions", !build.options.empty(),
       [](std::string& o, const ProductSetBuild& b) { append_options(o, b.options); }},
      {"variants", !build.variants.empty(),
       [](std::string& o, const ProductSetBuild& b) { append_variants(o, b.variants); }},
  };
  out += '{';
  bool first = true;
  auto key = [&](std::string_view k) {
    if (!first) out += ',';
    first = false;
    wire::append_json_string(out, k);
    out += ':';
  };
  std::size_t next = 0;  // the first member kept apart not yet written
  auto write_apart_before = [&](std::optional<std::string_view> k) {
    for (; next < std::size(apart) && (!k || apart[next].key < *k); ++next)
      if (apart[next].present) {
        key(apart[next].key);
        apart[next].write(out, build);
      }
  };
  for (std::size_t i = 0; i < kInputMembers; ++i) {
    const auto m = static_cast<InputMember>(i);
    if (!build.input.has(m)) continue;
    const std::string_view k = input_member_name(m);
    write_apart_before(k);
    key(k);
    out += build.input.json(m);
  }
  write_apart_before(std::nullopt);
  out += '}';
}

std::optional<ProductSetBuild> build_product_set(const ProductSetContext& ctx, const Row& product_row,
                                                 const std::vector<const Row*>& variant_rows, bool creates,
                                                 PlanIssues& issues) {
  const ProductColumns& cols = ctx.columns;
  ProductSetBuild build;
  InputMembers& input = build.input;

  if (!product_fields(ctx, product_row, input, issues)) return std::nullopt;

  if (creates && !input.has(InputMember::Title)) {
    issues.coercion_errors.emplace_back(
        "CREATE (productSet): a new-product row (empty `id`) has no `title` — a title is required to create a "
        "product; row skipped");
    return std::nullopt;
  }

  auto metafields = extract_metafields(cols.product_metafields, product_row, ctx.labels, issues);
  if (!metafields.empty()) {
    if (creates) input.set_json(InputMember::MetafieldList, to_json(metafields));
    else build.product_metafields = std::move(metafields);
  }

  if (std::string_view category = cell(product_row, cols.category); !category.empty()) {
    auto gid = ctx.categories.lookup(category);
    if (!gid) {
      issues.coercion_errors.push_back(fmt::format(
          "product {}: category {} not found in the Shopify taxonomy — fix the category name or untick the category "
          "column; product skipped",
          wire::quoted(product_label(product_row, cols.id)), wire::quoted(category)));
      return std::nullopt;
    }
    input.set_text(InputMember::Category, *gid);
  }

  // An existing product's images are matched with its media by the plan, which has them.
  if (auto images = row_images(cols, product_row); !images.empty()) {
    if (creates) input.set_json(InputMember::Files, new_product_files(images));
    else build.images = std::move(images);
  }

  std::vector<std::pair<const Row*, bool>> sources;
  for (const Row* r : variant_rows) sources.emplace_back(r, true);
  if (variant_rows.empty()) sources.emplace_back(&product_row, false);

  for (const auto& [source, is_variant_row] : sources) {
    if (auto header = over_limit_option(cols, *source)) {
      issues.coercion_errors.push_back(fmt::format(
          "product {}: column {} names an option beyond the {} options Shopify allows per product; product skipped",
          wire::quoted(product_label(product_row, cols.id)), wire::quoted(*header), kMaxProductOptions));
      return std::nullopt;
    }
  }

  OptionList options;
  build.variants.reserve(sources.size());
  // An existing product's own row shows the lowest of its variants' prices, not a variant's.
  const bool skip_row_prices = !creates && variant_rows.empty();
  for (const auto& [source, is_variant_row] : sources) {
    auto v = build_variant(ctx, *source, is_variant_row, skip_row_prices && !is_variant_row, options, build, issues);
    if (!v) return std::nullopt;
    if (!v->empty()) build.variants.push_back(std::move(*v));
  }
  if (!options_complete(ctx, product_row, build, options, issues)) return std::nullopt;

  if (options.empty() && !build.variants.empty()) {
    push_option(options, "Title", "Default Title");
    for (auto& v : build.variants) v.option_values = {{"Title", "Default Title"}};
  }
  build.options = std::move(options);
  return build;
}

}  // namespace velmorada::import_plan
