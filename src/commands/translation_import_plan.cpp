/*
 * Gathers the live data a translation import needs and hands it, with the edited rows, to the
 * planning core. A first pass over the resource pages builds a map from short id to digests and
 * current translations; the shop's markets are then read, and each market named in the rows gets a
 * further pass that adds its own translations to that map. each_page drives these passes and
 * passes each page to a callback. The finished map, rows and markets go to
 * build_translation_import_plan_core, whose plan is returned as JSON.
 */
#include "commands/translation_import_plan.hpp"

#include "commands/markets.hpp"
#include "commands/translations.hpp"
#include "graphql/client.hpp"
#include "log/log.hpp"

namespace velmorada::commands::translation_import_plan {

// The subsystem this command family answers for.
using namespace velmorada::translations;
namespace {

// The markets, or none when they cannot be read: rows naming a market then carry a warning.
std::vector<markets::MarketSummary> markets_or_none(std::string_view domain, const std::string& token) {
  auto client = graphql::ShopifyClient::from_raw_domain(domain, token);
  if (!client) return {};
  auto list = markets::list_markets(*client);
  return list ? std::move(*list) : std::vector<markets::MarketSummary>{};
}

// Every page of the type's resources, each handed to `take`; the first failing page ends it.
template <class Take>
Result<void> each_page(std::string_view domain, const std::string& token, std::string_view resource_type,
                       std::string_view target_locale, const std::optional<std::string>& market_id, Take take) {
  std::optional<std::string> cursor;
  graphql::PageCursors followed;
  for (;;) {
    // Inside velmorada::commands the name translations finds the command namespace first, not
    // velmorada::translations, whose names come in through the using directive. The token is
    // copied for each page because the next one needs it again.
    auto page = translations::fetch_translatable_resources(domain, token, resource_type, target_locale, kDigestPageSize,
                                                           cursor, market_id);
    if (!page) return std::unexpected(page.error());
    // The page is handed over before the end tests, so the last one counts too. With end cursors
    // A, B, A the third page is still taken, then the call fails instead of looping forever.
    take(*page);
    if (!page->has_next_page || !page->end_cursor) return {};
    if (!followed.first_time(*page->end_cursor)) return fail(std::string(graphql::kRepeatedCursorText));
    cursor = page->end_cursor;
  }
}

// The first translation of each key whose market is `market_id` (none: for all markets).
ByKey current_translations(const records::TranslatableResource& resource, const std::optional<std::string>& market_id) {
  ByKey out;
  for (const auto& t : resource.translations) {
    std::optional<std::string> market = t.market ? std::optional<std::string>(t.market->id) : std::nullopt;
    // None equals none here, so asking for all markets matches only translations without a market.
    // Given title X for all markets and title Y for market 1, none yields X and market 1 yields Y.
    if (market == market_id) out.try_emplace(t.key, t.value);
  }
  return out;
}

// The translations of one market into the locale, added to the resources of `map`.
Result<void> add_market_translations(std::string_view domain, const std::string& token, std::string_view resource_type,
                                     std::string_view target_locale, const std::string& market_id, DigestMap& map) {
  return each_page(domain, token, resource_type, target_locale, market_id,
                   [&](const records::TranslatableResourcesPage& page) {
                     // Only resources the first pass put in the map are filled; one that first
                     // appears in this pass has no digests there and is passed over. The market's
                     // slot is set even when it has no translations, as an empty map.
                     for (const auto& resource : page.nodes)
                       if (auto it = map.find(short_id_of(resource.resource_id)); it != map.end())
                         it->second.current[market_id] = current_translations(resource, market_id);
                   });
}

}  // namespace

Result<DigestMap> fetch_digest_map(std::string_view domain, const std::string& token, std::string_view resource_type,
                                   std::string_view target_locale) {
  DigestMap map;
  auto read = each_page(domain, token, resource_type, target_locale, std::nullopt,
                        [&](const records::TranslatableResourcesPage& page) {
                          for (const auto& resource : page.nodes) {
                            ResourceDigests entry{resource.resource_id, {}};
                            for (const auto& content : resource.translatable_content)
                              if (content.digest) entry.digests[content.key] = *content.digest;
                            // The empty string is the key for all markets in current;
                            // add_market_translations files named markets under their own ids
                            // beside it.
                            entry.current[""] = current_translations(resource, std::nullopt);
                            // Should two resources yield the same short id, the later one replaces
                            // the earlier entry whole, digests included.
                            map[short_id_of(resource.resource_id)] = std::move(entry);
                          }
                        });
  if (!read) return std::unexpected(read.error());
  return map;
}

Result<Json> build_translation_import_plan(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("domain"), args.text("token"), args.text("resourceType"),
                             args.text("targetLocale"), args.text_list("headers"), args.text_rows("rows"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token, resource_type, target_locale, headers, rows] = std::move(*read);

  log::SpanFields span("build_translation_import_plan", {{"row_count", std::to_string(rows.size())}});

  // This pass must come first, since add_market_translations only extends resources already in the
  // map. Its failure ends the command, while unreadable markets do not.
  auto digests = fetch_digest_map(domain, token, resource_type, target_locale);
  if (!digests) return std::unexpected(digests.error());
  log::info(kTarget, "fetched live digests; building translation import plan",
            {{"resources", std::to_string(digests->size())}});

  auto shop_markets = markets_or_none(domain, token);
  // A row for one market is compared with that market's own translations, which are read only
  // when asked for by market.
  for (const auto& market_id : named_market_ids(headers, rows, shop_markets)) {
    // Each named market costs one more pass over the pages of the type, so two named markets make
    // three passes in all.
    auto added = add_market_translations(domain, token, resource_type, target_locale, market_id, *digests);
    if (!added) return std::unexpected(added.error());
  }
  auto plan = build_translation_import_plan_core(headers, rows, target_locale, *digests, shop_markets);
  log::info(kTarget, "translation import plan built",
            {{"line_count", std::to_string(plan.line_count)},
             {"resource_count", std::to_string(plan.resource_count)},
             {"skipped_empty", std::to_string(plan.skipped_empty)},
             {"skipped_other_locale", std::to_string(plan.skipped_other_locale)},
             {"unchanged", std::to_string(plan.skipped_unchanged)},
             {"unmatched", std::to_string(plan.unmatched_resources.size())},
             {"missing_digests", std::to_string(plan.missing_digest_keys.size())}});
  return wire::to_json(std::move(plan));
}

}  // namespace velmorada::commands::translation_import_plan
