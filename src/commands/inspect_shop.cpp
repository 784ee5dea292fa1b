/*
 * Asks the shop which access scopes the app installation holds and returns their handles as a
 * sorted JSON array. An answer without the scope list is an error, while an empty list gives an
 * empty array.
 */
#include "commands/inspect_shop.hpp"

#include <algorithm>

#include "graphql/client.hpp"
#include "log/log.hpp"

namespace velmorada::commands::inspect_shop {

Result<Json> get_access_scopes(const args::Args& args, app::App&) {
  constexpr std::string_view kTarget = "velmorada_lib::commands::inspect_shop";
  auto read = args::read_all(args.text("domain"), args.text("token"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token] = std::move(*read);

  auto client = graphql::ShopifyClient::from_raw_domain(domain, token);
  if (!client) return std::unexpected(error::from(client.error()));
  auto data = client->query(inspect_shop::kAccessScopesQuery, Json(nullptr));
  if (!data) return std::unexpected(error::from(data.error()));

  // Stays null if the installation or its scope member is missing, so the one check below covers
  // these cases. It points into `data`, which must stay alive while the scopes are read.
  const Json* scopes = nullptr;
  if (data->is_object()) {
    auto inst = data->find("currentAppInstallation");
    if (inst != data->end() && inst->is_object()) {
      auto it = inst->find("accessScopes");
      if (it != inst->end()) scopes = &*it;
    }
  }
  if (!scopes || !scopes->is_array()) {
    log::error(kTarget, "missing currentAppInstallation.accessScopes in response");
    return fail("Unexpected response from currentAppInstallation");
  }

  std::vector<std::string> handles;
  for (const auto& scope : *scopes) {
    // An entry without a text handle is skipped and does not fail the call.
    if (!scope.is_object()) continue;
    auto h = scope.find("handle");
    if (h != scope.end() && h->is_string()) handles.push_back(h->get<std::string>());
  }
  // Makes the result independent of the answer's order: "write_products", "read_products" comes
  // back with "read_products" first.
  std::stable_sort(handles.begin(), handles.end());  // std::string compares byte by byte
  log::debug(kTarget, "fetched access scopes", {{"count", std::to_string(handles.size())}});
  return Json(handles);
}

}  // namespace velmorada::commands::inspect_shop
