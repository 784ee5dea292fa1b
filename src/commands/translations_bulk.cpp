#include "commands/translations_bulk.hpp"

#include "commands/bulk.hpp"
#include "csv/replacement.hpp"
#include "graphql/answer.hpp"
#include "graphql/client.hpp"
#include "http/http.hpp"
#include "log/log.hpp"
#include "records/records.hpp"
#include "translations/answers.hpp"
#include "translations/facet_lines.hpp"
#include "translations/facets.hpp"
#include "wire/cores.hpp"

namespace velmorada::commands::translations_bulk {

// The subsystem this command family answers for.
using namespace velmorada::translations;
namespace {

using velmorada::graphql::user_error_text;
using velmorada::translations::optional_field;

// The last component of the destination, for the notification; the whole text when it has none.
std::string file_name_of(std::string_view dest_path) {
  std::string last;
  for (const auto& part : std::filesystem::path(dest_path)) {
    std::string s = part.string();
    if (s.empty() || s == "." || s == "/") continue;
    last = s;
  }
  return (last.empty() || last == "..") ? std::string(dest_path) : last;
}

// Removes a cached result file that failed to read and answers the failure.
std::unexpected<AppError> discard_cache(const std::filesystem::path& path, AppError error) {
  log::warn(kTarget, "discarding unreadable translations cache", {{"error", log::quoted(error.display())}});
  remove_cache_file(path);
  return std::unexpected(std::move(error));
}

}  // namespace

records::job_meta::JobMeta export_meta(std::string resource_type, std::string target_locale,
                                       const std::optional<std::string>& market_id,
                                       const std::optional<std::string>& market_name) {
  records::job_meta::JobMeta meta;
  meta.kind = "translations_export";
  meta.resource_type = std::move(resource_type);
  meta.target_locale = std::move(target_locale);
  if (market_id && market_name) meta.market = records::job_meta::JobMarket{*market_id, *market_name};
  return meta;
}

std::string completion_body(std::uint64_t rows, std::string_view dest_path) {
  return std::to_string(rows) + (rows == 1 ? " row" : " rows") + " written to " + file_name_of(dest_path);
}

Result<Json> start_translations_bulk_export(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("domain"), args.text("token"), args.text("resourceType"),
                             args.text("targetLocale"), args.opt_text("marketId"), args.opt_text("marketName"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token, resource_type, target_locale, market_id, market_name] = std::move(*read);

  log::SpanFields span("start_translations_bulk_export", {{"market_id", optional_field(market_id)},
                                                          {"market_name", optional_field(market_name)},
                                                          {"has_market", market_id ? "true" : "false"}});

  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));

  auto query = build_bulk_query(resource_type, target_locale, market_id);
  if (!query) return std::unexpected(query.error());
  std::string text =
      records::job_meta::prepend(*query, export_meta(resource_type, target_locale, market_id, market_name));
  log::info(kTarget, "submitting translations bulk query", {{"query_body_len", std::to_string(text.size())}});

  auto data = client->query(kRunBulkQueryMutation, Json{{"query", text}});
  if (!data) return std::unexpected(error::from(data.error()));

  const Json* payload = graphql::member(*data, "bulkOperationRunQuery");
  if (!payload) {
    log::error(kTarget, "missing bulkOperationRunQuery in response");
    return fail("Unexpected response from bulkOperationRunQuery");
  }
  if (auto rejected = user_error_text(*payload))
    return fail("Bulk query rejected: " + *rejected + " (resource_type=" + resource_type + ")");

  // Only an operation object is a started operation: a null one would otherwise read as a
  // record of defaults, which shows as "Completed".
  const Json* op = graphql::member(*payload, "bulkOperation");
  if (!op || !op->is_object() || !graphql::text_member(*op, "id")) {
    log::error(kTarget, "missing bulkOperationRunQuery.bulkOperation in response");
    return fail("Bulk query started but no operation returned");
  }
  return wire::to_json(bulk::parse_bulk_operation_node(*op));
}

Result<Json> prepare_translations_download(const args::Args& args, app::App&) {
  auto given = args::read_all(args.text("url"), args.text("opId"), args.text("domain"), args.text("token"),
                              args.text("resourceType"), args.text("targetLocale"), args.opt_text("marketName"));
  if (!given) return std::unexpected(std::move(given.error()));
  auto [url, op_id, domain, token, resource_type, target_locale, market_name] = std::move(*given);

  log::SpanFields span("prepare_translations_download",
                       {{"url", log::quoted(http::redact_url(url))}, {"market_name", optional_field(market_name)}});

  const auto path = temp_path_for(op_id);
  if (!usable_cache_file(path)) {
    // The facets are counted from the body as it arrives, on worker threads, so the new file is
    // not read again; a line the cache could not be read back with fails the download as that
    // read would.
    LineFacets facets(market_name, wire::workers_for(wire::usable_cores()));
    auto bytes = fetch_jsonl_to_temp(url, path, [&](wire::Block block) { return facets.add(std::move(block)); });
    if (!bytes) return std::unexpected(bytes.error());
    log::info(kTarget, "buffered translations JSONL to temp", {{"bytes", std::to_string(*bytes)}});
    auto counted = facets.finish();
    if (!counted) return discard_cache(path, std::move(counted.error()));
    return wire::to_json(*counted);
  }

  // Counted line by line: the file may be far larger than what should sit in memory. A cached
  // file that cannot be read is dropped, so the next attempt downloads it again instead of
  // failing on the same file until it expires.
  auto reader = CacheLineReader::open(path);
  if (!reader) return discard_cache(path, reader.error());
  // Each line is counted as the download's workers count theirs (next() checked its UTF-8).
  FacetCounter counter;
  std::string line;
  for (;;) {
    auto more = reader->next(line);
    if (!more) return discard_cache(path, more.error());
    if (!*more) break;
    counter.add_line(line, market_name);
  }
  return wire::to_json(counter.finish());
}

Result<Json> write_translations_csv_filtered(const args::Args& args, app::App& app) {
  auto read = args::read_all(args.text("opId"), args.text("destPath"), args.text("domain"), args.text("token"),
                             args.text("resourceType"), args.text("targetLocale"), args.opt_text("marketName"),
                             args.get("filter", wire::reader<TranslationDownloadFilter>()));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [op_id, dest_path, domain, token, resource_type, target_locale, market_name, filter] = std::move(*read);

  log::SpanFields span("write_translations_csv_filtered", {{"dest_path", log::quoted(dest_path)},
                                                           {"dest", log::quoted(dest_path)},
                                                           {"market_name", optional_field(market_name)},
                                                           {"filter", debug_form(filter)}});

  const auto path = temp_path_for(op_id);
  if (!usable_cache_file(path)) return fail(std::string(kCacheGoneText));

  // The whole file is read once before the destination is touched, so a bad cache leaves the
  // user's file as it was; the rows are then written from the same open file.
  auto reader = CacheLineReader::open(path);
  if (!reader) return discard_cache(path, reader.error());
  if (auto checked = check_lines(*reader); !checked) return discard_cache(path, checked.error());
  if (auto back = reader->rewind(); !back) return std::unexpected(back.error());

  // The user's previous file stays until every row has been written.
  auto out = csv::Replacement::create(dest_path);
  if (!out) {
    log::error(kTarget, "open destination failed",
               {{"error", log::quoted(out.error().display())}, {"dest_path", log::quoted(dest_path)}});
    return std::unexpected(std::move(out.error()).wrap("Could not create '" + dest_path + "'"));
  }
  if (auto h = out->writer().write_record(kCsvHeader); !h)
    return std::unexpected(std::move(h.error()).wrap("write header"));

  auto written = write_filtered_rows(out->writer(), *reader, {resource_type, target_locale, market_name, filter});
  if (!written) return std::unexpected(written.error());
  if (auto f = out->commit(); !f) return std::unexpected(std::move(f.error()).wrap("flush csv"));

  remove_cache_file(path);
  if (auto shown = app.notify("Translation export complete", completion_body(*written, dest_path)); !shown)
    log::warn(kTarget, "failed to fire success notification", {{"error", log::quoted(shown.error().display())}});
  return Json(*written);
}

}  // namespace velmorada::commands::translations_bulk
