/*
 * Lists a store's metaobject definitions in two phases. The first pages through the store's own
 * list; the second scans the metafield definitions of products, variants and collections for
 * definition ids that list lacks, then resolves those ids in batches. The results of the second
 * phase are appended to the first, and if it fails the command logs a warning and returns the
 * first phase alone. A failure in the first phase fails the command.
 */
#include "commands/metaobjects.hpp"

#include <array>
#include <optional>
#include <unordered_set>

#include <fmt/format.h>

#include "graphql/answer.hpp"
#include "log/log.hpp"

namespace velmorada::commands::metaobjects {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::metaobjects";
constexpr std::string_view kDefinitionGidPrefix = "gid://shopify/MetaobjectDefinition/";

using graphql::member;
using graphql::text_member;

// A signed 64-bit integer, else 0 (missing, null, text, a fraction, beyond the range).
std::int64_t count_value(const Json& node) {
  const Json* c = member(node, "metaobjectsCount");
  if (!c) return 0;
  // is_number_integer is also true for unsigned values in this JSON library, so they are excluded
  // here and get their own range check below.
  if (c->is_number_integer() && !c->is_number_unsigned()) return c->get<std::int64_t>();
  // Compared as unsigned before the cast: 9223372036854775807 is kept, while 9223372036854775808
  // would not fit and gives 0.
  if (c->is_number_unsigned() && c->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(c->get<std::uint64_t>());
  return 0;
}

std::optional<MetaobjectDefinitionSummary> read_definition(const Json& node) {
  const std::string* id = text_member(node, "id");
  const std::string* type = text_member(node, "type");
  const std::string* name = text_member(node, "name");
  // Id, type and name are required, but an unreadable count does not cost the definition: it is
  // kept with 0.
  if (!id || !type || !name) return std::nullopt;
  return MetaobjectDefinitionSummary{*id, *type, *name, count_value(node)};
}

// Ids in the order first seen, each once.
class IdSet {
 public:
  void add(const std::string& id) {
    // insert reports true only for a new id, so a repeated one leaves the order untouched.
    if (seen_.insert(id).second) order_.push_back(id);
  }
  const std::vector<std::string>& items() const { return order_; }

 private:
  // Holds the same ids as order_; it answers membership quickly, while order_ keeps the sequence
  // that decides the later batches.
  std::unordered_set<std::string> seen_;
  std::vector<std::string> order_;
};

bool references_metaobjects(const Json& node) {
  const Json* type = member(node, "type");
  const std::string* name = type ? text_member(*type, "name") : nullptr;
  // Both the single reference and the list form count, since either can name a definition in its
  // validations.
  return name && (*name == "metaobject_reference" || *name == "list.metaobject_reference");
}

// Adds the definition gids this metafield definition's validations name, unless already known.
void collect_references(const Json& node, const std::unordered_set<std::string>& known, IdSet& referenced) {
  if (!references_metaobjects(node)) return;
  const Json* validations = graphql::array_member(node, "validations");
  if (!validations) return;
  for (const auto& v : *validations) {
    const std::string* name = text_member(v, "name");
    const std::string* value = text_member(v, "value");
    // A validation counts only if it has this exact name and its value is a metaobject definition
    // gid; anything else is passed over without an error.
    if (!name || *name != "metaobject_definition_id" || !value || !value->starts_with(kDefinitionGidPrefix)) continue;
    if (!known.contains(*value)) referenced.add(*value);
  }
}

// Paging state of one owner type. The alias names both the query's flag variable and the member of
// the answer; with "Cursor" added it names the cursor variable. An active owner without a cursor
// is at its first page.
struct OwnerPages {
  std::string_view alias;
  bool active = true;
  std::optional<std::string> cursor;
};

// Scans every page of the three owner types' metafield definitions for referenced definitions.
Result<std::vector<std::string>> referenced_ids(const graphql::ShopifyClient& client,
                                                const std::unordered_set<std::string>& known) {
  std::array<OwnerPages, 3> owners{
      {{"product", true, std::nullopt}, {"variant", true, std::nullopt}, {"collection", true, std::nullopt}}};
  IdSet referenced;
  // One set for each owner type, in the order of owners, because the three are paged independently
  // and a cursor may only be compared with its own earlier ones.
  std::array<graphql::PageCursors, 3> followed;
  auto any_active = [&] {
    for (const auto& o : owners)
      if (o.active) return true;
    return false;
  };
  // One request advances all active owner types together. With 3 product pages, 1 variant page and
  // 2 collection pages this takes 3 requests: the second leaves out variants, and the third asks
  // for products only.
  while (any_active()) {
    Json variables = Json::object();
    for (std::size_t i = 0; i < owners.size(); ++i) {
      const auto& o = owners[i];
      // The cursor is recorded just before it is sent. A finished owner type has none, so it is
      // not checked again in later rounds.
      if (o.cursor && !followed[i].first_time(*o.cursor)) return fail(std::string(graphql::kRepeatedCursorText));
      variables[std::string(o.alias)] = o.active;
      variables[std::string(o.alias) + "Cursor"] = graphql::cursor_value(o.cursor);
    }
    auto data = client.query(kDiscoverQuery, variables);
    if (!data) return std::unexpected(error::from(data.error()));
    for (auto& o : owners) {
      // A finished owner type was switched off in the request, so its member is not expected in
      // the answer.
      if (!o.active) continue;
      const Json* conn = member(*data, o.alias);
      const Json* nodes = conn ? graphql::array_member(*conn, "nodes") : nullptr;
      if (nodes)
        for (const auto& node : *nodes) collect_references(node, known, referenced);
      // A missing connection ends this owner type quietly, as a last page does; the other two go
      // on.
      o.cursor = conn ? graphql::next_page_cursor(*conn) : std::nullopt;
      o.active = o.cursor.has_value();
    }
  }
  return referenced.items();
}

std::vector<MetaobjectDefinitionSummary> read_resolved(const Json& data, std::size_t count) {
  std::vector<MetaobjectDefinitionSummary> out;
  for (std::size_t i = 0; i < count; ++i) {
    // The aliases must match those build_definitions_resolver_query writes, so count has to be the
    // size of the batch that was sent.
    const Json* d = member(data, fmt::format("d{}", i));
    if (!d || !d->is_object()) continue;  // a deleted or unknown definition answers null
    if (auto def = read_definition(*d)) out.push_back(std::move(*def));
  }
  return out;
}

}  // namespace

std::vector<MetaobjectDefinitionSummary> parse_definitions(const Json& data, std::string_view key) {
  std::vector<MetaobjectDefinitionSummary> out;
  const Json* conn = member(data, key);
  const Json* nodes = conn ? graphql::array_member(*conn, "nodes") : nullptr;
  if (!nodes) return out;
  for (const auto& node : *nodes)
    if (auto def = read_definition(node)) out.push_back(std::move(*def));
  return out;
}

// Ids travel as variables and are never pasted into the query text. For two ids the head becomes
// "query Resolve($id0: ID!, $id1: ID!)", and the body holds the lines d0 and d1. Pass at least one
// id: an empty list would give empty parentheses, which GraphQL does not accept.
std::pair<std::string, Json> build_definitions_resolver_query(const std::vector<std::string>& ids) {
  std::string declarations, lines;
  Json variables = Json::object();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) declarations += ", ";
    declarations += fmt::format("$id{}: ID!", i);
    lines += fmt::format("  d{0}: metaobjectDefinition(id: $id{0}) {{ id type name metaobjectsCount }}\n", i);
    variables[fmt::format("id{}", i)] = ids[i];
  }
  return {fmt::format("query Resolve({}) {{\n{}}}", declarations, lines), std::move(variables)};
}

Result<std::vector<MetaobjectDefinitionSummary>> discover_referenced_definitions(
    const graphql::ShopifyClient& client, const std::vector<MetaobjectDefinitionSummary>& known) {
  // Known ids are left out during the scan, so a definition already listed is neither resolved nor
  // returned a second time.
  std::unordered_set<std::string> known_ids;
  for (const auto& d : known) known_ids.insert(d.id);

  auto ids = referenced_ids(client, known_ids);
  if (!ids) return std::unexpected(ids.error());
  std::vector<MetaobjectDefinitionSummary> discovered;
  if (ids->empty()) return discovered;

  log::debug(kTarget, "resolving referenced metaobject definitions in batches",
             {{"wanted", std::to_string(ids->size())}});
  // Ids go out in batches of kResolveBatchSize: 120 ids make requests of 50, 50 and 20. Numbering
  // starts at d0 again in each batch.
  for (std::size_t start = 0; start < ids->size(); start += kResolveBatchSize) {
    auto end = std::min(start + kResolveBatchSize, ids->size());
    std::vector<std::string> batch(ids->begin() + static_cast<std::ptrdiff_t>(start),
                                   ids->begin() + static_cast<std::ptrdiff_t>(end));
    auto [query, variables] = build_definitions_resolver_query(batch);
    auto data = client.query(query, variables);
    // A failed batch also drops the definitions of the earlier ones; the result is complete or an
    // error.
    if (!data) return std::unexpected(error::from(data.error()));
    for (auto& def : read_resolved(*data, batch.size())) discovered.push_back(std::move(def));
  }
  return discovered;
}

Result<Json> list_metaobject_definitions(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("domain"), args.text("token"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token] = std::move(*read);
  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));

  std::vector<MetaobjectDefinitionSummary> defs;
  std::optional<std::string> cursor;
  graphql::PageCursors followed;
  do {
    Json variables = Json::object();
    variables["cursor"] = graphql::cursor_value(cursor);
    auto data = client->query(kListDefinitionsQuery, variables);
    if (!data) return std::unexpected(error::from(data.error()));
    for (auto& d : parse_definitions(*data, "metaobjectDefinitions")) defs.push_back(std::move(d));
    // The same connection is looked up again for its cursor, as parse_definitions returns only the
    // records.
    const Json* conn = member(*data, "metaobjectDefinitions");
    cursor = conn ? graphql::next_page_cursor(*conn) : std::nullopt;
    if (cursor && !followed.first_time(*cursor)) return fail(std::string(graphql::kRepeatedCursorText));
  } while (cursor);
  // Taken before discovery appends to defs, so that the log can tell the two phases apart.
  const std::size_t phase1 = defs.size();

  // Discovery is best effort: without it the store's own list still stands.
  std::size_t discovered = 0;
  if (auto more = discover_referenced_definitions(*client, defs)) {
    discovered = more->size();
    for (auto& d : *more) defs.push_back(std::move(d));
  } else {
    log::warn(kTarget, "metaobject discovery via metafield validations failed; surfacing phase-1 only",
              {{"error", log::quoted(more.error().display())}});
  }
  log::info(kTarget, "listed metaobject definitions",
            {{"phase1", std::to_string(phase1)},
             {"discovered", std::to_string(discovered)},
             {"total", std::to_string(defs.size())}});
  return wire::to_json(defs);
}

}  // namespace velmorada::commands::metaobjects
