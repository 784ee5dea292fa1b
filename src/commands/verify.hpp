#pragma once
// verify_store: checks that a store address and an access token work together and answers the
// store's profile. The one store-bound command that accepts a custom (vanity) domain: the custom
// host is first mapped to the platform store host, and only that host ever receives the token.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "graphql/client.hpp"

namespace velmorada::commands::verify {

inline constexpr std::string_view kVerifyQuery =
    "query { shop { name myshopifyDomain plan { publicDisplayName } currencyCode description primaryDomain { host } } "
    "productsCount(limit: null) { count } productVariantsCount(limit: null) { count } }";

struct ShopifyPlan {
  std::string public_display_name;
};
struct PrimaryDomain {
  std::string host;
};
struct ShopifyShop {
  std::string name;
  std::string myshopify_domain;
  ShopifyPlan plan;
  std::string currency_code;
  std::optional<std::string> description;
  std::optional<PrimaryDomain> primary_domain;
};
struct VerifyData {
  ShopifyShop shop;
  std::optional<graphql::Count> products_count;
  std::optional<graphql::Count> product_variants_count;
};
const wire::RecordSpec<VerifyData>& verify_data_spec();

// The user's text for a failed check of `queried_host`.
std::string verify_user_message(ShopifyError error, std::string_view queried_host);

// 1234567 -> "1,234,567".
std::string with_thousands_separators(std::uint64_t n);

}  // namespace velmorada::commands::verify

namespace velmorada::commands::verify {
// {domain, token} -> StoreDetails.
Result<Json> verify_store(const args::Args& args, app::App& app);
}  // namespace velmorada::commands::verify
