#pragma once
// The Admin GraphQL client: every request to a store's Admin API goes through post_admin_graphql.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "error/shopify_error.hpp"
#include "http/http.hpp"
#include "wire/json_read.hpp"

namespace velmorada::graphql {

inline constexpr std::string_view kApiVersion = "2026-04";
inline constexpr std::string_view kUserAgent = "velmorada";

// A token that would break the request's header apart is never sent, nor kept (save_token).
inline constexpr std::string_view kTokenControlCharacterText =
    "The access token holds a control character (such as a line break); nothing was sent to the store.";
// The failure when `token` holds a control character; none when it may be sent.
std::optional<ShopifyError> token_refusal(std::string_view token);

inline constexpr std::string_view kAnswerTooLargeText =
    "The store's answer is larger than 64 MiB, far more than any answer it gives; it was not read.";

// The client of one store for one command invocation.
struct ShopifyClient {
  std::string host;
  std::string access_token;
  // Set for a run of read-only queries from one thread: they share one kept connection.
  std::shared_ptr<http::Session> session{};

  // Accepts the store address as the user gave it; only an empty address is refused.
  static std::expected<ShopifyClient, ShopifyError> from_raw_domain(std::string_view raw_domain, std::string token);

  // The answer's `data`, untyped.
  std::expected<Json, ShopifyError> query(std::string_view query_text, const Json& variables) const;

  std::string endpoint() const;
};

// Reads the answer's `data` member into the caller's type; a failure is a reader message.
template <class T>
using DataReader = std::function<wire::R<T>(const Json&)>;

namespace detail {
// Given the answer's `data` member, which it may move from: the parsed answer is the request's own.
using DataTaker = std::function<std::optional<wire::Error>(Json&)>;
// Sends the request and reads the envelope; `read_data` is given the `data` member when present.
std::expected<bool, ShopifyError> post(const ShopifyClient& client, std::string_view query_text, const Json& variables,
                                       const DataTaker& read_data);
}  // namespace detail

// One POST of one query or mutation; the data read by `reader`, or the failure with its fixed text.
template <class T>
std::expected<T, ShopifyError> post_admin_graphql(const ShopifyClient& client, std::string_view query_text,
                                                  const Json& variables, const DataReader<T>& reader) {
  std::optional<T> out;
  auto r = detail::post(client, query_text, variables, [&](const Json& data) -> std::optional<wire::Error> {
    auto v = reader(data);
    if (!v) return v.error();
    out = std::move(*v);
    return std::nullopt;
  });
  if (!r) return std::unexpected(r.error());
  return std::move(*out);
}

// The cursors one paging loop has followed. A server that hands back a cursor it gave before
// would keep the loop asking for ever; the loop stops with kRepeatedCursorText instead.
class PageCursors {
 public:
  // False when `cursor` was followed before in this loop.
  bool first_time(const std::string& cursor) { return seen_.insert(cursor).second; }

 private:
  std::unordered_set<std::string> seen_;
};
inline constexpr std::string_view kRepeatedCursorText =
    "The store answered a page cursor it had already given; paging stopped.";

// The platform's count object {count}.
struct Count {
  std::uint64_t count = 0;
};
const wire::RecordSpec<Count>& count_spec();

// Builds the request body: {"query": …} plus "variables" unless they are null.
std::string request_body(std::string_view query_text, const Json& variables);

}  // namespace velmorada::graphql
