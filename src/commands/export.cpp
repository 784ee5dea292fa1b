/*
 * Starts a product export by sending the caller's query, with a job description put in front,
 * through the bulk run mutation. Bad arguments, a domain the client refuses, a failed request and
 * a start that yields no operation each return early with their own error. The header list from
 * csv::recorded_headers goes both to the log span and into the job description, so the two agree.
 */
#include "commands/export.hpp"

#include "commands/bulk.hpp"
#include "csv/export_columns.hpp"
#include "graphql/client.hpp"
#include "log/log.hpp"
#include "records/records.hpp"

namespace velmorada::commands::exports {
namespace {
constexpr std::string_view kTarget = "velmorada_lib::commands::export";
}  // namespace

records::job_meta::JobMeta product_export_meta(std::vector<std::string> columns, bool include_variants,
                                               bool include_row_hash) {
  // resource_type is not set here; the download takes its collection layout only when that field
  // reads COLLECTION.
  records::job_meta::JobMeta meta;
  meta.kind = "products_export";
  meta.columns = std::move(columns);
  meta.include_variants = include_variants;
  meta.include_row_hash = include_row_hash;
  return meta;
}

Result<Json> start_bulk_export(const args::Args& args, app::App&) {
  auto read =
      args::read_all(args.text("domain"), args.text("token"), args.text("shopifyQuery"), args.text_list("columns"),
                     args.boolean("includeVariants"), args.boolean("includeRowHash"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token, query, chosen, include_variants, include_row_hash] = std::move(*read);
  std::vector<std::string> columns = csv::recorded_headers(std::move(chosen), include_variants);

  log::SpanFields span("start_bulk_export", {{"shopify_query", log::quoted(query)},
                                             {"columns", log::quoted_list(columns)},
                                             {"q_len", std::to_string(query.size())},
                                             {"col_count", std::to_string(columns.size())}});
  log::info(kTarget, "submitting bulkOperationRunQuery", {{"query", log::quoted(query)}});

  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));

  // columns is moved away here, so the span above has to take its list and count first. query
  // stays without the job text, so q_len counts only what the caller sent.
  std::string text =
      records::job_meta::prepend(query, product_export_meta(std::move(columns), include_variants, include_row_hash));
  auto data = bulk::post_typed(*client, bulk::kRunQueryMutation, Json{{"q", text}}, bulk::run_bulk_data_spec());
  if (!data) return std::unexpected(data.error());

  // The request can succeed and its payload still yield no started operation, hence a second check
  // after the one on data.
  auto record = bulk::started_operation(
      data->bulk_operation_run_query,
      {kTarget, "bulk export rejected by Shopify", "Bulk export rejected", "bulkOperationRunQuery"});
  if (!record) return std::unexpected(record.error());
  log::info(kTarget, "bulk export queued", {{"id", log::quoted(record->id)}, {"status", log::quoted(record->status)}});
  return wire::to_json(*record);
}

}  // namespace velmorada::commands::exports
