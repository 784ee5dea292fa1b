#pragma once
// The bulk import start: reserve a staged upload target, upload the step's JSON lines to it as a
// multipart form, then start the bulk mutation that reads them. The staged target's URL and form
// parameters are credentials for the upload: they go to the target and nowhere else (no log, no
// error text).
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "args/args.hpp"
#include "commands/bulk.hpp"
#include "error/error.hpp"
#include "http/http.hpp"

namespace velmorada::commands::imports {

inline constexpr std::string_view kStagedUploadMutation =
    "mutation StagedUpload($input: [StagedUploadInput!]!) { stagedUploadsCreate(input: $input) { stagedTargets "
    "{ url resourceUrl parameters { name value } } userErrors { field message } } }";

inline constexpr std::string_view kRunMutation =
    "mutation BulkRunMutation($mutation: String!, $path: String!) { bulkOperationRunMutation(mutation: $mutation, "
    "stagedUploadPath: $path) { bulkOperation { id status errorCode createdAt completedAt objectCount type url } "
    "userErrors { field message } } }";

inline constexpr std::string_view kUploadFileName = "import.jsonl";
inline constexpr std::string_view kUploadMimeType = "text/jsonl";

struct StagedParameter {
  std::string name;
  std::string value;
};
struct StagedTarget {
  std::string url;
  std::string resource_url;
  std::vector<StagedParameter> parameters;
};
struct StagedUploadsResult {
  std::vector<StagedTarget> staged_targets;
  std::vector<bulk::UserError> user_errors;
};
struct StagedUploadsData {
  StagedUploadsResult staged_uploads_create;
};
const wire::RecordSpec<StagedUploadsData>& staged_uploads_data_spec();

struct RunMutationResult {
  std::optional<Json> bulk_operation;  // absent and null both mean none
  std::vector<bulk::UserError> user_errors;
};
struct RunMutationData {
  RunMutationResult bulk_operation_run_mutation;
};
const wire::RecordSpec<RunMutationData>& run_mutation_data_spec();

// The variables of the reservation: one BULK_MUTATION_VARIABLES target for a POST upload.
Json staged_upload_variables();

// The upload request: every parameter as a text field in the order given, then the file part
// "file" last, sent from `jsonl` itself (it must outlive the request). No header of ours (no token,
// no user agent); https only.
http::Request upload_request(const StagedTarget& target, std::string_view jsonl);

// The staged upload path: the value of the first parameter named exactly "key".
std::optional<std::string> staged_path(const StagedTarget& target);

// `text` with the target's URL and its longer parameter values replaced, for a log or an error
// text that quotes an answer of the upload target.
std::string scrub_target_secrets(std::string text, const StagedTarget& target);

// Command {domain, token, mutationString, jsonlContent, meta?} -> BulkOperationDetails.
Result<Json> start_bulk_import(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::imports
