/*
 * Turns one row of a collections CSV into a JSON input object and, for a custom collection, the
 * list of product gids it names. CollectionColumns::classify runs first and fixes the column
 * positions. build_collection_input then passes one `input` object through the plain-field,
 * metafield, image, SEO and type-specific steps, which each add their own keys. A step that finds
 * the row unusable records a message and returns false, and the half-filled object is dropped.
 */
#include "import_plan/collection_input.hpp"

#include <unordered_set>

#include <fmt/format.h>

#include "csv/collection_rules.hpp"
#include "import_plan/limits.hpp"
#include "import_plan/typed_cells.hpp"
#include "wire/casing.hpp"
#include "wire/quoted.hpp"
#include "wire/trim.hpp"

namespace velmorada::import_plan {
namespace {

using import_plan::cell;
using import_plan::find_column;
using import_plan::raw_cell;

constexpr std::string_view kCollectionGidPrefix = "gid://shopify/Collection/";
constexpr std::string_view kProductGidPrefix = "gid://shopify/Product/";

// The match is exact, and classify uses the header text itself as the input key, so a name added
// here is sent under that same name.
bool is_plain_field(std::string_view h) {
  return h == "title" || h == "handle" || h == "sortOrder" || h == "templateSuffix" || h == "descriptionHtml";
}

// Text goes as the user left it; the handle, the template suffix and the sort order are names.
bool is_text_field(std::string_view key) { return key == "title" || key == "descriptionHtml"; }

// False when the row cannot be sent as it says (the reason is then in `issues`).
bool plain_fields(const CollectionColumns& cols, const Rows& rows, const Row& row, SortedJson& input,
                  CollectionIssues& issues) {
  // An empty cell adds no key, so later code can test `input` for a key to learn whether the row
  // gave a value. If a header occurs twice, the later filled cell wins.
  for (const auto& [index, key] : cols.plain_fields) {
    std::string_view v = cell(row, index);
    if (v.empty()) continue;
    if (key == "sortOrder") {
      // What is sent is the value enum_value returns, not the cell's text. An unknown order stops
      // the whole row instead of leaving out just this field.
      auto order = enum_value(v, kCollectionSortOrders);
      if (!order) {
        issues.plan.coercion_errors.push_back(fmt::format(
            "collection {}: {}; collection skipped", row_label(row),
            cell_message(row_number(rows, row), key, v,
                         fmt::format("is not a collection sort order ({})", joined_values(kCollectionSortOrders)))));
        return false;
      }
      input[key] = std::move(*order);
      continue;
    }
    if (is_text_field(key)) input[key] = text_value(raw_cell(row, index));
    else input[key] = v;
  }
  return true;
}

void image(const CollectionColumns& cols, const Row& row, SortedJson& input) {
  std::string_view src = cell(row, cols.image_src);
  // An alt text without a source sends nothing, since the image object is built around `src`.
  if (src.empty()) return;
  SortedJson img = SortedJson::object();
  if (std::string_view alt = cell(row, cols.image_alt); !alt.empty()) img["altText"] = alt;
  img["src"] = src;
  input["image"] = std::move(img);
}

void seo(const CollectionColumns& cols, const Row& row, SortedJson& input) {
  std::string_view title = cell(row, cols.seo_title);
  std::string_view description = cell(row, cols.seo_description);
  // The halves are independent: with only seoTitle filled, the object is {"title": ...} and no
  // empty description is sent.
  if (title.empty() && description.empty()) return;
  SortedJson s = SortedJson::object();
  if (!description.empty()) s["description"] = text_value(raw_cell(row, cols.seo_description));
  if (!title.empty()) s["title"] = text_value(raw_cell(row, cols.seo_title));
  input["seo"] = std::move(s);
}

// The pieces are views into `text`, which must outlive them. Blank pieces are dropped, so "a,
// b,,c" gives a, b and c.
std::vector<std::string_view> split_members(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // The last piece sets `end` to the text's size, so `start` becomes size + 1 and ends the loop:
  // "a,b" has pieces at 0 and 2, then `start` is 4.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(",\n\t", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = wire::trim_view(text.substr(start, end - start));
    if (!piece.empty()) out.push_back(piece);
    start = end + 1;
  }
  return out;
}

// A custom collection's members. Without a "products" column the file says nothing about
// membership, so none is planned and the collection keeps the products it has.
std::optional<MemberList> members(const CollectionContext& ctx, const Row& row, bool creates, SortedJson& input,
                                  CollectionIssues& issues) {
  const CollectionColumns& cols = ctx.columns;
  if (!cols.products) return std::nullopt;
  // An empty cell gives an empty but complete list, not nullopt; for an existing collection the
  // planner reads that as removing the products it holds.
  MemberList list;
  std::unordered_set<std::string> seen;
  auto take = [&](std::string gid) {
    // Repeats are judged by gid, so a handle and a gid for the same product count once, at the
    // place of the first.
    if (seen.insert(gid).second) list.gids.push_back(std::move(gid));
  };
  for (std::string_view piece : split_members(raw_cell(row, *cols.products))) {
    // A gid is taken as written without a lookup, so it works even when no handles were resolved.
    if (piece.starts_with(kProductGidPrefix)) {
      take(std::string(piece));
      continue;
    }
    if (ctx.handles) {
      if (auto it = ctx.handles->find(std::string(piece)); it != ctx.handles->end()) {
        take(it->second);
        continue;
      }
    }
    // The remaining pieces are still collected. A created collection gets those that resolved,
    // while plan_membership leaves an existing collection alone when the list is incomplete.
    list.complete = false;
    issues.guard_warnings.push_back(
        fmt::format("collection {}: product handle {} not found in the store — dropped from membership.",
                    row_label(row), wire::quoted(piece)));
  }
  if (creates) {
    // collectionCreate takes at most one input list's worth; the rest is added once it exists.
    SortedJson first = SortedJson::array();
    // The list itself keeps every gid: of 300, the first 250 go in here and plan_follow_on_members
    // queues those from index 250 on.
    for (std::size_t i = 0; i < list.gids.size() && i < import_plan::kInputListLimit; ++i)
      first.push_back(list.gids[i]);
    input["products"] = std::move(first);
  }
  return list;
}

// A smart collection's rules; false when the row must be skipped.
bool rules(const CollectionContext& ctx, const Row& row, SortedJson& input, CollectionIssues& issues) {
  std::string_view text = cell(row, ctx.columns.rules);
  // An empty cell leaves `ruleSet` out, and the row is still planned.
  if (text.empty()) return true;
  auto parsed = csv::parse_rule_set(text);
  if (!parsed) {
    issues.plan.coercion_errors.push_back(fmt::format("collection {}: rules {} — {}; collection skipped",
                                                      row_label(row), wire::quoted(text), parsed.error().display()));
    return false;
  }
  SortedJson list = SortedJson::array();
  for (const auto& rule : parsed->rules) {
    SortedJson r = SortedJson::object();
    r["column"] = rule.column;
    r["condition"] = rule.condition;
    r["relation"] = rule.relation;
    const bool product_rule = rule.column == "PRODUCT_METAFIELD_DEFINITION";
    // These two columns name a kind of metafield only, so the rule also needs the definition's id,
    // looked up in the map for its owner type.
    if (product_rule || rule.column == "VARIANT_METAFIELD_DEFINITION") {
      if (!rule.metafield_key) {
        issues.guard_warnings.push_back(fmt::format(
            "collection {}: {} rule has no namespace.key (hand-edited?) — cannot resolve the metafield definition; "
            "collection skipped",
            row_label(row), rule.column));
        return false;
      }
      const DefinitionIds& defs = product_rule ? ctx.product_definitions : ctx.variant_definitions;
      auto it = defs.find(*rule.metafield_key);
      if (it == defs.end()) {
        issues.guard_warnings.push_back(fmt::format(
            "collection {}: metafield rule references {} which has no matching {} metafield definition in this store; "
            "collection skipped",
            row_label(row), wire::quoted(*rule.metafield_key), product_rule ? "product" : "variant"));
        return false;
      }
      r["conditionObjectId"] = it->second;
    }
    list.push_back(std::move(r));
  }
  // The set goes into `input` only after each rule has resolved, so a collection is never sent
  // with part of its rules.
  SortedJson set = SortedJson::object();
  set["appliedDisjunctively"] = parsed->applied_disjunctively;
  set["rules"] = std::move(list);
  input["ruleSet"] = std::move(set);
  return true;
}

}  // namespace

std::optional<HandleResolver> handle_resolver(const std::vector<records::HandleResolution>& handles) {
  if (handles.empty()) return std::nullopt;
  HandleResolver r;
  // An entry without a gid is passed over, so a later entry for the same handle can still supply
  // one.
  for (const auto& h : handles)
    if (h.gid) r.try_emplace(h.handle, *h.gid);
  return r;
}

DefinitionIds definition_ids(const std::vector<records::MetafieldDefinition>& defs) {
  DefinitionIds ids;
  // The joined text must equal the metafield_key of a parsed rule, because rules looks it up by
  // exact match.
  for (const auto& d : defs) ids[d.namespace_ + "." + d.key] = d.id;
  return ids;
}

std::optional<CollectionColumns> CollectionColumns::classify(const Headers& headers,
                                                             const import_plan::TypeMap& types) {
  auto type_meta = find_column(headers, "TYPE");
  auto id = find_column(headers, "id");
  auto command = find_column(headers, "COMMAND");
  // Without these three no row can be told apart, identified or given a command, so the planner
  // skips the entire file.
  if (!type_meta || !id || !command) return std::nullopt;
  CollectionColumns c;
  c.type_meta = *type_meta;
  c.id = *id;
  c.command = *command;
  c.hash = find_column(headers, "HASH");
  c.type = find_column(headers, "type");
  c.rules = find_column(headers, "rules");
  c.products = find_column(headers, "products");
  c.image_src = find_column(headers, "imageSrc");
  c.image_alt = find_column(headers, "imageAlt");
  c.seo_title = find_column(headers, "seoTitle");
  c.seo_description = find_column(headers, "seoDescription");
  for (std::size_t i = 0; i < headers.size(); ++i) {
    if (import_plan::is_meta_column(headers[i])) continue;
    // Each data column is listed here, known or not, and the planner hands the list to the row
    // fingerprint.
    c.hashed.push_back(i);
    if (is_plain_field(headers[i])) c.plain_fields.emplace_back(i, headers[i]);
  }
  c.metafields = import_plan::classify_metafield_columns(headers, "metafields.", types);
  return c;
}

std::string row_label(const Row& row) { return wire::quoted(cell(row, std::size_t{0})); }

// `issues` is passed by value but holds references, so messages still reach the caller's lists.
std::optional<CollectionBuild> build_collection_input(const CollectionContext& ctx, const Row& row, bool creates,
                                                      CollectionIssues issues) {
  const CollectionColumns& cols = ctx.columns;
  SortedJson input = SortedJson::object();
  if (!plain_fields(cols, ctx.rows, row, input, issues)) return std::nullopt;
  if (creates) {
    // This must follow plain_fields: an empty title cell adds no key there, so it counts as
    // missing here.
    if (!input.contains("title")) {
      issues.plan.coercion_errors.emplace_back(
          "CREATE (collectionCreate): a new-collection row (empty id) has no title; row skipped");
      return std::nullopt;
    }
  } else if (std::string_view id = cell(row, cols.id); id.starts_with(kCollectionGidPrefix)) {
    input["id"] = id;
  }

  auto metafields = import_plan::extract_metafields(cols.metafields, row, ctx.labels, issues.plan);
  if (!metafields.empty()) input["metafields"] = import_plan::to_json(metafields);
  image(cols, row, input);
  seo(cols, row, input);

  std::optional<MemberList> member_list;
  if (cols.type) {
    // Case does not matter in the cell. A SMART row's products and a CUSTOM row's rules are
    // ignored, and another type adds neither.
    std::string kind = wire::to_upper(cell(row, *cols.type));
    if (kind == "SMART" && !rules(ctx, row, input, issues)) return std::nullopt;
    if (kind == "CUSTOM") member_list = members(ctx, row, creates, input, issues);
  }
  return CollectionBuild{std::move(input), std::move(member_list)};
}

}  // namespace velmorada::import_plan
