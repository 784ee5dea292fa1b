/*
 * Sends single GraphQL requests for shop locales, translatable resources and the registering or
 * removing of translations, and turns the answers into records. Each command reads its arguments,
 * builds a client, runs one query and looks up the expected member of the answer; a missing member
 * is an error, while single unreadable elements inside it are dropped. The mutations also test the
 * reported user errors before reading any translations. The page fetch has two forms: one for
 * callers in C++, and a command that unpacks arguments and calls it.
 */
#include "commands/translations.hpp"

#include <algorithm>

#include "graphql/answer.hpp"
#include "graphql/client.hpp"
#include "log/log.hpp"
#include "translations/answers.hpp"

namespace velmorada::commands::translations {
namespace {

using velmorada::graphql::user_error_text;
using velmorada::translations::optional_field;

// Each element of `list` that `record` reads, in order; a value that is not a list gives none.
template <class T>
std::vector<T> read_elements(const Json* list) {
  std::vector<T> out;
  // An absent member and one of the wrong type both end as an empty list. A command that must tell
  // these from a truly empty answer tests the member first, as list_shop_locales does.
  if (!list || !list->is_array()) return out;
  for (const auto& e : *list)
    if (auto r = wire::read<T>(e)) out.push_back(std::move(*r));
  return out;
}

// The token is taken by value and moved on, so a caller that has moved its own into this call must
// not read it afterwards.
Result<graphql::ShopifyClient> client_for(std::string_view domain, std::string token) {
  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));
  return std::move(*client);
}

}  // namespace

std::vector<records::ShopLocale> read_shop_locales(const Json& list) {
  return read_elements<records::ShopLocale>(&list);
}

// Damaged parts are dropped without failing the page: of three edges where the second has no
// resourceId, two nodes remain. The cursor comes from pageInfo and not from the edges, so a
// skipped node does not stop paging.
records::TranslatableResourcesPage read_resources_page(const Json& connection) {
  records::TranslatableResourcesPage page;
  if (const Json* edges = graphql::array_member(connection, "edges")) {
    for (const auto& edge : *edges) {
      const Json* node = graphql::member(edge, "node");
      const std::string* id = node ? graphql::text_member(*node, "resourceId") : nullptr;
      if (!id) continue;
      page.nodes.push_back({*id,
                            read_elements<records::TranslatableContent>(graphql::member(*node, "translatableContent")),
                            read_elements<records::Translation>(graphql::member(*node, "translations"))});
    }
  }
  if (const Json* info = graphql::member(connection, "pageInfo")) {
    if (const std::string* cursor = graphql::text_member(*info, "endCursor")) page.end_cursor = *cursor;
    const Json* more = graphql::member(*info, "hasNextPage");
    // A missing or non-boolean hasNextPage counts as the last page, which ends a caller's loop
    // instead of continuing it on a guess.
    page.has_next_page = more && more->is_boolean() && more->get<bool>();
  }
  return page;
}

std::vector<records::Translation> read_translations(const Json& payload) {
  return read_elements<records::Translation>(graphql::member(payload, "translations"));
}

std::vector<records::Translation> read_removed_translations(const Json& payload) {
  std::vector<records::Translation> out;
  const Json* list = graphql::array_member(payload, "translations");
  if (!list) return out;
  for (const auto& e : *list) {
    const std::string* key = graphql::text_member(e, "key");
    const std::string* value = graphql::text_member(e, "value");
    const std::string* locale = graphql::text_member(e, "locale");
    // The values are placed by position, so a change to the member order of records::Translation
    // must be followed here.
    if (key && value && locale) out.push_back({*key, *value, *locale, false, std::nullopt, std::nullopt});
  }
  return out;
}

int page_size(std::optional<std::int32_t> first) {
  if (!first) return kDefaultPageSize;
  // For example, -5 becomes 1 and 1000 becomes 250. The type is spelled out so that all three
  // arguments are compared as std::int32_t.
  return std::clamp<std::int32_t>(*first, 1, kMaxPageSize);
}

Result<records::TranslatableResourcesPage> fetch_translatable_resources(std::string_view domain, std::string token,
                                                                        std::string_view resource_type,
                                                                        std::string_view target_locale,
                                                                        std::optional<std::int32_t> first,
                                                                        const std::optional<std::string>& after_cursor,
                                                                        const std::optional<std::string>& market_id) {
  // Built before the token is moved into the client below, because token.size() is read here. The
  // log gets the length and not the token itself.
  log::SpanFields span("fetch_translatable_resources",
                       {{"domain", log::quoted(domain)},
                        {"first", first ? "Some(" + std::to_string(*first) + ")" : std::string("None")},
                        {"after_cursor", optional_field(after_cursor)},
                        {"token_len", std::to_string(token.size())},
                        {"resource_type", log::quoted(resource_type)},
                        {"target_locale", log::quoted(target_locale)}});
  auto client = client_for(domain, std::move(token));
  if (!client) return std::unexpected(client.error());

  Json variables = Json::object();
  variables["type"] = std::string(resource_type);
  variables["first"] = page_size(first);
  variables["after"] = graphql::cursor_value(after_cursor);
  variables["locale"] = std::string(target_locale);
  // The key is sent in both cases, as an explicit null when no market is asked for; the query
  // declares marketId as nullable.
  variables["marketId"] = market_id ? Json(*market_id) : Json(nullptr);
  auto data = client->query(kResourcesQuery, variables);
  if (!data) return std::unexpected(error::from(data.error()));

  // The pointer leads into data, so data must outlive it; the page read from it below holds its
  // own copies.
  const Json* connection = graphql::member(*data, "translatableResources");
  if (!connection) {
    log::error(kTarget, "missing translatableResources in response");
    return fail("Unexpected response from translatableResources");
  }
  auto page = read_resources_page(*connection);
  log::debug(kTarget, "fetched translatable resources page",
             {{"count", std::to_string(page.nodes.size())}, {"has_next_page", page.has_next_page ? "true" : "false"}});
  return page;
}

Result<Json> list_shop_locales(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("domain"), args.text("token"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token] = std::move(*read);
  auto client = client_for(domain, std::move(token));
  if (!client) return std::unexpected(client.error());
  // The query declares no variables, so null is passed in their place.
  auto data = client->query(kShopLocalesQuery, nullptr);
  if (!data) return std::unexpected(error::from(data.error()));
  // An empty list is a valid answer and gives an empty array; an absent member or one that is not
  // a list is an error.
  const Json* list = graphql::array_member(*data, "shopLocales");
  if (!list) {
    log::error(kTarget, "missing shopLocales in response");
    return fail("Unexpected response from shopLocales");
  }
  auto locales = read_shop_locales(*list);
  log::debug(kTarget, "fetched shop locales", {{"count", std::to_string(locales.size())}});
  return wire::to_json(locales);
}

Result<Json> fetch_translatable_resources(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("domain"), args.text("token"), args.text("resourceType"),
                             args.text("targetLocale"), args.opt_i32("first"), args.opt_text("afterCursor"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token, resource_type, target_locale, first, after] = std::move(*read);
  // No market is passed, so the default of none applies and the page carries the translations for
  // all markets.
  auto page = fetch_translatable_resources(domain, std::move(token), resource_type, target_locale, first, after);
  if (!page) return std::unexpected(page.error());
  return wire::to_json(*page);
}

Result<Json> register_translations(const args::Args& args, app::App&) {
  auto read = args::read_all(
      args.text("domain"), args.text("token"), args.text("resourceId"),
      args.get("translations", [](const Json& v) { return wire::read_list(v, wire::reader<TranslationInput>()); }));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token, resource_id, inputs] = std::move(*read);
  log::SpanFields span("register_translations",
                       {{"resource_id", log::quoted(resource_id)}, {"count", std::to_string(inputs.size())}});
  auto client = client_for(domain, std::move(token));
  if (!client) return std::unexpected(client.error());

  // The inputs were read into records and are written out again from them, so a key that
  // TranslationInput has no member for does not reach the mutation. An empty list is still sent.
  Json list = Json::array();
  for (const auto& t : inputs) list.push_back(wire::to_json(t));
  Json variables = Json::object();
  variables["resourceId"] = resource_id;
  variables["translations"] = std::move(list);
  auto data = client->query(kRegisterMutation, variables);
  if (!data) return std::unexpected(error::from(data.error()));

  const Json* payload = graphql::member(*data, "translationsRegister");
  if (!payload) {
    log::error(kTarget, "missing translationsRegister in response");
    return fail("Unexpected response from translationsRegister");
  }
  // A GraphQL mutation can be answered without a request error and still be refused, so the user
  // errors are tested before the translations are read. One reported error fails the whole call,
  // even if the payload also lists translations.
  if (auto rejected = user_error_text(*payload)) return fail("Register rejected: " + *rejected);
  return wire::to_json(read_translations(*payload));
}

Result<Json> remove_translations(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("domain"), args.text("token"), args.text("resourceId"),
                             args.text_list("translationKeys"), args.text_list("locales"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token, resource_id, keys, locales] = std::move(*read);
  log::SpanFields span("remove_translations", {{"translation_keys", log::quoted_list(keys)},
                                               {"locales", log::quoted_list(locales)},
                                               {"resource_id", log::quoted(resource_id)},
                                               {"key_count", std::to_string(keys.size())},
                                               {"locale_count", std::to_string(locales.size())}});
  auto client = client_for(domain, std::move(token));
  if (!client) return std::unexpected(client.error());

  Json variables = Json::object();
  variables["resourceId"] = resource_id;
  // Both lists are sent as they came, in order and with any repeats; empty ones are not held back.
  variables["translationKeys"] = keys;
  variables["locales"] = locales;
  auto data = client->query(kRemoveMutation, variables);
  if (!data) return std::unexpected(error::from(data.error()));

  const Json* payload = graphql::member(*data, "translationsRemove");
  if (!payload) {
    log::error(kTarget, "missing translationsRemove in response");
    return fail("Unexpected response from translationsRemove");
  }
  if (auto rejected = user_error_text(*payload)) return fail("Remove rejected: " + *rejected);
  // Removed entries need their own reader because kRemoveMutation selects neither outdated nor
  // updatedAt, which the register answer carries for read_translations.
  return wire::to_json(read_removed_translations(*payload));
}

}  // namespace velmorada::commands::translations
