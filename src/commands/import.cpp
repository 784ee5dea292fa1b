/*
 * Starts a bulk import in three dependent steps: reserve an upload target, post the JSON lines to
 * it, then start the mutation with the path taken from that target's "key" parameter. The first
 * and last steps are GraphQL calls through the client, read with the record specs built here; the
 * upload is a plain HTTP request that does not go through the client. Each step runs only if the
 * one before it succeeded, and a failure returns at once. The answer of a refused upload is
 * scrubbed of the target's secrets before it is logged or returned.
 */
#include "commands/import.hpp"

#include "graphql/client.hpp"
#include "log/log.hpp"
#include "records/job_meta.hpp"
#include "records/records.hpp"
#include "wire/utf8.hpp"

namespace velmorada::commands::imports {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::import";

// Parameter values shorter than this (status codes, "private") are too common in ordinary text
// to be told apart from it; the credentials among them (policy, signature, credential) are long.
constexpr std::size_t kMinScrubbedLength = 8;

void replace_all(std::string& text, const std::string& what, std::string_view with) {
  // An empty search text matches at every position, so the loop below would go on inserting
  // without end.
  if (what.empty()) return;
  // The search resumes after the inserted text, so a replacement that itself contains the searched
  // text is not replaced again.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

}  // namespace

// The specs are nested from the inside out: parameter, target, result, data. The list-reading
// lambdas use the inner specs without capturing them, which works because those are static; as
// plain locals they would be gone by the time a reader runs. They are built once, on the first
// call.
const wire::RecordSpec<StagedUploadsData>& staged_uploads_data_spec() {
  static const auto parameter = wire::RecordSpec<StagedParameter>("StagedParameter")
                                    .required("name", &StagedParameter::name, wire::read_string)
                                    .required("value", &StagedParameter::value, wire::read_string);
  static const auto target = wire::RecordSpec<StagedTarget>("StagedTarget")
                                 .required("url", &StagedTarget::url, wire::read_string)
                                 .required("resourceUrl", &StagedTarget::resource_url, wire::read_string)
                                 .required("parameters", &StagedTarget::parameters,
                                           [](const Json& v) { return wire::read_list(v, parameter.reader()); });
  static const auto result = wire::RecordSpec<StagedUploadsResult>("StagedUploadsResult")
                                 .required("stagedTargets", &StagedUploadsResult::staged_targets,
                                           [](const Json& v) { return wire::read_list(v, target.reader()); })
                                 .required("userErrors", &StagedUploadsResult::user_errors, bulk::read_user_errors);
  static const auto spec =
      wire::RecordSpec<StagedUploadsData>("StagedUploadsData")
          .required("stagedUploadsCreate", &StagedUploadsData::staged_uploads_create, result.reader());
  return spec;
}

const wire::RecordSpec<RunMutationData>& run_mutation_data_spec() {
  static const auto result = bulk::start_answer_spec<RunMutationResult>("RunMutationResult");
  static const auto spec =
      wire::RecordSpec<RunMutationData>("RunMutationData")
          .required("bulkOperationRunMutation", &RunMutationData::bulk_operation_run_mutation, result.reader());
  return spec;
}

Json staged_upload_variables() {
  Json input = Json::object();
  input["filename"] = std::string(kUploadFileName);
  input["httpMethod"] = "POST";
  input["mimeType"] = std::string(kUploadMimeType);
  input["resource"] = "BULK_MUTATION_VARIABLES";
  // The mutation takes a list of inputs, so the single input is wrapped in an array.
  return Json{{"input", Json::array({input})}};
}

http::Request upload_request(const StagedTarget& target, std::string_view jsonl) {
  http::Request req;
  req.method = "POST";
  req.url = target.url;
  // Turn off the client's default Accept headers: the target gets only what the form brings.
  req.headers = {{"Accept", ""}, {"Accept-Encoding", ""}};
  // The two empty optionals stand where the file part below gives its file name and type, so a
  // parameter goes out as a plain text field.
  for (const auto& p : target.parameters) req.form.push_back({p.name, p.value, std::nullopt, std::nullopt});
  // The file is sent from the caller's text, not from a copy of its own.
  req.form.push_back({"file", {}, std::string(kUploadFileName), std::string(kUploadMimeType), jsonl});
  return req;
}

std::optional<std::string> staged_path(const StagedTarget& target) {
  for (const auto& p : target.parameters)
    if (p.name == "key") return p.value;
  return std::nullopt;
}

std::string scrub_target_secrets(std::string text, const StagedTarget& target) {
  // The whole URL goes first. If a parameter value that also occurs in the URL were replaced
  // before it, the URL would no longer match and the rest of it would stay in the text. The
  // redacted form is searched for as well, in case the text quotes that one.
  replace_all(text, target.url, "[staged target]");
  replace_all(text, http::redact_url(target.url), "[staged target]");
  for (const auto& p : target.parameters)
    if (p.value.size() >= kMinScrubbedLength) replace_all(text, p.value, "[redacted]");
  return text;
}

Result<Json> start_bulk_import(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("domain"), args.text("token"), args.text("mutationString"),
                             args.text_view("jsonlContent"), args.opt("meta", records::job_meta::read_meta));
  if (!read) return std::unexpected(std::move(read.error()));
  // The JSON lines are read as a view and handed on as one, so the text behind them must stay
  // alive until the upload has finished.
  auto [domain, token, mutation, jsonl, meta] = std::move(*read);

  log::SpanFields span("start_bulk_import", {{"mutation_string", log::quoted(mutation)},
                                             {"meta", records::job_meta::log_form(meta)},
                                             {"jsonl_bytes", std::to_string(jsonl.size())},
                                             {"mutation_len", std::to_string(mutation.size())}});

  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));
  // The span above records the mutation as it was passed in; only this text, with the meta put in
  // front when there is one, is sent.
  std::string mutation_text = meta ? records::job_meta::prepend(mutation, *meta) : mutation;

  auto staged = bulk::post_typed(*client, kStagedUploadMutation, staged_upload_variables(), staged_uploads_data_spec());
  if (!staged) return std::unexpected(staged.error());
  auto& reserved = staged->staged_uploads_create;
  // Checked before the targets, so that a rejection reports the platform's own messages and not
  // just that no target came back.
  if (!reserved.user_errors.empty()) {
    std::string joined = bulk::join_user_error_messages(reserved.user_errors);
    log::error(kTarget, "stagedUploadsCreate rejected", {{"error", log::quoted(joined)}});
    return fail("Staged upload rejected: " + joined);
  }
  if (reserved.staged_targets.empty()) return fail("stagedUploadsCreate returned no targets");
  // Refers into `staged`, which has to outlive every use of the target below. One input was sent,
  // so only the first target is used.
  const StagedTarget& target = reserved.staged_targets.front();
  // The target's address and form fields grant the upload; the event says only that one exists.
  log::info(kTarget, "staged upload reserved", {{"parameters", std::to_string(target.parameters.size())}});

  // Derived before the upload, so a target without a key fails before any of the file is sent.
  auto path = staged_path(target);
  if (!path)
    return fail("stagedUploadsCreate target had no `key` parameter \xE2\x80\x94 cannot derive stagedUploadPath");

  auto uploaded = log_err(http::perform(upload_request(target, jsonl)), "JSONL upload failed");
  if (!uploaded) return std::unexpected(error::from(uploaded.error()));
  auto status = static_cast<std::uint16_t>(uploaded->status);
  // A completed request can still carry a refusal such as 403, so the status is checked apart from
  // the transport error above.
  if (uploaded->status < 200 || uploaded->status > 299) {
    // Scrubbing comes before the shortening below: a secret cut in half by the shortening would no
    // longer match its full value and would stay in the error text. A body that could not be read
    // is shown as empty.
    std::string body =
        uploaded->body_error ? std::string() : scrub_target_secrets(wire::utf8_lossy(uploaded->body), target);
    log::error(kTarget, "non-success on JSONL upload",
               {{"upload_status", log::quoted(status_with_reason(status))}, {"body", log::quoted(body)}});
    return fail("Upload returned HTTP " + status_with_reason(status) + ": " + wire::shortened(body, kShownTextLimit));
  }
  log::info(kTarget, "JSONL uploaded", {{"upload_status", log::quoted(status_with_reason(status))}});

  // Must follow the upload, since the mutation reads its variables from the file stored under this
  // path.
  auto run = bulk::post_typed(*client, kRunMutation, Json{{"mutation", mutation_text}, {"path", *path}},
                              run_mutation_data_spec());
  if (!run) return std::unexpected(run.error());
  auto record = bulk::started_operation(
      run->bulk_operation_run_mutation,
      {kTarget, "bulkOperationRunMutation rejected", "Bulk import rejected", "bulkOperationRunMutation"});
  if (!record) return std::unexpected(record.error());
  log::info(kTarget, "bulk import queued", {{"id", log::quoted(record->id)}, {"status", log::quoted(record->status)}});
  return wire::to_json(*record);
}

}  // namespace velmorada::commands::imports
