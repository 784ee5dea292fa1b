/*
 * Asks a store for its markets with a single request and turns the answer into id and name
 * records. The request and its reading sit in one helper that both list_markets overloads use: one
 * takes a client the caller already holds, the other builds the client from the command's
 * arguments and writes the records as JSON. Request failures travel back as error results, while
 * an answer of an unexpected shape only makes the list shorter.
 */
#include "commands/markets.hpp"

#include "graphql/answer.hpp"
#include "log/log.hpp"

namespace velmorada::commands::markets {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::markets";

// The request and its reading, without a span: the command runs inside the dispatcher's span of
// the same name already.
Result<std::vector<MarketSummary>> fetch_markets(const graphql::ShopifyClient& client) {
  auto data = client.query(kMarketsQuery, Json::object());
  if (!data) return std::unexpected(error::from(data.error()));
  auto markets = parse_markets(*data);
  log::info(kTarget, "fetched markets", {{"count", std::to_string(markets.size())}});
  return markets;
}

}  // namespace

std::vector<MarketSummary> parse_markets(const Json& data) {
  std::vector<MarketSummary> out;
  const Json* markets = graphql::member(data, "markets");
  const Json* edges = markets ? graphql::array_member(*markets, "edges") : nullptr;
  // An answer without markets or without an edges array gives an empty list, which a caller cannot
  // tell from a store that has none.
  if (!edges) return out;
  for (const auto& edge : *edges) {
    const Json* node = graphql::member(edge, "node");
    const std::string* id = node ? graphql::text_member(*node, "id") : nullptr;
    const std::string* name = node ? graphql::text_member(*node, "name") : nullptr;
    if (id && name) out.push_back({*id, *name});
  }
  return out;
}

Result<std::vector<MarketSummary>> list_markets(const graphql::ShopifyClient& client) {
  // The span records the token's length, so the token itself stays out of the log.
  log::SpanFields span("list_markets", {{"domain", log::quoted(client.host)},
                                        {"token_len", std::to_string(client.access_token.size())}});
  return fetch_markets(client);
}

Result<Json> list_markets(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("domain"), args.text("token"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token] = std::move(*read);
  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));
  auto markets = fetch_markets(*client);
  if (!markets) return std::unexpected(markets.error());
  return wire::to_json(*markets);
}

}  // namespace velmorada::commands::markets
