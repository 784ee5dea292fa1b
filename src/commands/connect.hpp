#pragma once
// connect_shopify: connects a store through the system browser and the connection bridge, which
// completes the app installation and sends the browser back to a one-shot listener on 127.0.0.1
// with the shop, the access token and the granted scopes. Nothing is stored here.
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "args/args.hpp"
#include "connect/loopback.hpp"
#include "error/error.hpp"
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
  // Readable when the user ended the attempt (a CancelSignal); -1 when nothing can end it early.
  int cancel_fd = -1;
};

// Why no redirect was taken. It becomes the command's AppError through error::from.
struct AcceptFailure {
  enum class Kind { Cancelled, TimedOut, Failed };
  Kind kind = Kind::Failed;
  std::optional<AppError> cause = std::nullopt;  // what failed (Failed only)
};

// Serves connections on `listener` until one request for `expected.path` has been answered, the
// deadline passes or the attempt is cancelled. Closes every connection and the listener before it returns.
std::expected<Redirect, AcceptFailure> accept_one(velmorada::connect::Fd listener, const Expected& expected,
                                                  velmorada::connect::Deadline deadline);

// The exact page the browser shows once the store is connected.
extern const std::string_view kConnectedPage;

}  // namespace velmorada::commands::connect

namespace velmorada::commands::connect {
// {shop} -> ShopifyCreds {shop, accessToken, scope}.
Result<Json> connect_shopify(const args::Args& args, app::App& app);
// {} -> null: ends every connect_shopify that waits for the browser; each fails with
// kCancelledText and its listener is closed.
Result<Json> cancel_connect(const args::Args& args, app::App& app);

inline constexpr std::string_view kCancelledText = "Install cancelled.";
inline constexpr std::string_view kTimedOutText = "Install cancelled (no response from browser).";
}  // namespace velmorada::commands::connect

namespace velmorada::error {
// kCancelledText, kTimedOutText, or what failed.
AppError from(const commands::connect::AcceptFailure& f);
}  // namespace velmorada::error
