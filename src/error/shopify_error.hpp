#pragma once
// The failure of one Admin GraphQL request, with a fixed user text per kind.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmorada::error {

// The most code points of outside text (the store's error messages, a reader's message about its
// answer) that a failure's text shows; the rest is cut with "…".
inline constexpr std::size_t kShownTextLimit = 1000;

struct ShopifyError {
  // `while_connecting`: it failed before the connection stood, as the HTTP client decided it
  // (name lookup, TCP, TLS handshake, time limit reached before connecting).
  struct Network {
    std::string error;
    bool while_connecting = false;
  };
  struct HttpStatus {
    std::uint16_t status;
    std::optional<std::string> body;
  };
  struct Parse {
    std::string error;
    std::string body;
  };
  struct GraphQLErrors {
    std::vector<std::string> messages;
  };
  struct NoData {};
  struct Message {
    std::string text;
  };

  std::variant<Network, HttpStatus, Parse, GraphQLErrors, NoData, Message> kind;

  static ShopifyError network(std::string e, bool while_connecting = false) {
    return {Network{std::move(e), while_connecting}};
  }
  static ShopifyError http_status(std::uint16_t s, std::optional<std::string> body) {
    return {HttpStatus{s, std::move(body)}};
  }
  static ShopifyError parse(std::string e, std::string body) { return {Parse{std::move(e), std::move(body)}}; }
  static ShopifyError graphql(std::vector<std::string> m) { return {GraphQLErrors{std::move(m)}}; }
  static ShopifyError no_data() { return {NoData{}}; }
  static ShopifyError message(std::string t) { return {Message{std::move(t)}}; }

  // The text the user sees. Never includes a response body, a URL or a token.
  std::string display() const;
};

// The texts of a store that refused the token: HTTP 401 and HTTP 403. The interface recognises a
// rejected token by these exact texts (written into its generated records), never by digits.
inline constexpr std::string_view kRejectedTokenText = "Invalid Admin API access token. Please check your token.";
inline constexpr std::string_view kMissingScopesText =
    "Forbidden (HTTP 403) \u2014 Admin API access token is missing scopes or was revoked. Reconnect the store with a "
    "token that has read_products, write_products, read_metaobjects and read_metaobject_definitions.";

// A network failure's text: the HTTP client's own text, then what the user can do about it.
std::string with_network_advice(std::string client_text);

// "500 Internal Server Error", or "599 <unknown status code>" when the code has no standard phrase.
std::string status_with_reason(std::uint16_t status);

}  // namespace velmorada::error

// Every layer names these without the folder's prefix.
namespace velmorada {
using error::kMissingScopesText;
using error::kRejectedTokenText;
using error::kShownTextLimit;
using error::ShopifyError;
using error::status_with_reason;
using error::with_network_advice;
}  // namespace velmorada
