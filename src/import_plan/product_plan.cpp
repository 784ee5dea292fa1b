#include "import_plan/product_plan.hpp"

#include <malloc.h>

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
#include "wire/cores.hpp"
#include "wire/in_pieces.hpp"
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
// What every piece of the plan reads: the file's columns and the store's lookups, set up once
// before any product is planned and only read while the pieces are planned side by side.
struct PlanLookups {
  PlanLookups(const ProductPlanInput& input, const MetaColumns& meta_columns)
      : in(input),
        meta(meta_columns),
        product_types(metafield_type_map(in.product_defs)),
        variant_types(metafield_type_map(in.variant_defs)),
        columns(ProductColumns::classify(in.headers, product_types, variant_types)),
        ctx{columns, in.labels, in.categories, in.rows},
        fingerprint(in.headers, columns.hashed, {&columns.product_metafields, &columns.variant_metafields}, meta.order),
        read_only(read_only_columns(in.headers)),
        store_filled(in.store_filled) {
    for (const auto& pf : columns.product_fields) product_value_columns.push_back(pf.index);
    if (columns.category) product_value_columns.push_back(*columns.category);
    for (const auto& m : columns.product_metafields) product_value_columns.push_back(m.index);
    for (const auto& vf : columns.variant_fields) variant_value_columns.push_back(vf.index);
    if (columns.weight) variant_value_columns.push_back(*columns.weight);
    if (columns.weight_unit) variant_value_columns.push_back(*columns.weight_unit);
    for (const auto& m : columns.variant_metafields) variant_value_columns.push_back(m.index);
    std::sort(product_value_columns.begin(), product_value_columns.end());
    std::sort(variant_value_columns.begin(), variant_value_columns.end());
    for (const auto& vp : in.variant_products)
      if (vp.product_id) variant_product[vp.variant_id] = *vp.product_id;
    if (in.product_variants)
      for (const auto& pv : *in.product_variants) store_variants.emplace(pv.product_id, &pv);
    if (in.product_media)
      for (const auto& pm : *in.product_media) store_media.emplace(pm.product_id, &pm);
    for (const auto& col : columns.images)
      if (col.part == csv::ImageColumnPart::Src) shown_images = std::max<std::size_t>(shown_images, col.number);
  }

  PlanLookups(const PlanLookups&) = delete;  // `ctx` points into `columns`
  PlanLookups& operator=(const PlanLookups&) = delete;

  const ProductPlanInput& in;
  MetaColumns meta;
  TypeMap product_types;
  TypeMap variant_types;
  ProductColumns columns;
  ProductSetContext ctx;
  RowFingerprintCheck fingerprint;
  std::unordered_map<std::string, std::string> variant_product;
  std::map<std::string, const records::ProductVariants*, std::less<>> store_variants;  // by product gid
  std::map<std::string, const ProductMedia*, std::less<>> store_media;                 // by product gid
  std::size_t shown_images = 0;  // the highest image column number: the images the file can show
  std::vector<std::size_t> read_only;
  StoreFilled store_filled;
  std::vector<std::size_t> product_value_columns, variant_value_columns;  // in header order
};

// What planning some of the file's product groups (or its orphan rows) adds to the plan. Each
// product's lines, counts and messages depend on its own rows and the lookups only, so pieces of
// the file can be planned apart and joined in file order into what one pass would have made.
struct PlanPiece {
  std::string upsert, delete_, metafields;
  PlanIssues issues;
  ImportPlan plan;                       // its counts and messages (the steps are made from the texts above at the end)
  std::set<std::size_t> read_only_held;  // in header order
  std::map<std::string, std::vector<std::string>> variant_deletes;  // ordered by product gid
};

// Plans product groups and orphan rows, in the order given, into a piece of its own.
class GroupPlanner {
 public:
  explicit GroupPlanner(const PlanLookups& lookups) : k_(lookups) {}

  void plan_group(const ProductGroup& g) {
    const Row& product = row(g.product_row);
    std::string_view id = cell(product, k_.meta.id);
    ParsedCommand cmd = parse_command(raw_cell(product, k_.meta.command));
    switch (cmd.kind) {
      case RowCommand::Unknown:
        out_.issues.coercion_errors.push_back(
            fmt::format("unknown COMMAND {} on product row (expected CREATE/UPDATE/DELETE); group skipped",
                        wire::quoted(cmd.text)));
        out_.plan.skipped_rows += 1 + g.variant_rows.size();
        return;
      case RowCommand::Delete: plan_delete(g, id); return;
      case RowCommand::Create:
      case RowCommand::Update: plan_upsert(g, id, cmd.kind); return;
    }
  }

  void plan_orphan(std::size_t i) {
    const Row& r = row(i);
    ParsedCommand cmd = parse_command(raw_cell(r, k_.meta.command));
    if (cmd.kind != RowCommand::Delete) {
      ++out_.plan.skipped_rows;
      return;
    }
    std::string_view v = cell(r, k_.meta.id);
    if (!v.starts_with(kVariantGidPrefix)) {
      out_.issues.coercion_errors.push_back(fmt::format(
          "orphan variant DELETE needs a ProductVariant GID in `id` (got {}); skipped", id_or_empty_marker(v)));
      return;
    }
    auto it = k_.variant_product.find(std::string(v));
    if (it == k_.variant_product.end()) {
      out_.plan.guard_warnings.push_back(fmt::format(
          "variant {} has no parent PRODUCT row and could not be resolved to a product (deleted, or a different "
          "store); skipped.",
          v));
      return;
    }
    out_.variant_deletes[it->second].emplace_back(v);
    out_.plan.acted_row_indices.push_back(i);
    ++out_.plan.variant_delete_count;
  }

  // What the groups and rows planned so far add to the plan.
  PlanPiece take() { return std::move(out_); }

 private:
  const Row& row(std::size_t i) const { return k_.in.rows[i]; }

  void plan_delete(const ProductGroup& g, std::string_view id) {
    if (!id.starts_with(kProductGidPrefix)) {
      out_.issues.coercion_errors.push_back(fmt::format(
          "DELETE: product row needs a Product GID in `id` to delete (got {}); skipped", id_or_empty_marker(id)));
      return;
    }
    append_line(out_.delete_, SortedJson{{"input", SortedJson{{"id", id}}}});
    out_.plan.acted_row_indices.push_back(g.product_row);
    ++out_.plan.delete_product_count;
  }

  // A row whose "HASH" cell still matches the fingerprint the export wrote.
  bool row_matches_hash(const Row& r) const { return k_.fingerprint.matches(r, cell(r, *k_.meta.hash)); }

  // An unchanged product needs no call: its product row and every variant row still match the
  // export's fingerprints, and no variant row asks to be deleted.
  bool unchanged(const ProductGroup& g, RowCommand kind) const {
    if (!k_.meta.hash || kind != RowCommand::Update) return false;
    if (!row_matches_hash(row(g.product_row))) return false;
    for (std::size_t i : g.variant_rows) {
      const Row& v = row(i);
      if (is_delete_command(raw_cell(v, k_.meta.command)) || !row_matches_hash(v)) return false;
    }
    return true;
  }

  // The variants of the store's product that the file shows by gid, DELETE rows included.
  std::size_t shown_variants(const ProductGroup& g) const {
    std::unordered_set<std::string_view> ids;
    for (std::size_t i : g.variant_rows) {
      std::string_view v = cell(row(i), k_.meta.id);
      if (v.starts_with(kVariantGidPrefix)) ids.insert(v);
    }
    return ids.size();
  }

  // The variants an existing product's group shows by gid, when fewer than the export recorded: the
  // user removed variant rows, which productSet would take for deleting those variants.
  std::optional<MissingVariants> missing_variants(const ProductGroup& g, bool creates) const {
    if (creates || g.variant_rows.empty() || !k_.meta.variants_count) return std::nullopt;
    auto recorded = parse_unsigned(cell(row(g.product_row), *k_.meta.variants_count));
    if (!recorded) return std::nullopt;
    std::size_t shown = shown_variants(g);
    if (shown >= *recorded) return std::nullopt;
    return MissingVariants{shown, *recorded};
  }

  // A row the plan writes whose cells changed since the export (every written row, without hashes).
  bool row_changed(const Row& r) const { return !k_.meta.hash || !row_matches_hash(r); }

  // The empty cells of a written product's rows whose columns hold a value in the store: an empty
  // cell sends nothing, so the store keeps that value, and the plan says so.
  void note_emptied_cells(const Row& product, std::string_view product_id, const std::vector<std::size_t>& variants) {
    std::string label = wire::quoted(product_label(product, k_.meta.id));
    std::vector<std::string> entries;
    auto columns = emptied_columns(k_.in.headers, product, k_.product_value_columns, k_.store_filled, product_id);
    if (!columns.empty()) entries.push_back(emptied_cells_entry(columns, label));
    for (std::size_t i : variants) {
      const Row& v = row(i);
      std::string_view variant_id = cell(v, k_.meta.id);
      if (!variant_id.starts_with(kVariantGidPrefix)) continue;
      columns = emptied_columns(k_.in.headers, v, k_.variant_value_columns, k_.store_filled, variant_id);
      if (columns.empty()) continue;
      std::string_view order = cell(v, k_.meta.order);
      entries.push_back(
          emptied_cells_entry(columns, fmt::format("{} variant {}", label, order.empty() ? variant_id : order)));
    }
    if (!entries.empty()) out_.plan.notices.push_back(emptied_cells_notice(entries));
  }

  // The read-only columns that a changed written row holds something in, named once in the plan.
  void note_read_only_cells(const Row& r) {
    if (k_.read_only.empty() || !row_changed(r)) return;
    for (std::size_t c : k_.read_only)
      if (!cell(r, c).empty()) out_.read_only_held.insert(c);
  }

  // productSet replaces the whole variant list, so an update that does not show every variant the
  // export recorded would delete the rest: such a product is written without its variants (see
  // plan_upsert). One whose variant count is unknown is refused; an update that shows them all but
  // marks some DELETE only gets the reminder.
  bool variant_count_guard(const ProductGroup& g, bool creates, std::size_t kept, bool fields_only) {
    if (g.variant_rows.empty()) return true;
    const Row& product = row(g.product_row);
    std::string label = product_label(product, k_.meta.id);
    std::optional<std::uint64_t> recorded;
    if (k_.meta.variants_count) recorded = parse_unsigned(cell(product, *k_.meta.variants_count));
    if (!creates && !recorded) {
      out_.issues.coercion_errors.push_back(fmt::format(
          "product {}: {} — productSet replaces the whole variant list, and without the export's variant count the "
          "CSV cannot show that none of the product's variants is missing (a missing one would be DELETED); product "
          "skipped. Re-export with variants (the export adds `variantsCount`).",
          wire::quoted(label),
          k_.meta.variants_count ? fmt::format("its `variantsCount` cell {} is not a number",
                                               wire::quoted(cell(product, *k_.meta.variants_count)))
                                 : std::string("the CSV has variant rows but no `variantsCount` column")));
      return false;
    }
    if (!recorded || fields_only) return true;
    if (kept < *recorded)
      out_.plan.guard_warnings.push_back(fmt::format(
          "product {}: CSV has {} variant row(s) but the export recorded {} — missing variants will be DELETED by "
          "productSet full-sync. Re-export with all variants if this is unintended.",
          wire::quoted(label), kept, *recorded));
    return true;
  }

  std::optional<std::string_view> handle_cell(const Row& product) const {
    std::optional<std::string_view> handle;
    for (const auto& pf : k_.columns.product_fields)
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
    out_.issues.coercion_errors.push_back(fmt::format(
        "UPDATE: product row {} has neither a Product GID in `id` nor a `handle` to find the product by (got id {}); "
        "skipped",
        wire::quoted(product_label(product, k_.meta.id)), wire::quoted(id)));
    return std::nullopt;
  }

  // The product row of an existing product without variant rows stands in for its only variant:
  // productSet takes `variants` for the whole list, so the variant must carry the store's variant's
  // id, or the store's variants would be deleted for a new one. The store's lookup gives that id
  // when the product has exactly one variant; any other product is refused, saying why.
  bool stand_in_for_store_variant(const Row& product, std::string_view id, ProductSetBuild& build) {
    auto it = k_.store_variants.find(id);
    const records::ProductVariants* store = it == k_.store_variants.end() ? nullptr : it->second;
    if (store && store->variants_count == 1u && store->variant_ids.size() == 1) {
      adopt_only_variant(k_.ctx, product, store->variant_ids.front(), build);
      return true;
    }
    std::string label = wire::quoted(product_label(product, k_.meta.id));
    if (store && store->variants_count && *store->variants_count >= 2)
      out_.issues.coercion_errors.push_back(fmt::format(
          "product {}: the store has {} variants but the CSV has only the product row, so importing it would "
          "replace them with one new variant (productSet DELETES the variants it is not sent); product skipped. "
          "Export with variants again if the file is older than the store, or add the variant rows, or empty this "
          "row's variant columns to update product fields only.",
          label, *store->variants_count));
    else
      out_.issues.coercion_errors.push_back(fmt::format(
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
        variant_edits = variant_edits || row_changed(row(i)) || is_delete_command(raw_cell(row(i), k_.meta.command));
      out_.plan.notices.push_back(fmt::format(
          "the file shows {} of the {} variants of {}; write DELETE in its COMMAND cell to remove a variant{}",
          missing->shown, missing->recorded, wire::quoted(product_label(product, k_.meta.id)),
          variant_edits ? " — the changes of its variant rows are not written until the file shows every variant "
                          "(productSet would delete the ones it does not show)"
                        : ""));
    }
    if (unchanged(g, kind) || (missing && !variant_edits && !row_changed(product))) {
      ++out_.plan.skipped_unchanged_rows;
      return;
    }
    if (missing && !row_changed(product)) return;  // only its variant rows changed, and they wait
    std::vector<const Row*> kept;
    std::vector<std::size_t> kept_indices;
    for (std::size_t i : g.variant_rows) {
      if (is_delete_command(raw_cell(row(i), k_.meta.command))) continue;
      kept.push_back(&row(i));
      kept_indices.push_back(i);
    }
    if (!creates && !g.variant_rows.empty() && kept.empty()) {
      // Sending no variant list leaves the product's variants as they are, so the DELETE rows would
      // silently do nothing; a product cannot lose its last variant anyway.
      out_.issues.coercion_errors.push_back(fmt::format(
          "product {}: every variant row is marked DELETE, but a product keeps at least one variant — to remove the "
          "product, mark its product row DELETE; product skipped",
          wire::quoted(product_label(product, k_.meta.id))));
      return;
    }
    if (!variant_count_guard(g, creates, kept.size(), missing.has_value())) return;
    auto ident = identifier(product, id, creates);
    if (!ident) return;

    auto build = build_product_set(k_.ctx, product, kept, creates, out_.issues);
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
      out_.issues.coercion_errors.push_back(
          fmt::format("product {}: {}; product skipped", wire::quoted(product_label(product, k_.meta.id)), *list));
      return;
    }

    // {"identifier":…,"input":…}: written by hand around the input so it is not copied.
    out_.upsert += '{';
    if (!ident->is_null()) {
      out_.upsert += "\"identifier\":";
      wire::append_json(out_.upsert, *ident);
      out_.upsert += ',';
    }
    out_.upsert += "\"input\":";
    append_input(out_.upsert, *build);
    out_.upsert += "}\n";

    if (!build->ignored_price_columns.empty())
      out_.plan.guard_warnings.push_back(fmt::format(
          "product {}: {} of a product row show the product's lowest variant price, not one variant's — not imported "
          "for an existing product without variant rows; its other edits go ahead. Re-export with variants to change "
          "variant prices.",
          wire::quoted(product_label(product, k_.meta.id)), fmt::join(build->ignored_price_columns, ", ")));

    if (!build->product_metafields.empty()) {
      // metafieldsSet finds its owner only by gid; a handle or a bare number in `id` would be refused.
      if (id.starts_with(kProductGidPrefix)) add_metafields_lines(id, build->product_metafields);
      else
        out_.issues.coercion_errors.push_back(fmt::format(
            "product {}: metafields are written by the product's gid, but `id` holds {}; metafields not written",
            wire::quoted(product_label(product, k_.meta.id)), id_or_empty_marker(id)));
    }
    for (const auto& [variant_id, list] : build->variant_metafields)
      if (!list.empty()) add_metafields_lines(variant_id, list);

    out_.plan.acted_row_indices.push_back(g.product_row);
    for (std::size_t i : kept_indices) out_.plan.acted_row_indices.push_back(i);
    ++out_.plan.upsert_product_count;
    note_read_only_cells(product);
    for (std::size_t i : kept_indices) note_read_only_cells(row(i));
    if (!creates) note_emptied_cells(product, id, kept_indices);
  }

  // An existing product's images against the media the store holds: kept by id, new ones by
  // source, `files` left out when the row shows what the product has. Without its media the images
  // cannot be sent at all, as productSet would replace every media of the product with them.
  void place_files(const Row& product, std::string_view id, ProductSetBuild& build) {
    auto it = id.starts_with(kProductGidPrefix) ? k_.store_media.find(id) : k_.store_media.end();
    if (it == k_.store_media.end()) {
      out_.plan.guard_warnings.push_back(fmt::format(
          "product {}: images not written — the product's media were not read from the store, and productSet "
          "replaces the whole media list (videos and 3D models included); its other edits go ahead.",
          wire::quoted(product_label(product, k_.meta.id))));
      return;
    }
    const ProductMedia& store = *it->second;
    if (!store.media) build.input.set_json(InputMember::Files, new_product_files(build.images));
    else if (auto files = existing_product_files(build.images, k_.shown_images, *store.media))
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
      append_metafields_line(out_.metafields, std::span<const Metafield>(list.data() + start, end - start), owner);
      ++out_.plan.metafields_count;
    }
  }

  const PlanLookups& k_;
  PlanPiece out_;
};

template <class T>
void append_moved(std::vector<T>& to, std::vector<T>& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  from = std::vector<T>();
}

void append_freed(std::string& to, std::string& from) {
  to += from;
  from = std::string();
}

// The pieces in file order as one: texts and lists one after another, counts added, sets merged.
// Each piece's texts are let go once copied, so the joined ones do not come on top of them all.
PlanPiece join(std::vector<PlanPiece> pieces) {
  PlanPiece all = std::move(pieces.front());
  std::size_t upsert = all.upsert.size(), metafields = all.metafields.size(), acted = all.plan.acted_row_indices.size();
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    upsert += pieces[i].upsert.size();
    metafields += pieces[i].metafields.size();
    acted += pieces[i].plan.acted_row_indices.size();
  }
  all.upsert.reserve(upsert);
  all.metafields.reserve(metafields);
  all.plan.acted_row_indices.reserve(acted);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    PlanPiece& p = pieces[i];
    append_freed(all.upsert, p.upsert);
    append_freed(all.delete_, p.delete_);
    append_freed(all.metafields, p.metafields);
    append_moved(all.issues.coercion_errors, p.issues.coercion_errors);
    all.issues.unknown_metafields.merge(p.issues.unknown_metafields);
    all.read_only_held.merge(p.read_only_held);
    for (auto& [product, variants] : p.variant_deletes) append_moved(all.variant_deletes[product], variants);
    ImportPlan &to = all.plan, &from = p.plan;
    to.upsert_product_count += from.upsert_product_count;
    to.delete_product_count += from.delete_product_count;
    to.variant_delete_count += from.variant_delete_count;
    to.metafields_count += from.metafields_count;
    to.skipped_rows += from.skipped_rows;
    to.skipped_unchanged_rows += from.skipped_unchanged_rows;
    append_moved(to.guard_warnings, from.guard_warnings);
    append_moved(to.acted_row_indices, from.acted_row_indices);
    append_moved(to.notices, from.notices);
  }
  return all;
}

ImportPlan finish(PlanPiece all, const Headers& headers) {
  ImportPlan plan = std::move(all.plan);
  std::string variant_delete;
  for (auto& [product, variants] : all.variant_deletes)
    for (std::size_t start = 0; start < variants.size(); start += kInputListLimit) {
      std::size_t end = std::min(variants.size(), start + kInputListLimit);
      SortedJson ids = SortedJson::array();
      for (std::size_t i = start; i < end; ++i) ids.push_back(variants[i]);
      append_line(variant_delete, SortedJson{{"productId", product}, {"variantsIds", std::move(ids)}});
    }
  plan.upsert = make_part(std::move(all.upsert), kProductSetMutation, plan.upsert_product_count);
  plan.delete_ = make_part(std::move(all.delete_), kProductDeleteMutation, plan.delete_product_count);
  plan.variant_delete = make_part(std::move(variant_delete), kVariantsDeleteMutation, plan.variant_delete_count);
  plan.metafields = make_part(std::move(all.metafields), kMetafieldsSetMutation, plan.metafields_count);
  plan.unknown_metafields.assign(all.issues.unknown_metafields.begin(), all.issues.unknown_metafields.end());
  plan.coercion_errors = std::move(all.issues.coercion_errors);
  if (!all.read_only_held.empty()) {
    std::vector<std::string_view> names;
    for (std::size_t c : all.read_only_held) names.push_back(headers[c]);
    plan.notices.push_back(fmt::format(
        "Columns the import never writes: {} — the platform sets inventory quantities, totals and dates, so the "
        "store keeps its own values whatever these cells hold",
        fmt::join(names, ", ")));
  }
  return plan;
}

// Groups a piece has at the least: a thread for fewer costs more than it saves.
constexpr std::size_t kGroupsPerPiece = 256;

// The pieces for `groups` product groups: `asked` when given, else as many as the process may run
// on, for a file with enough groups to share out.
std::size_t piece_count(std::size_t groups, std::optional<std::size_t> asked) {
  if (asked) return *asked;
  return std::clamp<std::size_t>(groups / kGroupsPerPiece, 1, wire::usable_cores());
}

ImportPlan plan_products(const ProductPlanInput& in, std::optional<std::size_t> pieces) {
  auto meta = find_meta_columns(in.headers);
  if (!meta) {
    ImportPlan plan;
    plan.skipped_rows = in.rows.size();
    plan.guard_warnings.emplace_back(kProductMetaColumnsMissing);
    return plan;
  }
  const PlanLookups lookups(in, *meta);
  const Grouping grouping = group_rows(in.rows, meta->type);
  // Products are planned in pieces side by side; orphan rows come after every group, as in a
  // single pass.
  auto planned = wire::in_pieces(grouping.groups.size(), piece_count(grouping.groups.size(), pieces),
                                 [&](std::size_t first, std::size_t last) {
                                   GroupPlanner planner(lookups);
                                   for (std::size_t i = first; i < last; ++i) planner.plan_group(grouping.groups[i]);
                                   return planner.take();
                                 });
  // The pieces' threads leave what they freed in arenas of their own, each keeping up to its trim
  // threshold (tens of megabytes once large texts have been allocated); handed back to the system
  // now, the joined texts and the answer do not come on top of it.
  if (planned.size() > 1) malloc_trim(0);
  GroupPlanner orphans(lookups);
  for (std::size_t i : grouping.orphans) orphans.plan_orphan(i);
  planned.push_back(orphans.take());
  PlanPiece all = join(std::move(planned));
  all.plan.skipped_rows += grouping.other_rows;
  return finish(std::move(all), in.headers);
}

}  // namespace

ImportPlan build_import_plan_core(const ProductPlanInput& in) { return plan_products(in, std::nullopt); }

ImportPlan build_import_plan_in_pieces(const ProductPlanInput& in, std::size_t pieces) {
  return plan_products(in, pieces);
}

}  // namespace velmorada::import_plan
