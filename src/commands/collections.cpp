/*
 * Builds a bulk GraphQL query for collections and submits it to the store. The chosen columns,
 * completed by force_backbone, decide which fields are selected, while the collection kind and the
 * filter are joined into one search text. The command puts job metadata in front of the query,
 * posts it and returns the started operation's record. The column list in that metadata comes from
 * the same function as the one behind the query, so the two agree on names and order.
 */
#include "commands/collections.hpp"

#include <algorithm>

#include "commands/bulk.hpp"
#include "csv/export_columns.hpp"
#include "graphql/client.hpp"
#include "graphql/text.hpp"
#include "log/log.hpp"
#include "records/job_meta.hpp"
#include "records/records.hpp"
#include "wire/trim.hpp"

namespace velmorada::commands::collections {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::collections";

// Starts with a space because it is appended straight after the fields already selected.
constexpr std::string_view kRuleSetPiece =
    " ruleSet { appliedDisjunctively rules { column relation condition conditionObject { ... on "
    "CollectionRuleMetafieldCondition { metafieldDefinition { namespace key } } } } }";

bool holds(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Each piece begins with a space and `id` always comes first, so the selection is never empty. A
// column that matches no test here and is no metafield column adds nothing to the query.
std::string node_selection(const std::vector<std::string>& cols, CollectionTypeFilter type) {
  std::string sel = "id";
  for (const char* simple : {"handle", "title", "descriptionHtml", "sortOrder", "templateSuffix"})
    if (holds(cols, simple)) sel += std::string(" ") + simple;
  // Both columns are served by the rule set, so it is added once for either of them.
  if (holds(cols, "type") || holds(cols, "rules")) sel += kRuleSetPiece;
  // Smart exports leave out the nested product list even though force_backbone always puts
  // "products" among the columns.
  if (holds(cols, "products") && type != CollectionTypeFilter::Smart)
    sel += " products { edges { node { id handle } } }";
  if (holds(cols, "imageSrc") || holds(cols, "imageAlt")) sel += " image { url altText }";
  if (holds(cols, "seoTitle") || holds(cols, "seoDescription")) sel += " seo { title description }";
  // One object for the whole loop, so that aliases are handed out across all columns. GraphQL
  // needs them: several `metafield` fields with different arguments cannot share one response
  // name.
  csv::MetafieldAliases aliases;
  for (const auto& col : cols) {
    auto mf = csv::split_metafield_column(col, csv::kProductMetafieldPrefix);
    if (!mf) continue;
    sel += " " + aliases.alias_for(mf->first, mf->second) + ": metafield(namespace: " + graphql::quote(mf->first) +
           ", key: " + graphql::quote(mf->second) + ") { value type }";
  }
  return sel;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// Walks the text once, tracking the open quote character and the parenthesis depth. `title:a OR
// title:b` gives true, while `(a OR b)`, `"a OR b"` and `FLOOR` give false, the last because OR
// must stand between blanks or at an end of the text. Only upper-case OR counts.
bool has_top_level_or(std::string_view filter) {
  char quote = 0;
  int depth = 0;
  for (std::size_t i = 0; i < filter.size(); ++i) {
    char c = filter[i];
    if (quote) {
      // Skips the escaped character, so in `"a\" OR b"` the inner quote does not end the value and
      // the OR stays inside it.
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
      continue;
    }
    // A closing parenthesis without an opening one leaves the depth at 0. Below zero, a later OR
    // outside any parenthesis would be missed.
    if (c == '\'' || c == '"') quote = c;
    else if (c == '(') ++depth;
    else if (c == ')') depth = depth > 0 ? depth - 1 : 0;
    else if (depth == 0 && filter.substr(i, 2) == "OR" && (i == 0 || is_blank(filter[i - 1])) &&
             (i + 2 == filter.size() || is_blank(filter[i + 2])))
      return true;
  }
  return false;
}

namespace {

// Smart with `title:a OR title:b` gives `collection_type:smart AND (title:a OR title:b)`. A blank
// filter leaves the kind's term alone, and with Any as the kind it gives nothing, so the query
// gets no search argument.
std::optional<std::string> search_text(CollectionTypeFilter type, std::string_view filter) {
  std::string trimmed = wire::trim(filter);
  std::optional<std::string> term;
  if (type == CollectionTypeFilter::Custom) term = "collection_type:custom";
  if (type == CollectionTypeFilter::Smart) term = "collection_type:smart";
  // The kind's term must hold for every alternative of the filter, not only the first.
  if (term && has_top_level_or(trimmed)) trimmed = "(" + trimmed + ")";
  if (term) return trimmed.empty() ? *term : *term + " AND " + trimmed;
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

}  // namespace

CollectionTypeFilter collection_type_from(std::string_view text) {
  if (text == "custom") return CollectionTypeFilter::Custom;
  if (text == "smart") return CollectionTypeFilter::Smart;
  return CollectionTypeFilter::Any;
}

// For example, title, handle, title becomes title, handle, type, rules, products. Running the
// result through again changes nothing, so callers may pass either a raw or a completed list.
std::vector<std::string> force_backbone(const std::vector<std::string>& columns) {
  std::vector<std::string> out;
  for (const auto& c : columns)
    if (!holds(out, c)) out.push_back(c);
  for (const char* required : {"handle", "type", "rules", "products"})
    if (!holds(out, required)) out.emplace_back(required);
  return out;
}

std::string build_collections_query(const std::vector<std::string>& columns, CollectionTypeFilter type,
                                    std::string_view filter) {
  auto cols = force_backbone(columns);
  std::string argument;
  // Quoting happens after the search text is complete, so quotes inside the filter are escaped as
  // part of one GraphQL string.
  if (auto search = search_text(type, filter)) argument = "(query: " + graphql::quote(*search) + ")";
  return "{ collections" + argument + " { edges { node { " + node_selection(cols, type) + " } } } }";
}

Result<Json> start_bulk_collection_export(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("domain"), args.text("token"), args.boolean("includeRowHash"),
                             args.text_list("columns"), args.text("collectionType"), args.text("filterQuery"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token, include_row_hash, columns, collection_type, filter] = std::move(*read);

  // Logs the columns as the caller chose them, before the required ones are added. The token is
  // not among the fields.
  log::SpanFields span("start_bulk_collection_export", {{"columns", log::quoted_list(columns)},
                                                        {"filter_query", log::quoted(filter)},
                                                        {"cols", std::to_string(columns.size())},
                                                        {"filter_len", std::to_string(filter.size())},
                                                        {"collection_type", log::quoted(collection_type)}});

  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));

  std::string query = build_collections_query(columns, collection_type_from(collection_type), filter);
  records::job_meta::JobMeta meta;
  meta.kind = "collections_export";
  meta.resource_type = "COLLECTION";
  // Must be the completed list, as the query is built from that one and not from the caller's.
  meta.columns = force_backbone(columns);
  meta.include_row_hash = include_row_hash;
  std::string text = records::job_meta::prepend(query, meta);

  log::info(kTarget, "submitting collections bulkOperationRunQuery");
  auto data = bulk::post_typed(*client, bulk::kRunQueryMutation, Json{{"q", text}}, bulk::run_bulk_data_spec());
  if (!data) return std::unexpected(data.error());

  auto record = bulk::started_operation(
      data->bulk_operation_run_query,
      {kTarget, "collection bulk export rejected", "Collection export rejected", "bulkOperationRunQuery"});
  if (!record) return std::unexpected(record.error());
  log::info(kTarget, "collection bulk export queued",
            {{"id", log::quoted(record->id)}, {"status", log::quoted(record->status)}});
  // The record describes an operation that has only been started; the store works through a bulk
  // query after this call has returned.
  return wire::to_json(*record);
}

}  // namespace velmorada::commands::collections
