#pragma once
// The commands that ask the store about a list of texts ({domain, token, <list>}): arguments read
// in that order, a span naming the list and its length, one client for the store, and what the
// resolver finds as the answer.
#include <string>
#include <string_view>
#include <vector>

#include "args/args.hpp"
#include "error/error.hpp"
#include "graphql/client.hpp"
#include "log/log.hpp"
#include "wire/record.hpp"

namespace velmorada::lookups {

// `resolve(client, list)` answers a Result of records.
template <class Resolve>
Result<Json> list_lookup(const args::Args& args, std::string_view span_name, std::string_view list_arg,
                         std::string list_field, Resolve&& resolve) {
  auto read = args::read_all(args.text("domain"), args.text("token"), args.text_list(list_arg));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token, list] = std::move(*read);
  log::SpanFields span(span_name,
                       {{std::move(list_field), log::quoted_list(list)}, {"count", std::to_string(list.size())}});
  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));
  auto out = resolve(*client, list);
  if (!out) return std::unexpected(out.error());
  return wire::to_json(*out);
}

}  // namespace velmorada::lookups
