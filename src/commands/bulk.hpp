#pragma once
// Bulk operations of one store: the one conversion of the platform's operation object into the
// record the interface lists, the listing and cancel commands, the read-back of one operation's
// stored query text (the download finds its job line there), and what every bulk launch shares:
// the user-error list, the reader and the check of a start's answer, the run-query answer and the
// typed request that lets GraphQL errors win.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "graphql/client.hpp"
#include "log/log.hpp"
#include "records/records.hpp"
#include "wire/json_read.hpp"

namespace velmorada::commands::bulk {

inline constexpr std::string_view kTarget = "velmorada_lib::commands::bulk";

// The listing: the platform's first 10 operations with their stored texts.
inline constexpr std::string_view kListQuery =
    "query {\n    bulkOperations(first: 10) {\n        edges {\n            node {\n                id\n"
    "                type\n                status\n                errorCode\n                createdAt\n"
    "                completedAt\n                objectCount\n                url\n                query\n"
    "            }\n        }\n    }\n}";

inline constexpr std::string_view kCancelMutation =
    "mutation BulkOpCancel($id: ID!) {\n    bulkOperationCancel(id: $id) {\n        bulkOperation {\n"
    "            id\n            type\n            status\n            errorCode\n            createdAt\n"
    "            completedAt\n            objectCount\n            url\n            query\n        }\n"
    "        userErrors {\n            field\n            message\n        }\n    }\n}";

inline constexpr std::string_view kQueryReadBack =
    "query BulkOpQuery($id: ID!) {\n    node(id: $id) {\n        ... on BulkOperation { id query }\n    }\n}";

// Every bulk query asks for grouped output: the download reassembles records from a stream and
// needs each child line right after its parent, which the platform only promises when grouping.
inline constexpr std::string_view kRunQueryMutation =
    "mutation BulkRun($q: String!) { bulkOperationRunQuery(query: $q, groupObjects: true) { bulkOperation "
    "{ id status errorCode createdAt completedAt objectCount type url } userErrors { field message } } }";

// The record of one operation node; total (a value that is not an object gives the defaults).
records::BulkOperationDetails parse_bulk_operation_node(const Json& node);

// The node's `query` text when it is a non-empty string.
std::optional<std::string> query_from_node(const Json& node);

// The stored query or mutation text of one operation, exactly as the platform keeps it; none when
// no operation has that id, the id names another kind of object, or the text is empty. With
// `session`, the request's connection is kept there for the queries that follow.
Result<std::optional<std::string>> fetch_bulk_operation_query(std::string_view domain, std::string token,
                                                              std::string_view op_id,
                                                              std::shared_ptr<http::Session> session = {});

// Commands.
Result<Json> get_bulk_operations(const args::Args& args, app::App& app);
Result<Json> cancel_bulk_operation(const args::Args& args, app::App& app);

// One entry of a mutation's `userErrors`.
struct UserError {
  std::optional<std::vector<std::string>> field;
  std::string message;
};
const wire::RecordSpec<UserError>& user_error_spec();

// A mutation's `userErrors` list.
wire::R<std::vector<UserError>> read_user_errors(const Json& v);

// The messages in list order joined by "; ".
std::string join_user_error_messages(const std::vector<UserError>& errors);

// The reader of a bulk start's answer R, named `name`: the operation it started (absent or null
// when none) and its user errors.
template <class R>
wire::RecordSpec<R> start_answer_spec(std::string name) {
  wire::RecordSpec<R> spec(std::move(name));
  spec.optional("bulkOperation", &R::bulk_operation, wire::read_any)
      .required("userErrors", &R::user_errors, read_user_errors);
  return spec;
}

// How a bulk start words a refusal: the log target and event of its user errors, the text the
// user is shown before them, and the answer's field (its name says what returned no operation).
struct StartWords {
  std::string_view target;
  std::string_view rejected_event;
  std::string_view refused;
  std::string_view field;
};

// The operation that a bulk start's answer R started. User errors are logged at ERROR and refused
// as "<refused>: <messages>"; an answer without an operation is refused as well.
template <class R>
Result<records::BulkOperationDetails> started_operation(const R& answer, const StartWords& words) {
  if (!answer.user_errors.empty()) {
    std::string joined = join_user_error_messages(answer.user_errors);
    log::error(words.target, words.rejected_event, {{"error", log::quoted(joined)}});
    return fail(std::string(words.refused) + ": " + joined);
  }
  if (!answer.bulk_operation) return fail(std::string(words.field) + " returned no bulkOperation");
  return parse_bulk_operation_node(*answer.bulk_operation);
}

// The answer of bulkOperationRunQuery, shared by every bulk export launch.
struct RunBulkResult {
  std::optional<Json> bulk_operation;  // absent and null both mean none
  std::vector<UserError> user_errors;
};
struct RunBulkData {
  RunBulkResult bulk_operation_run_query;
};
const wire::RecordSpec<RunBulkData>& run_bulk_data_spec();

// One GraphQL request whose `data` is read into T. Unlike reading the data while the envelope is
// read, a non-empty `errors` list is looked at first: an answer that carries errors and no usable
// data shows the platform's messages, not a complaint about the data it left out.
template <class T>
Result<T> post_typed(const graphql::ShopifyClient& client, std::string_view document, const Json& variables,
                     const wire::RecordSpec<T>& spec) {
  auto data = client.query(document, variables);
  if (!data) return std::unexpected(error::from(data.error()));
  auto typed = spec.read(*data);
  if (!typed) {
    log::error("velmorada_lib::graphql", "JSON parse error", {{"error", log::quoted(typed.error().text)}});
    return std::unexpected(error::from(ShopifyError::parse(typed.error().text, std::string())));
  }
  return std::move(*typed);
}

}  // namespace velmorada::commands::bulk
