#pragma once
// connect_shopify: connects a store through the system browser and the connection bridge, which
// completes the app installation and sends the browser back to a one-shot listener on 127.0.0.1
// with the shop, the access token and the granted scopes. Nothing is stored here.
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "app.hpp"
#include "commands/args.hpp"
#include "connect/loopback.hpp"
#include "error.hpp"
#include "wire/record.hpp"

namespace velmorada::commands::connect {

// What the bridge's redirect carried.
struct Redirect {
  std::string shop;
  std::string access_token;
  std::string scope;  // "" when the redirect names none
};

// The answer of connect_shopify.
constexpr auto record_table(wire::Tag<Redirect>) {
  using R = Redirect;
  return wire::table<R>("ShopifyCreds", wire::field("shop", &R::shop), wire::field("accessToken", &R::access_token),
                        wire::field("scope", &R::scope));
}

// What the redirect must satisfy. Any local program can reach the listener, so only a request for
// `path` (which holds this attempt's unguessable value) is taken; every other request is refused
// and the wait goes on.
struct Expected {
  std::string path;
  // A failure text when the redirect is not acceptable (the browser then shows it instead of
  // "Connected.").
  std::function<std::optional<std::string>(const Redirect&)> check;
};

struct AcceptFailure {
  std::optional<AppError> error;  // none when the deadline passed
};

// Serves connections on `listener` until one request for `expected.path` has been answered or the
// deadline passes. Closes every connection and the listener before it returns.
std::expected<Redirect, AcceptFailure> accept_one(velmorada::connect::Fd listener, const Expected& expected,
                                                  velmorada::connect::Deadline deadline);

// The exact page the browser shows once the store is connected.
extern const std::string_view kConnectedPage;

}  // namespace velmorada::commands::connect

namespace velmorada::commands::connect {
// {shop} -> ShopifyCreds {shop, accessToken, scope}.
Result<Json> connect_shopify(const Args& args, App& app);
}  // namespace velmorada::commands::connect
