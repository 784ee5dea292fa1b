#include "graphql/client.hpp"

#include <fmt/format.h>

#include "http/http.hpp"
#include "log/log.hpp"
#include "log/redact.hpp"
#include "store_address/store_address.hpp"
#include "wire/casing.hpp"
#include "wire/json_write.hpp"

namespace velmorada::graphql {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::graphql";
static_assert(http::kMaxBodyBytes == std::size_t{64} << 20, "kAnswerTooLargeText names the bound");

struct GraphQLError {
  std::string message;
};

const wire::RecordSpec<GraphQLError>& error_spec() {
  static const auto spec =
      wire::RecordSpec<GraphQLError>("GraphQLError").required("message", &GraphQLError::message, wire::read_string);
  return spec;
}

// Reads {data?, errors?} (or [data, errors]) with the caller's data reader, in one pass.
struct Envelope {
  bool has_data = false;
  std::vector<std::string> errors;
};

std::optional<wire::Error> read_envelope(Json& body, Envelope& env, const detail::DataTaker& read_data) {
  auto read_errors = [&](const Json& v) -> std::optional<wire::Error> {
    if (v.is_null()) return std::nullopt;
    auto list = wire::read_list(v, error_spec().reader());
    if (!list) return list.error();
    for (auto& e : *list) env.errors.push_back(std::move(e.message));
    return std::nullopt;
  };
  auto take_data = [&](Json& v) -> std::optional<wire::Error> {
    if (v.is_null()) return std::nullopt;
    env.has_data = true;
    return read_data(v);
  };
  if (body.is_object()) {
    bool seen_data = false, seen_errors = false;
    for (auto it = body.begin(); it != body.end(); ++it) {
      if (it.key() == "data") {
        if (seen_data) return wire::Error{"duplicate field `data`"};
        seen_data = true;
        if (auto e = take_data(it.value())) return e;
      } else if (it.key() == "errors") {
        if (seen_errors) return wire::Error{"duplicate field `errors`"};
        seen_errors = true;
        if (auto e = read_errors(it.value())) return e;
      }
    }
    return std::nullopt;
  }
  if (body.is_array()) {
    // The array form holds both members, like every record's array form.
    if (body.size() < 2)
      return wire::Error{"invalid length " + std::to_string(body.size()) +
                         ", expected struct GraphQLResponse with 2 elements"};
    if (body.size() > 2)
      return wire::Error{"invalid length " + std::to_string(body.size()) + ", expected fewer elements in array"};
    if (auto e = take_data(body[0])) return e;
    return read_errors(body[1]);
  }
  return wire::Error{wire::invalid_type(body, "struct GraphQLResponse")};
}

// The store's failure as the user reads it: an answer that stopped coming or grew past the bound
// is named as such, whatever the client's own words for it.
ShopifyError network_error(const http::Error& e) {
  if (e.too_large) return ShopifyError::message(std::string(kAnswerTooLargeText));
  if (e.timed_out)
    return ShopifyError::network(fmt::format("the store stopped answering ({})", e.text), e.while_connecting);
  return ShopifyError::network(e.text, e.while_connecting);
}

}  // namespace

std::optional<ShopifyError> token_refusal(std::string_view token) {
  if (!http::has_control_character(token)) return std::nullopt;
  return ShopifyError::message(std::string(kTokenControlCharacterText));
}

std::expected<ShopifyClient, ShopifyError> ShopifyClient::from_raw_domain(std::string_view raw_domain,
                                                                          std::string token) {
  auto d = store_address::normalize_domain(raw_domain);
  using Kind = store_address::NormalizedDomain::Kind;
  if (d.kind == Kind::Empty) return std::unexpected(ShopifyError::message("Store domain cannot be empty."));
  if (auto refused = token_refusal(token)) return std::unexpected(std::move(*refused));
  if (d.kind == Kind::StoreHost && store_address::is_store_host(d.host)) return ShopifyClient{d.host, std::move(token)};
  // A custom host never receives the token: its store host is found by token-free probes first.
  if (d.kind == Kind::CustomHost && store_address::is_host_name(d.host))
    if (auto resolved = store_address::resolve_store_domain(d.host);
        resolved && store_address::is_store_host(*resolved))
      return ShopifyClient{wire::to_lower(*resolved), std::move(token)};
  return std::unexpected(ShopifyError::message(store_address::not_a_store_message(d.host)));
}

std::string ShopifyClient::endpoint() const {
  return fmt::format("https://{}/admin/api/{}/graphql.json", host, kApiVersion);
}

std::expected<Json, ShopifyError> ShopifyClient::query(std::string_view query_text, const Json& variables) const {
  // The answer's `data` is taken out of the parsed answer, not copied: a lookup's answer holds
  // a member for each of its ids.
  Json data;
  auto r = detail::post(*this, query_text, variables, [&](Json& v) -> std::optional<wire::Error> {
    data = std::move(v);
    return std::nullopt;
  });
  if (!r) return std::unexpected(r.error());
  return data;
}

std::string request_body(std::string_view query_text, const Json& variables) {
  // Written member by member, as write_json writes the object {query, variables}: building that
  // object first copied the document and every variable once more for each request.
  std::string body = "{\"query\":";
  wire::append_json_string(body, query_text);
  if (!variables.is_null()) {
    body += ",\"variables\":";
    wire::append_json(body, variables);
  }
  body += '}';
  return body;
}

std::expected<bool, ShopifyError> detail::post(const ShopifyClient& client, std::string_view query_text,
                                               const Json& variables, const DataTaker& read_data) {
  // The one gate before a token leaves the process: it goes to a bare store host only, so a text
  // that merely ends like one ("other.test/x.myshopify.com") or hides a user part never gets it.
  if (!store_address::is_store_host(client.host))
    return std::unexpected(ShopifyError::message(store_address::not_a_store_message(client.host)));
  if (auto refused = token_refusal(client.access_token)) return std::unexpected(std::move(*refused));
  http::Request req;
  req.method = "POST";
  req.url = client.endpoint();
  req.headers = {{"X-Shopify-Access-Token", client.access_token},
                 {"User-Agent", std::string(kUserAgent)},
                 {"Content-Type", "application/json"}};
  req.body = request_body(query_text, variables);
  req.follow_redirects = false;  // the token never travels to another address

  auto resp = http::perform(req, client.session.get());
  if (!resp) {
    log::error(kTarget, "network error", {{"error", log::quoted(resp.error().text)}, {"url", log::quoted(req.url)}});
    return std::unexpected(network_error(resp.error()));
  }
  auto status = static_cast<std::uint16_t>(resp->status);
  if (resp->status < 200 || resp->status > 299) {
    std::optional<std::string> body;
    if (!resp->body_error) body = http::decode_body(*resp);
    if (status == 401) log::warn(kTarget, "401 Unauthorized", {{"url", log::quoted(req.url)}});
    else
      log::error(kTarget, "non-success status",
                 {{"status", log::quoted(status_with_reason(status))}, {"url", log::quoted(req.url)}});
    return std::unexpected(ShopifyError::http_status(status, std::move(body)));
  }
  if (resp->body_error) {
    log::error(kTarget, "failed to read body", {{"error", log::quoted(resp->body_error->text)}});
    return std::unexpected(network_error(*resp->body_error));
  }
  std::string body = http::decode_body(*resp);
  // Answers can be large: only redact and quote the body when the event is recorded.
  if (log::enabled(log::Level::Debug, kTarget))
    log::debug(kTarget, "raw GraphQL response", {{"body", log::quoted(log::redact_signed_urls(body))}});

  Envelope env;
  std::optional<wire::Error> err;
  if (auto parsed = wire::parse(body)) err = read_envelope(*parsed, env, read_data);
  else err = parsed.error();
  if (err) {
    log::error(kTarget, "JSON parse error",
               {{"error", log::quoted(err->text)}, {"body", log::quoted(log::redact_signed_urls(body))}});
    return std::unexpected(ShopifyError::parse(std::move(err->text), std::move(body)));
  }
  if (!env.errors.empty()) {
    log::error(kTarget, "GraphQL errors", {{"errors", log::quoted_list(env.errors)}});
    return std::unexpected(ShopifyError::graphql(std::move(env.errors)));
  }
  if (env.has_data) return true;
  log::error(kTarget, "no data in response");
  return std::unexpected(ShopifyError::no_data());
}

const wire::RecordSpec<Count>& count_spec() {
  static const auto spec = wire::RecordSpec<Count>("Count").required("count", &Count::count, wire::read_u64);
  return spec;
}

}  // namespace velmorada::graphql
