/*
 * Checks a store address and token by running one Admin GraphQL query, and turns the reply into
 * the store's profile. verify_store refuses an unusable token first, then settles on a store host,
 * sends the query there and has the nested record specs read the reply. The fields those specs
 * require decide whether a reply counts as a success. A failed query goes through
 * verify_user_message, which words it for the user.
 */
#include "commands/verify.hpp"

#include <fmt/format.h>

#include "log/log.hpp"
#include "records/records.hpp"
#include "store_address/store_address.hpp"

namespace velmorada::commands::verify {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::verify";

// A function-local static, built on first use and kept. The other specs do the same, so an outer
// spec can call an inner one without depending on the order of static initialisation.
const wire::RecordSpec<ShopifyPlan>& plan_spec() {
  static const auto s = wire::RecordSpec<ShopifyPlan>("ShopifyPlan")
                            .required("publicDisplayName", &ShopifyPlan::public_display_name, wire::read_string);
  return s;
}

const wire::RecordSpec<PrimaryDomain>& primary_domain_spec() {
  static const auto s =
      wire::RecordSpec<PrimaryDomain>("PrimaryDomain").required("host", &PrimaryDomain::host, wire::read_string);
  return s;
}

// A shop without a description or primary domain is still readable; one without a name, domain,
// plan or currency is not.
const wire::RecordSpec<ShopifyShop>& shop_spec() {
  static const auto s = wire::RecordSpec<ShopifyShop>("ShopifyShop")
                            .required("name", &ShopifyShop::name, wire::read_string)
                            .required("myshopifyDomain", &ShopifyShop::myshopify_domain, wire::read_string)
                            .required("plan", &ShopifyShop::plan, plan_spec().reader())
                            .required("currencyCode", &ShopifyShop::currency_code, wire::read_string)
                            .optional("description", &ShopifyShop::description, wire::read_string)
                            .optional("primaryDomain", &ShopifyShop::primary_domain, primary_domain_spec().reader());
  return s;
}

// A description that names a failed lookup or a refused connection reads as an unreachable store too.
bool names_host_lookup_or_refusal(std::string_view description) {
  // A substring search that respects case: "dns error" matches, "DNS error" does not.
  for (std::string_view word : {"dns", "Could not resolve", "resolve host", "connection refused"})
    if (description.find(word) != std::string_view::npos) return true;
  return false;
}

}  // namespace

// Only the shop is required: a reply lacking either count still verifies, and verify_store shows
// that count as "0".
const wire::RecordSpec<VerifyData>& verify_data_spec() {
  static const auto s =
      wire::RecordSpec<VerifyData>("VerifyData")
          .required("shop", &VerifyData::shop, shop_spec().reader())
          .optional("productsCount", &VerifyData::products_count, graphql::count_spec().reader())
          .optional("productVariantsCount", &VerifyData::product_variants_count, graphql::count_spec().reader());
  return s;
}

std::string verify_user_message(ShopifyError error, std::string_view queried_host) {
  if (auto* net = std::get_if<ShopifyError::Network>(&error.kind)) {
    // The connecting flag is enough by itself; the text is searched only when the flag is unset.
    if (net->while_connecting || names_host_lookup_or_refusal(net->error))
      return fmt::format("Invalid store domain (hostname not found): '{}'. Please check the domain name.",
                         queried_host);
    return with_network_advice(fmt::format("Network error connecting to shop: {}", net->error));
  }
  // Only a 404 points at the address; other statuses and the remaining kinds of error keep their
  // own text.
  if (auto* st = std::get_if<ShopifyError::HttpStatus>(&error.kind); st && st->status == 404)
    return fmt::format(
        "Admin API not found at '{}'. This usually means the domain is not a Shopify store. Try the {} subdomain "
        "instead.",
        queried_host, velmorada::store_address::STORE_DOMAIN_SUFFIX);
  return error.display();
}

std::string with_thousands_separators(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in when the number of digits still to come is a multiple of three. For 1234567
    // that is at i = 1 (6 left) and i = 4 (3 left); the i > 0 test stops 123 from becoming ",123".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace velmorada::commands::verify

namespace velmorada::commands::verify {

Result<Json> verify_store(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("domain"), args.text("token"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token] = std::move(*read);

  // Before the address is looked at: a custom host's probes would go out first.
  if (auto refused = graphql::token_refusal(token)) return fail(refused->display());
  auto normalized = velmorada::store_address::normalize_domain(domain);
  std::string host;
  // Each case either returns or fills host with a name that passed is_store_host; the request
  // below relies on that, since it carries the token.
  switch (normalized.kind) {
    case velmorada::store_address::NormalizedDomain::Kind::Empty:
      log::warn(kTarget, "empty domain input");
      return fail("Store domain cannot be empty.");
    case velmorada::store_address::NormalizedDomain::Kind::CustomHost: {
      const std::string& custom = normalized.host;
      // Tested first, so text that is not a host name never reaches the resolving step.
      if (!velmorada::store_address::is_host_name(custom))
        return fail(velmorada::store_address::not_a_store_message(custom));
      log::info(kTarget,
                fmt::format("custom domain detected, resolving to {}", velmorada::store_address::STORE_DOMAIN_SUFFIX),
                {{"custom", log::quoted(custom)}});
      // The custom host is only asked where the store lives; the token goes to the store host alone.
      auto resolved = velmorada::store_address::resolve_store_domain(custom);
      // The resolved name was learned by asking the custom host, so it has to pass the store-host
      // test too; without it, that host's answer alone would decide where the token goes.
      if (!resolved || !velmorada::store_address::is_store_host(*resolved)) {
        log::error(kTarget, "could not resolve custom domain", {{"custom", log::quoted(custom)}});
        return fail(velmorada::store_address::not_a_store_message(custom));
      }
      log::info(kTarget, "resolved custom domain",
                {{"custom", log::quoted(custom)}, {"resolved", log::quoted(*resolved)}});
      host = std::move(*resolved);
      break;
    }
    case velmorada::store_address::NormalizedDomain::Kind::StoreHost:
      if (!velmorada::store_address::is_store_host(normalized.host))
        return fail(velmorada::store_address::not_a_store_message(normalized.host));
      host = normalized.host;
      break;
  }

  log::info(kTarget, "POST verify_store query", {{"shop_domain", log::quoted(host)}});
  // The token is not moved here because the returned details need it as well.
  graphql::ShopifyClient client{host, token};
  auto data = graphql::post_admin_graphql<verify::VerifyData>(client, verify::kVerifyQuery, Json(nullptr),
                                                              verify::verify_data_spec().reader());
  // For a custom domain the message names the resolved store host, not the address the user typed.
  if (!data) return fail(verify::verify_user_message(std::move(data.error()), host));

  const verify::ShopifyShop& shop = data->shop;
  std::uint64_t products = data->products_count ? data->products_count->count : 0;
  std::uint64_t variants = data->product_variants_count ? data->product_variants_count->count : 0;
  std::optional<std::string> primary;
  // An empty host counts as no primary domain, so the details never hold an empty string there.
  if (shop.primary_domain && !shop.primary_domain->host.empty()) primary = shop.primary_domain->host;
  log::info(kTarget, "verify_store success",
            {{"shop", log::quoted(shop.name)},
             {"domain", log::quoted(shop.myshopify_domain)},
             {"primary", log::quoted(primary.value_or("(none)"))},
             {"plan", log::quoted(shop.plan.public_display_name)},
             {"currency", log::quoted(shop.currency_code)},
             {"products", std::to_string(products)},
             {"variants", std::to_string(variants)}});

  records::StoreDetails details;
  // Both id and domain come from the reply's myshopifyDomain, not from the typed address or the
  // queried host.
  details.id = shop.myshopify_domain;
  details.name = shop.name;
  details.domain = shop.myshopify_domain;
  details.primary_domain = std::move(primary);
  details.plan = shop.plan.public_display_name;
  details.products = verify::with_thousands_separators(products);
  details.variants = verify::with_thousands_separators(variants);
  details.currency = shop.currency_code;
  details.token = token;
  details.description = shop.description;
  return wire::to_json(details);
}

}  // namespace velmorada::commands::verify
