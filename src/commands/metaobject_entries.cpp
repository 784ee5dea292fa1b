/*
 * Reads the entries of one metaobject type through all cursor pages and returns them as a single
 * list. One fetch_metaobjects overload does the paging for a client it is given; the other is the
 * command, which reads the arguments, builds the client and writes the entries as JSON. An
 * incomplete node costs only that node, but a failed request, a missing connection or a repeated
 * cursor fails the whole fetch.
 */
#include <optional>

#include "commands/metaobjects.hpp"
#include "graphql/answer.hpp"
#include "log/log.hpp"

namespace velmorada::commands::metaobjects {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::metaobjects";

using graphql::member;
using graphql::text_member;

// An entry needs all four texts; if one is missing or not a text, the caller skips the node.
std::optional<MetaobjectEntry> read_entry(const Json& node) {
  const std::string* id = text_member(node, "id");
  const std::string* handle = text_member(node, "handle");
  const std::string* display_name = text_member(node, "displayName");
  const std::string* type = text_member(node, "type");
  if (!id || !handle || !display_name || !type) return std::nullopt;
  return MetaobjectEntry{*id, *handle, *display_name, *type};
}

std::string bool_text(bool b) { return b ? "true" : "false"; }

}  // namespace

Result<std::vector<MetaobjectEntry>> fetch_metaobjects(const graphql::ShopifyClient& client,
                                                       std::string_view type_name) {
  std::vector<MetaobjectEntry> entries;
  std::optional<std::string> cursor;
  graphql::PageCursors followed;
  std::size_t pages = 0;
  while (true) {
    ++pages;
    Json variables = Json::object();
    variables["type"] = std::string(type_name);
    variables["cursor"] = graphql::cursor_value(cursor);
    auto data = client.query(kFetchMetaobjectsQuery, variables);
    if (!data) return std::unexpected(error::from(data.error()));
    const Json* conn = member(*data, "metaobjects");
    // Without the connection there is neither data nor a cursor, so this fails instead of passing
    // for a type without entries. A missing nodes array is milder: the page adds nothing and
    // paging goes on.
    if (!conn) return fail("metaobjects field missing from response");
    if (const Json* nodes = graphql::array_member(*conn, "nodes"))
      for (const auto& node : *nodes)
        if (auto e = read_entry(node)) entries.push_back(std::move(*e));

    const Json* page = member(*conn, "pageInfo");
    const Json* more = page ? member(*page, "hasNextPage") : nullptr;
    // Used only for the log line below; whether another page is read depends on next_page_cursor
    // alone.
    const bool has_next = more && more->is_boolean() && more->get<bool>();
    log::debug(kTarget, "metaobjects page fetched",
               {{"page", std::to_string(pages)},
                {"running_total", std::to_string(entries.size())},
                {"has_next", bool_text(has_next)}});
    cursor = graphql::next_page_cursor(*conn);
    if (!cursor) break;
    // Checked before the cursor is sent again, so an answer that points back to an earlier page
    // ends in an error and not in an endless loop.
    if (!followed.first_time(*cursor)) return fail(std::string(graphql::kRepeatedCursorText));
  }
  log::info(kTarget, "fetched metaobjects",
            {{"total", std::to_string(entries.size())}, {"pages", std::to_string(pages)}});
  return entries;
}

Result<Json> fetch_metaobjects(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("domain"), args.text("token"), args.text("typeName"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token, type_name] = std::move(*read);
  // Opened only after the arguments are read, because it records the type name; the token is left
  // out.
  log::SpanFields span("fetch_metaobjects", {{"type_name", log::quoted(type_name)}});
  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));
  auto entries = fetch_metaobjects(*client, type_name);
  if (!entries) return std::unexpected(entries.error());
  return wire::to_json(*entries);
}

}  // namespace velmorada::commands::metaobjects
