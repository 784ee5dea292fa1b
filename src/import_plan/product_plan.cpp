#include "import_plan/product_plan.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "import_plan/grouping.hpp"
#include "import_plan/jsonl.hpp"
#include "import_plan/limits.hpp"
#include "import_plan/mutations.hpp"
#include "import_plan/numbers.hpp"
#include "import_plan/product_set.hpp"
#include "import_plan/row_commands.hpp"
#include "import_plan/row_fingerprint.hpp"
#include "wire/json_write.hpp"
#include "wire/quoted.hpp"

namespace velmorada::import_plan {
namespace {

constexpr std::string_view kProductGidPrefix = "gid://shopify/Product/";
constexpr std::string_view kVariantGidPrefix = "gid://shopify/ProductVariant/";

struct MetaColumns {
  std::size_t type, order, id, command;
  std::optional<std::size_t> hash, variants_count;
};

std::optional<MetaColumns> find_meta_columns(const Headers& headers) {
  auto type = find_column(headers, "TYPE");
  auto order = find_column(headers, "ORDER");
  auto id = find_column(headers, "id");
  auto command = find_column(headers, "COMMAND");
  if (!type || !order || !id || !command) return std::nullopt;
  return MetaColumns{*type, *order, *id, *command, find_column(headers, "HASH"), find_column(headers, "variantsCount")};
}

// Columns an export may hold that no import writes: the platform sets them.
constexpr std::string_view kReadOnlyColumns[] = {"totalInventory", "inventoryQuantity", "createdAt", "updatedAt",
                                                 "publishedAt",    "currency",          "position"};

std::vector<std::size_t> read_only_columns(const Headers& headers) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < headers.size(); ++i)
    if (std::find(std::begin(kReadOnlyColumns), std::end(kReadOnlyColumns), headers[i]) != std::end(kReadOnlyColumns))
      out.push_back(i);
  return out;
}

// The variants of an existing product that the file shows, when fewer than the export recorded.
struct MissingVariants {
  std::size_t shown;
  std::uint64_t recorded;
};

std::string id_or_empty_marker(std::string_view id) {
  return wire::quoted(id.empty() ? std::string_view("<empty>") : id);
}

// Everything one call accumulates.
class ProductPlanner {
 public:
  ProductPlanner(const ProductPlanInput& in, const MetaColumns& meta)
      : in_(in),
        meta_(meta),
        product_types_(metafield_type_map(in.product_defs)),
        variant_types_(metafield_type_map(in.variant_defs)),
        columns_(ProductColumns::classify(in.headers, product_types_, variant_types_)),
        ctx_{columns_, in.labels, in.categories, in.rows},
        fingerprint_(in.headers, columns_.hashed, {&columns_.product_metafields, &columns_.variant_metafields},
                     meta.order),
        read_only_(read_only_columns(in.headers)),
        store_filled_(in.store_filled) {
    for (const auto& pf : columns_.product_fields) product_value_columns_.push_back(pf.index);
    if (columns_.category) product_value_columns_.push_back(*columns_.category);
    for (const auto& m : columns_.product_metafields) product_value_columns_.push_back(m.index);
    for (const auto& vf : columns_.variant_fields) variant_value_columns_.push_back(vf.index);
    if (columns_.weight) variant_value_columns_.push_back(*columns_.weight);
    if (columns_.weight_unit) variant_value_columns_.push_back(*columns_.weight_unit);
    for (const auto& m : columns_.variant_metafields) variant_value_columns_.push_back(m.index);
    std::sort(product_value_columns_.begin(), product_value_columns_.end());
    std::sort(variant_value_columns_.begin(), variant_value_columns_.end());
    for (const auto& vp : in.variant_products)
      if (vp.product_id) variant_product_[vp.variant_id] = *vp.product_id;
    if (in.product_variants)
      for (const auto& pv : *in.product_variants) store_variants_.emplace(pv.product_id, &pv);
    if (in.product_media)
      for (const auto& pm : *in.product_media) store_media_.emplace(pm.product_id, &pm);
    for (const auto& col : columns_.images)
      if (col.part == csv::ImageColumnPart::Src) shown_images_ = std::max<std::size_t>(shown_images_, col.number);
  }

  ImportPlan run() {
    Grouping grouping = group_rows(in_.rows, meta_.type);
    plan_.skipped_rows += grouping.other_rows;
    for (const auto& g : grouping.groups) plan_group(g);
    for (std::size_t i : grouping.orphans) plan_orphan(i);
    return finish();
  }

 private:
  const Row& row(std::size_t i) const { return in_.rows[i]; }

  void plan_group(const ProductGroup& g) {
    const Row& product = row(g.product_row);
    std::string_view id = cell(product, meta_.id);
    ParsedCommand cmd = parse_command(raw_cell(product, meta_.command));
    switch (cmd.kind) {
      case RowCommand::Unknown:
        issues_.coercion_errors.push_back(
            fmt::format("unknown COMMAND {} on product row (expected CREATE/UPDATE/DELETE); group skipped",
                        wire::quoted(cmd.text)));
        plan_.skipped_rows += 1 + g.variant_rows.size();
        return;
      case RowCommand::Delete: plan_delete(g, id); return;
      case RowCommand::Create:
      case RowCommand::Update: plan_upsert(g, id, cmd.kind); return;
    }
  }

  void plan_delete(const ProductGroup& g, std::string_view id) {
    if (!id.starts_with(kProductGidPrefix)) {
      issues_.coercion_errors.push_back(fmt::format(
          "DELETE: product row needs a Product GID in `id` to delete (got {}); skipped", id_or_empty_marker(id)));
      return;
    }
    append_line(delete_, SortedJson{{"input", SortedJson{{"id", id}}}});
    plan_.acted_row_indices.push_back(g.product_row);
    ++plan_.delete_product_count;
  }

  // A row whose "HASH" cell still matches the fingerprint the export wrote.
  bool row_matches_hash(const Row& r) const { return fingerprint_.matches(r, cell(r, *meta_.hash)); }

  // An unchanged product needs no call: its product row and every variant row still match the
  // export's fingerprints, and no variant row asks to be deleted.
  bool unchanged(const ProductGroup& g, RowCommand kind) const {
    if (!meta_.hash || kind != RowCommand::Update) return false;
    if (!row_matches_hash(row(g.product_row))) return false;
    for (std::size_t i : g.variant_rows) {
      const Row& v = row(i);
      if (is_delete_command(raw_cell(v, meta_.command)) || !row_matches_hash(v)) return false;
    }
    return true;
  }

  // The variants of the store's product that the file shows by gid, DELETE rows included.
  std::size_t shown_variants(const ProductGroup& g) const {
    std::unordered_set<std::string_view> ids;
    for (std::size_t i : g.variant_rows) {
      std::string_view v = cell(row(i), meta_.id);
      if (v.starts_with(kVariantGidPrefix)) ids.insert(v);
    }
    return ids.size();
  }

  // The variants an existing product's group shows by gid, when fewer than the export recorded: the
  // user removed variant rows, which productSet would take for deleting those variants.
  std::optional<MissingVariants> missing_variants(const ProductGroup& g, bool creates) const {
    if (creates || g.variant_rows.empty() || !meta_.variants_count) return std::nullopt;
    auto recorded = parse_unsigned(cell(row(g.product_row), *meta_.variants_count));
    if (!recorded) return std::nullopt;
    std::size_t shown = shown_variants(g);
    if (shown >= *recorded) return std::nullopt;
    return MissingVariants{shown, *recorded};
  }

  // A row the plan writes whose cells changed since the export (every written row, without hashes).
  bool row_changed(const Row& r) const { return !meta_.hash || !row_matches_hash(r); }

  // The empty cells of a written product's rows whose columns hold a value in the store: an empty
  // cell sends nothing, so the store keeps that value, and the plan says so.
  void note_emptied_cells(const Row& product, std::string_view product_id, const std::vector<std::size_t>& variants) {
    std::string label = wire::quoted(product_label(product, meta_.id));
    std::vector<std::string> entries;
    auto columns = emptied_columns(in_.headers, product, product_value_columns_, store_filled_, product_id);
    if (!columns.empty()) entries.push_back(emptied_cells_entry(columns, label));
    for (std::size_t i : variants) {
      const Row& v = row(i);
      std::string_view variant_id = cell(v, meta_.id);
      if (!variant_id.starts_with(kVariantGidPrefix)) continue;
      columns = emptied_columns(in_.headers, v, variant_value_columns_, store_filled_, variant_id);
      if (columns.empty()) continue;
      std::string_view order = cell(v, meta_.order);
      entries.push_back(
          emptied_cells_entry(columns, fmt::format("{} variant {}", label, order.empty() ? variant_id : order)));
    }
    if (!entries.empty()) plan_.notices.push_back(emptied_cells_notice(entries));
  }

  // The read-only columns that a changed written row holds something in, named once in the plan.
  void note_read_only_cells(const Row& r) {
    if (read_only_.empty() || !row_changed(r)) return;
    for (std::size_t c : read_only_)
      if (!cell(r, c).empty()) read_only_held_.insert(c);
  }

  // productSet replaces the whole variant list, so an update that does not show every variant the
  // export recorded would delete the rest: such a product is written without its variants (see
  // plan_upsert). One whose variant count is unknown is refused; an update that shows them all but
  // marks some DELETE only gets the reminder.
  bool variant_count_guard(const ProductGroup& g, bool creates, std::size_t kept, bool fields_only) {
    if (g.variant_rows.empty()) return true;
    const Row& product = row(g.product_row);
    std::string label = product_label(product, meta_.id);
    std::optional<std::uint64_t> recorded;
    if (meta_.variants_count) recorded = parse_unsigned(cell(product, *meta_.variants_count));
    if (!creates && !recorded) {
      issues_.coercion_errors.push_back(fmt::format(
          "product {}: {} — productSet replaces the whole variant list, and without the export's variant count the "
          "CSV cannot show that none of the product's variants is missing (a missing one would be DELETED); product "
          "skipped. Re-export with variants (the export adds `variantsCount`).",
          wire::quoted(label),
          meta_.variants_count ? fmt::format("its `variantsCount` cell {} is not a number",
                                             wire::quoted(cell(product, *meta_.variants_count)))
                               : std::string("the CSV has variant rows but no `variantsCount` column")));
      return false;
    }
    if (!recorded || fields_only) return true;
    if (kept < *recorded)
      plan_.guard_warnings.push_back(fmt::format(
          "product {}: CSV has {} variant row(s) but the export recorded {} — missing variants will be DELETED by "
          "productSet full-sync. Re-export with all variants if this is unintended.",
          wire::quoted(label), kept, *recorded));
    return true;
  }

  std::optional<std::string_view> handle_cell(const Row& product) const {
    std::optional<std::string_view> handle;
    for (const auto& pf : columns_.product_fields)
      if (pf.field == ProductField::Handle)
        if (std::string_view h = cell(product, pf.index); !h.empty()) handle = h;
    return handle;
  }

  // An existing product is found by its gid when the row has it, else by its handle. A new product
  // is sent without an identifier, so a handle that happens to exist in the store is never taken
  // over (and its variants replaced) by a row meant to create.
  std::optional<SortedJson> identifier(const Row& product, std::string_view id, bool creates) {
    if (creates) return SortedJson();
    if (id.starts_with(kProductGidPrefix)) return SortedJson{{"id", id}};
    if (auto handle = handle_cell(product)) return SortedJson{{"handle", *handle}};
    issues_.coercion_errors.push_back(fmt::format(
        "UPDATE: product row {} has neither a Product GID in `id` nor a `handle` to find the product by (got id {}); "
        "skipped",
        wire::quoted(product_label(product, meta_.id)), wire::quoted(id)));
    return std::nullopt;
  }

  // The product row of an existing product without variant rows stands in for its only variant:
  // productSet takes `variants` for the whole list, so the variant must carry the store's variant's
  // id, or the store's variants would be deleted for a new one. The store's lookup gives that id
  // when the product has exactly one variant; any other product is refused, saying why.
  bool stand_in_for_store_variant(const Row& product, std::string_view id, ProductSetBuild& build) {
    auto it = store_variants_.find(id);
    const records::ProductVariants* store = it == store_variants_.end() ? nullptr : it->second;
    if (store && store->variants_count == 1u && store->variant_ids.size() == 1) {
      adopt_only_variant(ctx_, product, store->variant_ids.front(), build);
      return true;
    }
    std::string label = wire::quoted(product_label(product, meta_.id));
    if (store && store->variants_count && *store->variants_count >= 2)
      issues_.coercion_errors.push_back(fmt::format(
          "product {}: the store has {} variants but the CSV has only the product row, so importing it would "
          "replace them with one new variant (productSet DELETES the variants it is not sent); product skipped. "
          "Export with variants again if the file is older than the store, or add the variant rows, or empty this "
          "row's variant columns to update product fields only.",
          label, *store->variants_count));
    else
      issues_.coercion_errors.push_back(fmt::format(
          "product {}: the CSV has only the product row for this existing product and its variants in the store "
          "are not known, so importing it would replace them with one new variant (productSet DELETES the variants "
          "it is not sent); product skipped. Add the variant rows, or empty this row's variant columns to update "
          "product fields only.",
          label));
    return false;
  }

  void plan_upsert(const ProductGroup& g, std::string_view id, RowCommand kind) {
    const Row& product = row(g.product_row);
    const bool creates = kind == RowCommand::Create || id.empty();
    // Removed variant rows are said whether or not the product has other edits. Its product row
    // is still written, without a variant list (which leaves the store's variants as they are);
    // the changes of its variant rows wait until the file shows every variant.
    const auto missing = missing_variants(g, creates);
    bool variant_edits = false;
    if (missing) {
      for (std::size_t i : g.variant_rows)
        variant_edits = variant_edits || row_changed(row(i)) || is_delete_command(raw_cell(row(i), meta_.command));
      plan_.notices.push_back(fmt::format(
          "the file shows {} of the {} variants of {}; write DELETE in its COMMAND cell to remove a variant{}",
          missing->shown, missing->recorded, wire::quoted(product_label(product, meta_.id)),
          variant_edits ? " — the changes of its variant rows are not written until the file shows every variant "
                          "(productSet would delete the ones it does not show)"
                        : ""));
    }
    if (unchanged(g, kind) || (missing && !variant_edits && !row_changed(product))) {
      ++plan_.skipped_unchanged_rows;
      return;
    }
    if (missing && !row_changed(product)) return;  // only its variant rows changed, and they wait
    std::vector<const Row*> kept;
    std::vector<std::size_t> kept_indices;
    for (std::size_t i : g.variant_rows) {
      if (is_delete_command(raw_cell(row(i), meta_.command))) continue;
      kept.push_back(&row(i));
      kept_indices.push_back(i);
    }
    if (!creates && !g.variant_rows.empty() && kept.empty()) {
      // Sending no variant list leaves the product's variants as they are, so the DELETE rows would
      // silently do nothing; a product cannot lose its last variant anyway.
      issues_.coercion_errors.push_back(fmt::format(
          "product {}: every variant row is marked DELETE, but a product keeps at least one variant — to remove the "
          "product, mark its product row DELETE; product skipped",
          wire::quoted(product_label(product, meta_.id))));
      return;
    }
    if (!variant_count_guard(g, creates, kept.size(), missing.has_value())) return;
    auto ident = identifier(product, id, creates);
    if (!ident) return;

    auto build = build_product_set(ctx_, product, kept, creates, issues_);
    if (!build) return;
    if (missing) {
      build->variants.clear();
      build->options.clear();
      build->variant_metafields.clear();
      kept_indices.clear();
    }
    if (!creates && g.variant_rows.empty() && !build->variants.empty() &&
        !stand_in_for_store_variant(product, id, *build))
      return;
    if (!build->images.empty()) place_files(product, id, *build);
    if (auto list = oversized_list(*build)) {
      issues_.coercion_errors.push_back(
          fmt::format("product {}: {}; product skipped", wire::quoted(product_label(product, meta_.id)), *list));
      return;
    }

    // {"identifier":…,"input":…}: written by hand around the input so it is not copied.
    upsert_ += '{';
    if (!ident->is_null()) {
      upsert_ += "\"identifier\":";
      wire::append_json(upsert_, *ident);
      upsert_ += ',';
    }
    upsert_ += "\"input\":";
    append_input(upsert_, *build);
    upsert_ += "}\n";

    if (!build->ignored_price_columns.empty())
      plan_.guard_warnings.push_back(fmt::format(
          "product {}: {} of a product row show the product's lowest variant price, not one variant's — not imported "
          "for an existing product without variant rows; its other edits go ahead. Re-export with variants to change "
          "variant prices.",
          wire::quoted(product_label(product, meta_.id)), fmt::join(build->ignored_price_columns, ", ")));

    if (!build->product_metafields.empty()) {
      // metafieldsSet finds its owner only by gid; a handle or a bare number in `id` would be refused.
      if (id.starts_with(kProductGidPrefix)) add_metafields_lines(id, build->product_metafields);
      else
        issues_.coercion_errors.push_back(fmt::format(
            "product {}: metafields are written by the product's gid, but `id` holds {}; metafields not written",
            wire::quoted(product_label(product, meta_.id)), id_or_empty_marker(id)));
    }
    for (const auto& [variant_id, list] : build->variant_metafields)
      if (!list.empty()) add_metafields_lines(variant_id, list);

    plan_.acted_row_indices.push_back(g.product_row);
    for (std::size_t i : kept_indices) plan_.acted_row_indices.push_back(i);
    ++plan_.upsert_product_count;
    note_read_only_cells(product);
    for (std::size_t i : kept_indices) note_read_only_cells(row(i));
    if (!creates) note_emptied_cells(product, id, kept_indices);
  }

  // An existing product's images against the media the store holds: kept by id, new ones by
  // source, `files` left out when the row shows what the product has. Without its media the images
  // cannot be sent at all, as productSet would replace every media of the product with them.
  void place_files(const Row& product, std::string_view id, ProductSetBuild& build) {
    auto it = id.starts_with(kProductGidPrefix) ? store_media_.find(id) : store_media_.end();
    if (it == store_media_.end()) {
      plan_.guard_warnings.push_back(fmt::format(
          "product {}: images not written — the product's media were not read from the store, and productSet "
          "replaces the whole media list (videos and 3D models included); its other edits go ahead.",
          wire::quoted(product_label(product, meta_.id))));
      return;
    }
    const ProductMedia& store = *it->second;
    if (!store.media) build.input.set_json(InputMember::Files, new_product_files(build.images));
    else if (auto files = existing_product_files(build.images, shown_images_, *store.media))
      build.input.set_json(InputMember::Files, *files);
  }

  // `count` `what` described as too many for one input list; none when they fit.
  static std::optional<std::string> over_input_list(std::size_t count, std::string_view what) {
    if (count <= kInputListLimit) return std::nullopt;
    return fmt::format("{} {} are more than one input list takes ({})", count, what, kInputListLimit);
  }

  // The first list of the productSet input that is longer than one call takes, described; none
  // when every list fits. A product's variants go in one call or not at all: productSet takes its
  // list for the whole of them.
  static std::optional<std::string> oversized_list(const ProductSetBuild& build) {
    if (build.variants.size() > kProductSetVariantLimit)
      return fmt::format("{} variants are more than productSet takes for one product ({})", build.variants.size(),
                         kProductSetVariantLimit);
    for (InputMember list : {InputMember::Files, InputMember::MetafieldList, InputMember::Tags})
      if (auto m = over_input_list(build.input.list_size(list), input_member_name(list))) return m;
    for (const auto& [name, values] : build.options)
      if (auto m = over_input_list(values.size(), "values of one option")) return m;
    for (const auto& v : build.variants)
      if (auto m = over_input_list(v.metafields.size(), "metafields of one variant")) return m;
    return std::nullopt;
  }

  // One line per owner, split where the owner has more metafields than one metafieldsSet call takes.
  void add_metafields_lines(std::string_view owner, const Metafields& list) {
    for (std::size_t start = 0; start < list.size(); start += kMetafieldsPerCall) {
      std::size_t end = std::min(list.size(), start + kMetafieldsPerCall);
      append_metafields_line(metafields_, std::span<const Metafield>(list.data() + start, end - start), owner);
      ++plan_.metafields_count;
    }
  }

  void plan_orphan(std::size_t i) {
    const Row& r = row(i);
    ParsedCommand cmd = parse_command(raw_cell(r, meta_.command));
    if (cmd.kind != RowCommand::Delete) {
      ++plan_.skipped_rows;
      return;
    }
    std::string_view v = cell(r, meta_.id);
    if (!v.starts_with(kVariantGidPrefix)) {
      issues_.coercion_errors.push_back(fmt::format(
          "orphan variant DELETE needs a ProductVariant GID in `id` (got {}); skipped", id_or_empty_marker(v)));
      return;
    }
    auto it = variant_product_.find(std::string(v));
    if (it == variant_product_.end()) {
      plan_.guard_warnings.push_back(fmt::format(
          "variant {} has no parent PRODUCT row and could not be resolved to a product (deleted, or a different "
          "store); skipped.",
          v));
      return;
    }
    variant_deletes_[it->second].emplace_back(v);
    plan_.acted_row_indices.push_back(i);
    ++plan_.variant_delete_count;
  }

  ImportPlan finish() {
    for (auto& [product, variants] : variant_deletes_)
      for (std::size_t start = 0; start < variants.size(); start += kInputListLimit) {
        std::size_t end = std::min(variants.size(), start + kInputListLimit);
        SortedJson ids = SortedJson::array();
        for (std::size_t i = start; i < end; ++i) ids.push_back(variants[i]);
        append_line(variant_delete_, SortedJson{{"productId", product}, {"variantsIds", std::move(ids)}});
      }
    plan_.upsert = make_part(std::move(upsert_), kProductSetMutation, plan_.upsert_product_count);
    plan_.delete_ = make_part(std::move(delete_), kProductDeleteMutation, plan_.delete_product_count);
    plan_.variant_delete = make_part(std::move(variant_delete_), kVariantsDeleteMutation, plan_.variant_delete_count);
    plan_.metafields = make_part(std::move(metafields_), kMetafieldsSetMutation, plan_.metafields_count);
    plan_.unknown_metafields.assign(issues_.unknown_metafields.begin(), issues_.unknown_metafields.end());
    plan_.coercion_errors = std::move(issues_.coercion_errors);
    if (!read_only_held_.empty()) {
      std::vector<std::string_view> names;
      for (std::size_t c : read_only_held_) names.push_back(in_.headers[c]);
      plan_.notices.push_back(fmt::format(
          "Columns the import never writes: {} — the platform sets inventory quantities, totals and dates, so the "
          "store keeps its own values whatever these cells hold",
          fmt::join(names, ", ")));
    }
    return std::move(plan_);
  }

  const ProductPlanInput& in_;
  MetaColumns meta_;
  TypeMap product_types_;
  TypeMap variant_types_;
  ProductColumns columns_;
  ProductSetContext ctx_;
  RowFingerprintCheck fingerprint_;
  std::unordered_map<std::string, std::string> variant_product_;
  std::map<std::string, const records::ProductVariants*, std::less<>> store_variants_;  // by product gid
  std::map<std::string, const ProductMedia*, std::less<>> store_media_;                 // by product gid
  std::size_t shown_images_ = 0;  // the highest image column number: the images the file can show
  std::map<std::string, std::vector<std::string>> variant_deletes_;  // ordered by product gid
  std::vector<std::size_t> read_only_;
  StoreFilled store_filled_;
  std::vector<std::size_t> product_value_columns_, variant_value_columns_;  // in header order
  std::set<std::size_t> read_only_held_;                                    // in header order
  std::string upsert_, delete_, variant_delete_, metafields_;
  PlanIssues issues_;
  ImportPlan plan_;
};

}  // namespace

ImportPlan build_import_plan_core(const ProductPlanInput& in) {
  auto meta = find_meta_columns(in.headers);
  if (!meta) {
    ImportPlan plan;
    plan.skipped_rows = in.rows.size();
    plan.guard_warnings.emplace_back(kProductMetaColumnsMissing);
    return plan;
  }
  return ProductPlanner(in, *meta).run();
}

}  // namespace velmorada::import_plan
