/*
 * Lists, cancels and reads back a store's bulk operations through a GraphQL client, and turns each
 * operation node into the record that is answered. The listing and the cancel both send their
 * nodes through parse_bulk_operation_node, which never fails but fills in defaults, so callers
 * must check that an operation is there before converting it. The read-back converts no record and
 * returns just the stored query text. Argument, client and request failures go back to the caller
 * unchanged in order: arguments first, then the client, then the request.
 */
#include "commands/bulk.hpp"

#include <fmt/format.h>

#include "graphql/answer.hpp"
#include "wire/json_write.hpp"

namespace velmorada::commands::bulk {
namespace {

// Null means the key is absent or the node is no object. A key whose value is JSON null still
// gives a pointer, so callers that care must test is_null themselves.
const Json* member(const Json& node, std::string_view key) {
  if (!node.is_object()) return nullptr;
  auto it = node.find(key);
  return it == node.end() ? nullptr : &*it;
}

// A member that holds a string; any other JSON type counts as absent.
std::optional<std::string> string_member(const Json& node, std::string_view key) {
  const Json* v = member(node, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::string display_status(const std::optional<std::string>& status) {
  // An absent status, or one that is not a string, counts as completed, so an empty node also gets
  // this label.
  if (!status) return "Completed";
  const std::string& s = *status;
  if (s == "CREATED") return "Created";
  if (s == "RUNNING") return "Running";
  if (s == "COMPLETED") return "Completed";
  if (s == "FAILED") return "Failed";
  if (s == "EXPIRED") return "Expired";
  // An operation still being cancelled already shows as Cancelled, which also withholds its count
  // and its result link.
  if (s == "CANCELED" || s == "CANCELLED" || s == "CANCELING") return "Cancelled";
  // A status unknown here is shown as it came, and count_text then gives it the dash.
  return s;
}

std::string name_from_id(const std::string& id) {
  auto slash = id.rfind('/');
  // An id of "a/b/720" gives "Bulk Operation #720". An id without a slash is used whole, and an
  // empty one leaves nothing after the number sign.
  return "Bulk Operation #" + (slash == std::string::npos ? id : id.substr(slash + 1));
}

// A running operation's count grows with every poll, so it is shown then too.
std::string count_text(const std::string& status, const Json& node) {
  constexpr std::string_view kNoCount = "\xE2\x80\x94";  // em dash
  // These are the labels made by display_status, not the platform's own words, so renaming a label
  // there means changing it here too.
  if (status != "Running" && status != "Completed" && status != "Failed" && status != "Expired")
    return std::string(kNoCount);
  const Json* v = member(node, "objectCount");
  std::string n;
  // The count is accepted as a string or as a number, and a number is written out as its JSON
  // text. Any other type, or no count, gives the dash.
  if (v && v->is_string()) n = v->get<std::string>();
  else if (v && v->is_number()) n = wire::write_json(*v);
  else return std::string(kNoCount);
  // The singular is chosen by comparing text: "1" gives "1 object", while "0" gives "0 objects".
  return n + (n == "1" ? " object" : " objects");
}

}  // namespace

records::BulkOperationDetails parse_bulk_operation_node(const Json& node) {
  records::BulkOperationDetails r;
  r.id = string_member(node, "id").value_or("");
  // Anything but the exact text MUTATION, an absent type included, is an Export.
  r.type = string_member(node, "type") == std::optional<std::string>("MUTATION") ? "Import" : "Export";
  // The status must be set before the count and the result link, which both depend on the label,
  // just as the name needs the id.
  r.status = display_status(string_member(node, "status"));
  r.name = name_from_id(r.id);
  r.count = count_text(r.status, node);
  r.created_at = string_member(node, "createdAt").value_or("");
  // An empty time is treated like an absent one and leaves completed_at unset; the link below
  // follows the same rule.
  if (auto done = string_member(node, "completedAt"); done && !done->empty()) r.completed_at = std::move(*done);
  if (r.status != "Cancelled")
    if (auto url = string_member(node, "url"); url && !url->empty()) r.result_url = std::move(*url);
  if (auto query = string_member(node, "query")) r.meta = records::job_meta::extract(*query);
  return r;
}

std::optional<std::string> query_from_node(const Json& node) {
  auto query = string_member(node, "query");
  if (!query || query->empty()) return std::nullopt;
  return query;
}

const wire::RecordSpec<UserError>& user_error_spec() {
  static const auto spec = wire::RecordSpec<UserError>("UserError")
                               .optional("field", &UserError::field, wire::read_string_list)
                               .required("message", &UserError::message, wire::read_string);
  return spec;
}

wire::R<std::vector<UserError>> read_user_errors(const Json& v) {
  return wire::read_list(v, user_error_spec().reader());
}

std::string join_user_error_messages(const std::vector<UserError>& errors) {
  std::string out;
  for (std::size_t i = 0; i < errors.size(); ++i) {
    if (i) out += "; ";
    out += errors[i].message;
  }
  return out;
}

const wire::RecordSpec<RunBulkData>& run_bulk_data_spec() {
  // This comes first because spec takes its reader. Both are built once, on the first call.
  static const auto result = start_answer_spec<RunBulkResult>("RunBulkResult");
  static const auto spec =
      wire::RecordSpec<RunBulkData>("RunBulkData")
          .required("bulkOperationRunQuery", &RunBulkData::bulk_operation_run_query, result.reader());
  return spec;
}

Result<std::optional<std::string>> fetch_bulk_operation_query(std::string_view domain, std::string token,
                                                              std::string_view op_id,
                                                              std::shared_ptr<http::Session> session) {
  // The span records the token's length and not the token itself, and it must read that length
  // before the token is moved into the client below.
  log::Span span(
      "fetch_bulk_operation_query",
      {{"domain", log::quoted(domain)}, {"token_len", std::to_string(token.size())}, {"op_id", log::quoted(op_id)}});
  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));
  // Set before the query, so that the request made there already uses this session.
  client->session = std::move(session);
  auto data = client->query(kQueryReadBack, Json{{"id", std::string(op_id)}});
  if (!data) return std::unexpected(error::from(data.error()));
  const Json* node = member(*data, "node");
  // This catches an answer without the node key. A node that is null passes on and makes
  // query_from_node give none, so an unknown id is an empty result and not a failure.
  if (!node) {
    log::error(kTarget, "missing node in bulk-op query response");
    return fail("Bulk operation not found");
  }
  return query_from_node(*node);
}

Result<Json> get_bulk_operations(const args::Args& args, app::App&) {
  // C++ leaves open which text call runs first, but read_all reports the leftmost failure: with
  // both arguments missing, the error names domain.
  auto read = args::read_all(args.text("domain"), args.text("token"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token] = std::move(*read);
  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));
  auto data = client->query(kListQuery, Json());
  if (!data) return std::unexpected(error::from(data.error()));
  const Json* ops = member(*data, "bulkOperations");
  const Json* edges = ops ? member(*ops, "edges") : nullptr;
  // An empty edges array passes this check and is a success with no records; only an absent or
  // wrongly typed one is refused.
  if (!edges || !edges->is_array()) {
    log::error(kTarget, "missing bulkOperations.edges in response");
    return fail("No bulk operations found");
  }
  std::vector<records::BulkOperationDetails> records;
  for (const auto& edge : *edges)
    if (const Json* node = member(edge, "node")) records.push_back(parse_bulk_operation_node(*node));
  log::info(kTarget, "fetched bulk operations", {{"count", std::to_string(records.size())}});
  return wire::to_json(records);
}

Result<Json> cancel_bulk_operation(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("domain"), args.text("token"), args.text("opId"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token, op_id] = std::move(*read);
  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));
  auto data = client->query(kCancelMutation, Json{{"id", op_id}});
  if (!data) return std::unexpected(error::from(data.error()));
  const Json* payload = member(*data, "bulkOperationCancel");
  if (!payload) {
    log::error(kTarget, "missing bulkOperationCancel in response");
    return fail("Unexpected response from bulkOperationCancel");
  }
  // User errors are looked at before the operation, because a rejected cancel may carry no
  // operation and would otherwise be reported below as a cancel that succeeded.
  if (auto joined = graphql::user_error_text(*payload)) {
    log::warn(kTarget, "bulkOperationCancel returned userErrors", {{"error", log::quoted(*joined)}});
    return fail("Cancel rejected: " + *joined);
  }
  // A null operation is no operation: answering it would show a "Completed" job without an id.
  const Json* op = member(*payload, "bulkOperation");
  if (!op || op->is_null()) {
    log::error(kTarget, "missing bulkOperationCancel.bulkOperation in response");
    return fail("Cancel succeeded but no operation returned");
  }
  auto record = parse_bulk_operation_node(*op);
  log::info(kTarget, "bulk operation cancelled", {{"status", log::quoted(record.status)}});
  return wire::to_json(record);
}

}  // namespace velmorada::commands::bulk
