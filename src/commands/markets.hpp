#pragma once
// The store's markets as {id, name}: the market choice of a translations export, and the names the
// translation import plan turns into market ids (it calls list_markets directly).
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "graphql/client.hpp"
#include "records/records.hpp"

namespace velmorada::commands::markets {

using records::MarketSummary;

inline constexpr std::string_view kMarketsQuery = "query { markets(first: 250) { edges { node { id name } } } }";

// The markets of `data` in answer order; elements without a text id and name are skipped. Markets
// that share a name are all kept, so a caller can tell an ambiguous name from a unique one.
std::vector<MarketSummary> parse_markets(const Json& data);

// Sends the one markets request for `client`'s store, inside a span of its own. A failure is an
// ordinary result (the translation import plan goes on without markets when it gets one).
Result<std::vector<MarketSummary>> list_markets(const graphql::ShopifyClient& client);

// Command `list_markets` {domain, token}.
Result<Json> list_markets(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::markets
