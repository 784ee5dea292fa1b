/*
 * Resolves category names to taxonomy ids by searching the platform for each name and matching the
 * hits against the full name. For each name, search_term cuts out the last path segment,
 * search_all_pages gathers the hits of every page, and match_category picks one id or none. A name
 * without a match is a normal result, while a failed search ends the whole run and drops the names
 * already resolved.
 */
#include "commands/categories.hpp"

#include <algorithm>

#include "graphql/answer.hpp"
#include "log/log.hpp"
#include "lookups/list_lookup.hpp"
#include "wire/casing.hpp"
#include "wire/trim.hpp"

namespace velmorada::commands::categories {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::categories";

// Every hit of every page of the search for `term`, in answer order.
Result<std::vector<Candidate>> search_all_pages(const graphql::ShopifyClient& client, const std::string& term) {
  std::vector<Candidate> candidates;
  std::optional<std::string> cursor;
  graphql::PageCursors followed;
  do {
    Json variables = Json::object();
    variables["q"] = term;
    variables["cursor"] = graphql::cursor_value(cursor);
    auto data = client.query(kCategorySearchQuery, variables);
    if (!data) return std::unexpected(error::from(data.error()));
    const Json* taxonomy = graphql::member(*data, "taxonomy");
    const Json* conn = taxonomy ? graphql::member(*taxonomy, "categories") : nullptr;
    // An answer without the category list ends the paging without an error, and hits from earlier
    // pages are kept.
    if (!conn) break;
    if (const Json* nodes = graphql::array_member(*conn, "nodes"))
      for (const auto& node : *nodes) {
        const std::string* id = graphql::text_member(node, "id");
        const std::string* full_name = graphql::text_member(node, "fullName");
        // A hit lacking either text is skipped, since it could be neither matched nor answered.
        if (id && full_name) candidates.push_back({*id, *full_name});
      }
    cursor = graphql::next_page_cursor(*conn);
    // A cursor seen before would make the loop fetch the same pages without end, so it fails
    // instead.
    if (cursor && !followed.first_time(*cursor)) return fail(std::string(graphql::kRepeatedCursorText));
  } while (cursor);
  return candidates;
}

}  // namespace

std::string search_term(std::string_view name) {
  auto last = name.rfind('>');
  // "Home > Art" is searched as "Art"; a name without the sign is searched whole, trimmed.
  return wire::trim(last == std::string_view::npos ? name : name.substr(last + 1));
}

std::optional<std::string> match_category(std::string_view name, const std::vector<Candidate>& candidates) {
  const std::string wanted = wire::trim(name);
  // The exact pass runs over all candidates before case is ignored, so for "Home > Art" a later
  // "Home > Art" beats an earlier "home > art". Within a pass the first hit wins.
  for (const auto& c : candidates)
    if (c.full_name == wanted) return c.id;
  const std::string wanted_lower = wire::to_lower(wanted);
  for (const auto& c : candidates)
    if (wire::to_lower(c.full_name) == wanted_lower) return c.id;
  return std::nullopt;
}

Result<std::vector<records::CategoryResolution>> resolve_categories(const graphql::ShopifyClient& client,
                                                                    const std::vector<std::string>& names) {
  std::vector<records::CategoryResolution> out;
  out.reserve(names.size());
  // Results keep the order of the names, and a repeated name is searched again and gets its own
  // entry.
  for (const auto& name : names) {
    auto candidates = search_all_pages(client, search_term(name));
    if (!candidates) return std::unexpected(candidates.error());
    auto gid = match_category(name, *candidates);
    // Logged before the next line moves gid away.
    log::debug(kTarget, "category resolved", {{"full_name", log::quoted(name)}, {"resolved", gid ? "true" : "false"}});
    out.push_back({name, std::move(gid)});
  }
  auto resolved = std::count_if(out.begin(), out.end(), [](const auto& r) { return r.gid.has_value(); });
  log::info(kTarget, "resolved taxonomy categories",
            {{"resolved", std::to_string(resolved)}, {"total", std::to_string(out.size())}});
  return out;
}

Result<Json> resolve_taxonomy_categories(const args::Args& args, app::App&) {
  return lookups::list_lookup(args, "resolve_taxonomy_categories", "names", "names", resolve_categories);
}

}  // namespace velmorada::commands::categories
