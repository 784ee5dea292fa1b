/*
 * Walks a paged product query and keeps the largest media count seen on one product. The overload
 * that takes args reads the arguments and builds the client, then calls the overload that takes a
 * client. That one requests a page, folds its edges into a running maximum through media_count,
 * and follows the cursor until none is left. An error on a later page discards the maximum found
 * so far.
 */
#include "commands/image_probe.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "graphql/answer.hpp"
#include "log/log.hpp"
#include "wire/trim.hpp"

namespace velmorada::commands::image_probe {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::image_probe";

using graphql::member;

// node → mediaCount → count when it is a non-negative whole number; counts beyond 32 bits are
// narrowed to the largest 32-bit value (the platform's counts stay far below it).
std::optional<std::uint32_t> media_count(const Json& edge) {
  const Json* node = member(edge, "node");
  const Json* media = node ? member(*node, "mediaCount") : nullptr;
  const Json* count = media ? member(*media, "count") : nullptr;
  // A negative or fractional number is not stored as unsigned, so -1 and 2.5 give none and the
  // product is passed over.
  if (!count || !count->is_number_unsigned()) return std::nullopt;
  auto n = count->get<std::uint64_t>();
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

Result<std::uint32_t> probe_max_image_count(const graphql::ShopifyClient& client, std::string_view filter) {
  auto trimmed = wire::trim(filter);
  const Json q = trimmed.empty() ? Json(nullptr) : Json(trimmed);
  // Stays 0 when no product matches or no count can be read; neither is an error.
  std::uint32_t max = 0;
  std::optional<std::string> cursor;
  graphql::PageCursors followed;
  while (true) {
    Json variables = Json::object();
    variables["q"] = q;
    variables["cursor"] = graphql::cursor_value(cursor);
    auto data = client.query(kProbeImagesQuery, variables);
    if (!data) return std::unexpected(error::from(data.error()));
    const Json* products = member(*data, "products");
    if (!products) return fail("probe: no products in response");
    if (const Json* edges = member(*products, "edges"); edges && edges->is_array())
      for (const auto& edge : *edges)
        if (auto n = media_count(edge)) max = std::max(max, *n);
    cursor = graphql::next_page_cursor(*products);
    if (!cursor) break;
    // A cursor already followed would send the loop round the same pages without end, so the call
    // fails rather than return a partial maximum.
    if (!followed.first_time(*cursor)) return fail(std::string(graphql::kRepeatedCursorText));
  }
  log::info(kTarget, "probe_max_image_count complete", {{"max", std::to_string(max)}});
  return max;
}

Result<Json> probe_max_image_count(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("domain"), args.text("token"), args.text("filter"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token, filter] = std::move(*read);
  log::SpanFields span("probe_max_image_count", {{"filter", log::quoted(filter)}});
  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));
  auto max = probe_max_image_count(*client, filter);
  if (!max) return std::unexpected(max.error());
  return Json(*max);
}

}  // namespace velmorada::commands::image_probe
