// A plan part uploaded and started end to end through the fake Admin API: the reservation, the
// multipart upload checked field by field the way the storage target checks it, the bulk
// mutation, and every way each step can fail.
#include <gtest/gtest.h>

#include "commands/import.hpp"
#include "fake/fake_admin.hpp"
#include "http/http.hpp"
#include "log/redact.hpp"
#include "support/invoke.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using velmorada::testing::FakeAdmin;
using velmorada::testing::FakeReply;
using velmorada::testing::invoke;
using velmorada::testing::LogCapture;
using velmorada::testing::RecordedRequest;

namespace {

// Its length of 25 is expected in the log as token_len=25, so changing the text means changing
// that check too.
constexpr const char* kToken = "shpat_import_secret_token";
// Sent as the target's `key` parameter and expected again as the path of the bulk mutation, which
// ties the two requests together.
constexpr const char* kKey = "tmp/63210/bulk/0a1b2c3d/import.jsonl";
const std::string kMutation =
    "mutation call($input: ProductSetInput!) { productSet(input: $input) { product { id } userErrors { field message } "
    "} }";
const std::string kJsonl =
    "{\"input\":{\"handle\":\"a\",\"title\":\"A\"}}\n{\"input\":{\"handle\":\"b\",\"title\":\"B \\u00e9\"}}\n";

// A freshly queued operation. The command turns CREATED into "Created", and the count is shown as
// a dash although objectCount is "0".
Json operation(const std::string& status = "CREATED") {
  return {{"id", "gid://shopify/BulkOperation/501"},
          {"status", status},
          {"errorCode", nullptr},
          {"createdAt", "2026-07-12T08:00:00Z"},
          {"completedAt", nullptr},
          {"objectCount", "0"},
          {"type", "MUTATION"},
          {"url", nullptr}};
}

// Targets and user errors are set separately, so a test can send both at once and check that the
// errors win.
Json reserved(const Json& targets, const Json& user_errors = Json::array()) {
  return {{"stagedUploadsCreate", {{"stagedTargets", targets}, {"userErrors", user_errors}}}};
}

// The operation may be null, and may also stand beside user errors; both are answers the command
// has to treat as failures.
Json started(const Json& op, const Json& user_errors = Json::array()) {
  return {{"bulkOperationRunMutation", {{"bulkOperation", op}, {"userErrors", user_errors}}}};
}

// What the storage target insists on: a multipart form carrying every handed-out parameter as a
// plain field, in the order handed out, then the file as the last part, named "file". Returns
// what is wrong with the form, or nothing.
std::optional<std::string> upload_form_problem(const RecordedRequest& r, const Json& parameters) {
  // Only the start is compared, since the boundary after it is chosen by the client.
  if (r.header("content-type").rfind("multipart/form-data; boundary=", 0) != 0) return "not a multipart form";
  // Checked first because the loop indexes r.parts by parameter. With the count right there is
  // also at least one part left over to be the file.
  if (r.parts.size() != parameters.size() + 1) return "expected every parameter and one file";
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const auto& p = r.parts[i];
    // Name and value are compared at the same position, so two swapped fields fail at the first of
    // them even though nothing is missing.
    if (p.name != parameters[i]["name"] || p.content != parameters[i]["value"])
      return "field " + std::to_string(i) + " out of order";
    // A filename is what turns a form field into a file, so even one with the right name and value
    // is refused.
    if (p.filename) return "field " + p.name + " sent as a file";
  }
  const auto& file = r.parts.back();
  if (file.name != "file" || file.filename != std::optional<std::string>("import.jsonl"))
    return "file must be the last field";
  if (file.content_type != "text/jsonl") return "wrong file type";
  return std::nullopt;
}

// Sets up a run in which every step succeeds; a test then registers another answer for the step it
// wants to change. This relies on a later registration for the same root field or path replacing
// the earlier one.
class ImportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log capture is one shared instance, so without this the counts of matching events would
    // include those of earlier tests.
    LogCapture::instance().clear();
    // Must come before the two registrations that use it, as the reservation and the form check
    // have to agree on the same parameters.
    target = fake.staged_upload_target(kKey);
    fake.on_data("stagedUploadsCreate", reserved(Json::array({target})));
    fake.on_data("bulkOperationRunMutation", started(operation()));
    accept_uploads_at("/staged-uploads", target);
  }

  void accept_uploads_at(const std::string& path, const Json& t) {
    // The parameters are copied into the handler, so it keeps checking against the list given here
    // whatever happens to the Json afterwards.
    fake.on_path("POST", path, [this, params = t["parameters"]](const RecordedRequest& r) {
      // A bad form is answered with 400 and its reason in the body. The command puts the body in
      // its error text, so a failing test names the wrong field.
      if (auto problem = upload_form_problem(r, params))
        return FakeReply::text("<Error><Code>InvalidArgument</Code><Message>" + *problem + "</Message></Error>", 400,
                               "application/xml");
      // Keeps two handler calls from appending at once. Tests read the list without the lock,
      // after start() has returned.
      std::lock_guard lock(uploads_mutex);
      uploads.push_back(r.parts.back().content);
      return FakeReply::text("<PostResponse><Key>" + std::string(kKey) + "</Key></PostResponse>", 201,
                             "application/xml");
    });
  }

  Json args(Json extra = Json::object()) {
    Json a = {{"domain", "test-shop"}, {"token", kToken}, {"mutationString", kMutation}, {"jsonlContent", kJsonl}};
    // An extra replaces a default of the same name whole and otherwise adds a new argument, as
    // `meta` does.
    for (auto it = extra.begin(); it != extra.end(); ++it) a[it.key()] = it.value();
    return a;
  }

  velmorada::testing::Invocation start(const Json& a) {
    auto r = invoke("start_bulk_import", a, app);
    // Checks only that the command was found. Whether it succeeded is left to the caller, since
    // many tests expect a failure.
    EXPECT_TRUE(r.handled);
    return r;
  }

  std::vector<RecordedRequest> uploads_sent() {
    std::vector<RecordedRequest> out;
    // The host is matched by its beginning because a port may follow it. Refused and unanswered
    // uploads count too, unlike in `uploads`, which holds just the accepted ones.
    for (auto& r : fake.requests())
      if (r.host.rfind("storage.test", 0) == 0) out.push_back(r);
    return out;
  }

  std::vector<std::string> roots() {
    std::vector<std::string> out;
    // Root fields in order of arrival, which shows how far a run got: a failed upload leaves
    // stagedUploadsCreate alone.
    for (auto& r : fake.graphql_requests()) out.push_back(r.root_field);
    return out;
  }

  // The log holds neither the token nor anything that grants the upload.
  void expect_no_secrets_logged() {
    std::string log = LogCapture::instance().all_text();
    EXPECT_EQ(log.find(kToken), std::string::npos);
    EXPECT_EQ(log.find("storage.test/staged-uploads"), std::string::npos);
    // Values shorter than eight characters are passed over, as they could turn up in ordinary log
    // text by chance. Only the parameters of the default target are looked for, so a test with
    // other parameters gets no check of its own values here.
    for (const auto& p : target["parameters"])
      if (p["value"].get<std::string>().size() >= 8) {
        EXPECT_EQ(log.find(p["value"].get<std::string>()), std::string::npos) << p["name"];
      }
  }

  // Declared before the app, so it is destroyed after it and still exists while the app shuts
  // down.
  FakeAdmin fake;
  Json target;
  std::mutex uploads_mutex;
  // File contents of the uploads that passed the form check, in order of arrival.
  std::vector<std::string> uploads;
  std::shared_ptr<velmorada::testing::TestApp> app = std::make_shared<velmorada::testing::TestApp>();
};

}  // namespace

// The one place where the two request texts are spelled out. Other tests compare against the
// constants and would follow a change without failing.
TEST(ImportRequests, Texts) {
  EXPECT_EQ(
      commands::imports::kStagedUploadMutation,
      "mutation StagedUpload($input: [StagedUploadInput!]!) { stagedUploadsCreate(input: $input) { stagedTargets { "
      "url resourceUrl parameters { name value } } userErrors { field message } } }");
  EXPECT_EQ(
      commands::imports::kRunMutation,
      "mutation BulkRunMutation($mutation: String!, $path: String!) { bulkOperationRunMutation(mutation: $mutation, "
      "stagedUploadPath: $path) { bulkOperation { id status errorCode createdAt completedAt objectCount type url } "
      "userErrors { field message } } }");
}

// The leading newline and two spaces test two things at once. The sent mutation has them stripped
// before the meta line goes on top, while the logged mutation_len still counts them, hence size()
// + 3.
TEST_F(ImportRun, PlanPartUploadedAndStarted) {
  Json meta = {{"kind", "products_import"}, {"label", "Step 1 of 2"}};
  auto r = start(args({{"mutationString", "\n  " + kMutation}, {"meta", meta}}));
  ASSERT_TRUE(r.ok) << r.json;
  // The launch answer never carries the stored text, so no job description, though one was written.
  EXPECT_EQ(
      r.value().dump(),
      R"({"id":"gid://shopify/BulkOperation/501","type":"Import","name":"Bulk Operation #501","status":"Created","count":"—","createdAt":"2026-07-12T08:00:00Z","resultUrl":null})");

  // Reserve, upload, run: in this order, the upload outside the store's API.
  auto all = fake.requests();
  // Stops here if a request is missing or extra, because the indexes 0 to 2 below depend on it.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].root_field, "stagedUploadsCreate");
  // Cuts off a port if there is one. Without a colon find() gives npos and substr() returns the
  // whole host.
  EXPECT_EQ(all[1].host.substr(0, all[1].host.find(':')), "storage.test");
  EXPECT_EQ(all[2].root_field, "bulkOperationRunMutation");

  EXPECT_EQ(all[0].document, commands::imports::kStagedUploadMutation);
  // Compared as dumped text, so the order of the keys matters as well as their values.
  EXPECT_EQ(
      all[0].variables.dump(),
      R"({"input":[{"filename":"import.jsonl","httpMethod":"POST","mimeType":"text/jsonl","resource":"BULK_MUTATION_VARIABLES"}]})");

  // The form, field by field: every parameter in the order handed out, then the file.
  const RecordedRequest& up = all[1];
  EXPECT_EQ(up.method, "POST");
  EXPECT_EQ(up.path, "/staged-uploads");
  const Json& params = target["parameters"];
  // Ends the test before the loop can index past the parts that arrived.
  ASSERT_EQ(up.parts.size(), params.size() + 1);
  for (std::size_t i = 0; i < params.size(); ++i) {
    EXPECT_EQ(up.parts[i].name, params[i]["name"].get<std::string>()) << i;
    EXPECT_EQ(up.parts[i].content, params[i]["value"].get<std::string>()) << i;
    EXPECT_FALSE(up.parts[i].filename.has_value()) << i;
  }
  EXPECT_EQ(up.parts.back().name, "file");
  EXPECT_EQ(up.parts.back().filename, std::optional<std::string>("import.jsonl"));
  EXPECT_EQ(up.parts.back().content_type, "text/jsonl");
  EXPECT_EQ(up.parts.back().content, kJsonl);
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0], kJsonl);
  // Only what the form brings: no token, no user agent, none of the client's own Accept headers.
  EXPECT_EQ(up.header("x-shopify-access-token"), "");
  EXPECT_EQ(up.header("user-agent"), "");
  EXPECT_EQ(up.header("accept"), "");
  EXPECT_EQ(up.header("accept-encoding"), "");
  // The form must announce its size up front and not arrive as a chunked body of unknown length.
  EXPECT_FALSE(up.header("content-length").empty());

  EXPECT_EQ(all[2].document, commands::imports::kRunMutation);
  // Kind and label are shortened to k and l and put on a first line starting with #, which GraphQL
  // reads as a comment, so the mutation itself is unchanged. The path is the value of the `key`
  // parameter, not the target's url.
  EXPECT_EQ(
      all[2].variables.dump(),
      Json({{"mutation", "# @meta: {\"k\":\"products_import\",\"l\":\"Step 1 of 2\"}\n" + kMutation}, {"path", kKey}})
          .dump());

  auto& log = LogCapture::instance();
  // Each step of a successful run leaves exactly one INFO event; a step logged twice would fail
  // here.
  EXPECT_EQ(log.matching({"INFO", "velmorada_lib::commands::import", "staged upload reserved"}).size(), 1u);
  EXPECT_EQ(log.matching({"INFO", "JSONL uploaded", "upload_status=\"201 Created\""}).size(), 1u);
  EXPECT_EQ(log.matching({"INFO", "bulk import queued", "id=\"gid://shopify/BulkOperation/501\"", "status=\"Created\""})
                .size(),
            1u);
  // The arguments are logged by size, not content: bytes of JSONL and lengths of mutation and
  // token. The meta is the exception and appears in full.
  EXPECT_FALSE(log.matching({"start_bulk_import{", "jsonl_bytes=" + std::to_string(kJsonl.size()),
                             "mutation_len=" + std::to_string(kMutation.size() + 3), "token_len=25",
                             "Some(JobMeta { kind: \"products_import\""})
                   .empty());
  // The reservation's answer is logged raw at DEBUG, with the target's values hidden.
  EXPECT_FALSE(log.matching({"DEBUG", "raw GraphQL response", "stagedTargets", "[redacted]"}).empty());
  expect_no_secrets_logged();
}

// A missing meta and a null one must behave alike. Here the outer blanks survive, whereas a meta
// line would have replaced the leading ones.
TEST_F(ImportRun, WithoutMetaTheMutationIsSentAsReceived) {
  for (bool null_meta : {false, true}) {
    // Without this the second pass would find the first pass's upload at index 0.
    fake.clear_requests();
    // An empty plan is not turned away: it is uploaded as an empty file and the mutation is still
    // run.
    Json a = args({{"mutationString", "\n  " + kMutation + "\n"}, {"jsonlContent", ""}});
    if (null_meta) a["meta"] = nullptr;
    auto r = start(a);
    ASSERT_TRUE(r.ok) << r.json;
    auto run = fake.graphql_requests().back();
    EXPECT_EQ(run.variables["mutation"], "\n  " + kMutation + "\n");
    EXPECT_EQ(uploads_sent().at(0).parts.back().content, "");
  }
}

TEST_F(ImportRun, ALargePlanArrivesWholeAndInOrder) {
  // The file is read out to the connection in many pieces; each piece must follow the last.
  std::string jsonl;
  // About 3 MB of numbered lines, so a piece that is lost, repeated or out of place changes the
  // text, which identical lines might hide.
  for (int n = 0; jsonl.size() < 3'000'000; ++n)
    jsonl += "{\"input\":{\"id\":\"gid://shopify/Product/" + std::to_string(n) + "\"}}\n";
  auto r = start(args({{"jsonlContent", jsonl}}));
  ASSERT_TRUE(r.ok) << r.json;
  ASSERT_EQ(uploads.size(), 1u);
  // The size comes first because it gives a readable number when data is lost.
  EXPECT_EQ(uploads[0].size(), jsonl.size());
  // EXPECT_TRUE is used since EXPECT_EQ would print both texts of 3 MB on a mismatch.
  EXPECT_TRUE(uploads[0] == jsonl);
}

TEST_F(ImportRun, OnlyTheFirstTargetIsUsed) {
  // Has its own host and its own key, so using any part of it would show in the upload's host or
  // in the path given to the run.
  Json second = fake.staged_upload_target("tmp/other/import.jsonl", "other.storage.test");
  fake.on_data("stagedUploadsCreate", reserved(Json::array({target, second})));
  auto r = start(args());
  ASSERT_TRUE(r.ok) << r.json;
  auto sent = uploads_sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host.substr(0, sent[0].host.find(':')), "storage.test");
  EXPECT_EQ(fake.graphql_requests().back().variables["path"], kKey);
}

TEST_F(ImportRun, TheStorageTargetRefusesAMalformedForm) {
  // The check the fake target applies is the real target's: a form in another order, one without
  // a field, or one whose file is not last is refused.
  auto send = [&](std::vector<http::FormPart> form) {
    http::Request req;
    req.method = "POST";
    req.url = target["url"];
    req.form = std::move(form);
    auto resp = http::perform(req);
    // A request that got no answer gives 0, which none of the expectations below accepts.
    return resp ? resp->status : 0L;
  };
  std::vector<http::FormPart> good;
  for (const auto& p : target["parameters"]) good.push_back({p["name"], p["value"], std::nullopt, std::nullopt});
  good.push_back({"file", kJsonl, "import.jsonl", "text/jsonl"});
  // The correct form has to pass first; only then does a 400 below prove that the single change
  // made to its copy was the cause.
  EXPECT_EQ(send(good), 201);
  auto swapped = good;
  std::swap(swapped[0], swapped[1]);
  EXPECT_EQ(send(swapped), 400);
  auto file_first = good;
  // Rotating by one moves the last element to the front and keeps the others in order: a, b, file
  // becomes file, a, b.
  std::rotate(file_first.begin(), file_first.end() - 1, file_first.end());
  EXPECT_EQ(send(file_first), 400);
  auto missing = good;
  // Leaves one part too few, so the form is refused by its count before any field is compared.
  missing.erase(missing.begin() + 3);
  EXPECT_EQ(send(missing), 400);
  auto as_file = good;
  // Name, value and position stay right, so only the check for a filename can refuse this one.
  as_file[2].filename = "acl.txt";
  EXPECT_EQ(send(as_file), 400);
}

// Runs one table of answers through the command, with each case spoiling a single step. Besides
// the error text it checks that no later step was started and that nothing secret reached the log.
TEST_F(ImportRun, FailuresOfEachStep) {
  // The parameter is named "Key" with a capital, so the case also shows that the lookup of `key`
  // respects letter case.
  Json no_key = target;
  no_key["parameters"] =
      Json::array({{{"name", "Key"}, {"value", kKey}}, {{"name", "policy"}, {"value", "eyJwb2xpY3kiOnRydWV9"}}});
  Json null_url = target;
  null_url["url"] = nullptr;
  // Refused before anything is sent, so its case expects zero uploads, where the unanswered one
  // expects one.
  Json plain_http = target;
  plain_http["url"] = "http://storage.test/staged-uploads";
  fake.on_path("POST", "/denied", [](const auto&) { return FakeReply::text("denied", 403); });
  // The status arrives but the body breaks off. The error still reports 403 and simply ends after
  // the colon, without the part of the body that was received.
  fake.on_path("POST", "/cut", [](const auto&) {
    FakeReply r = FakeReply::text(std::string(4000, 'x'), 403);
    r.cut_off = true;
    return r;
  });
  fake.on_path("POST", "/dropped", [](const auto&) {
    FakeReply r;
    r.close_without_answer = true;
    return r;
  });
  // Returns the run's own policy and signature inside an error page, so both the message shown and
  // the log must hide them while keeping the rest of the page.
  fake.on_path("POST", "/echo", [this](const auto&) {
    // Storage error pages may quote the policy and the signature they refused.
    std::string policy, signature;
    for (const auto& p : target["parameters"]) {
      if (p["name"] == "policy") policy = p["value"];
      if (p["name"] == "x-goog-signature") signature = p["value"];
    }
    return FakeReply::text("<Error><Code>SignatureDoesNotMatch</Code><StringToSign>" + policy + "</StringToSign><Sig>" +
                               signature + "</Sig></Error>",
                           403, "application/xml");
  });
  for (const char* code : {"200", "204"}) {
    std::string path = std::string("/ok") + code;
    int status = std::stoi(code);
    fake.on_path("POST", path, [status](const auto&) { return FakeReply::text("", status); });
  }
  // Keeps all the parameters and changes only the path, so the key can still be found and the run
  // gets as far as the upload.
  auto at = [&](const std::string& path) {
    Json t = target;
    t["url"] = "https://storage.test" + path;
    return t;
  };

  // `roots` and `uploads` together say where the run must stop. One root with 0 uploads is a
  // failed reservation, one root with 1 upload is a failed upload, and both roots with 1 upload is
  // a failed start.
  struct Case {
    const char* name;
    Json reservation;
    Json run;
    std::string error;  // empty: the HTTP client's own text
    std::vector<std::string> roots;
    std::size_t uploads;
  };
  const std::vector<std::string> both{"stagedUploadsCreate", "bulkOperationRunMutation"};
  const std::vector<std::string> first{"stagedUploadsCreate"};
  // User errors win over a usable result: the first case has a valid target and a later one a
  // valid operation, yet both fail, with messages joined as "A; B". Where the url is null or
  // `stagedTargets` is missing, the whole answer fails to parse and no later check is reached.
  const std::vector<Case> cases = {
      {"reservation refused, targets too",
       reserved(Json::array({target}), {{{"field", {"input"}}, {"message", "A"}}, {{"message", "B"}}}),
       started(operation()), "Staged upload rejected: A; B", first, 0},
      {"no target", reserved(Json::array()), started(operation()), "stagedUploadsCreate returned no targets", first, 0},
      {"null url makes the answer unreadable", reserved(Json::array({null_url})), started(operation()),
       "Failed to parse GraphQL response: invalid type: null, expected a string", first, 0},
      {"targets missing",
       {{"stagedUploadsCreate", {{"userErrors", Json::array()}}}},
       started(operation()),
       "Failed to parse GraphQL response: missing field `stagedTargets`",
       first,
       0},
      {"no key parameter", reserved(Json::array({no_key})), started(operation()),
       "stagedUploadsCreate target had no `key` parameter — cannot derive stagedUploadPath", first, 0},
      {"upload refused", reserved(Json::array({at("/denied")})), started(operation()),
       "Upload returned HTTP 403 Forbidden: denied", first, 1},
      {"upload refused, body unreadable", reserved(Json::array({at("/cut")})), started(operation()),
       "Upload returned HTTP 403 Forbidden: ", first, 1},
      {"upload refusal quoting the credentials", reserved(Json::array({at("/echo")})), started(operation()),
       "Upload returned HTTP 403 Forbidden: <Error><Code>SignatureDoesNotMatch</Code><StringToSign>[redacted]"
       "</StringToSign><Sig>[redacted]</Sig></Error>",
       first, 1},
      {"upload without an answer", reserved(Json::array({at("/dropped")})), started(operation()), "", first, 1},
      {"plain http target", reserved(Json::array({plain_http})), started(operation()), "", first, 0},
      {"run refused, operation too", reserved(Json::array({target})),
       started(
           operation(),
           {{{"field", nullptr}, {"message", "A bulk mutation is already running"}, {"code", "OPERATION_IN_PROGRESS"}},
            {{"message", "No such file"}, {"code", "NO_SUCH_FILE"}}}),
       "Bulk import rejected: A bulk mutation is already running; No such file", both, 1},
      {"run refused, file invalid", reserved(Json::array({target})),
       started(nullptr, {{{"field", {"stagedUploadPath"}},
                          {"message", "Invalid staged upload file"},
                          {"code", "INVALID_STAGED_UPLOAD_FILE"}}}),
       "Bulk import rejected: Invalid staged upload file", both, 1},
      // A null operation is a failure, never a "Completed" job without an id.
      {"run answers a null operation", reserved(Json::array({target})), started(nullptr),
       "bulkOperationRunMutation returned no bulkOperation", both, 1},
      {"run answers no operation",
       reserved(Json::array({target})),
       {{"bulkOperationRunMutation", {{"userErrors", Json::array()}}}},
       "bulkOperationRunMutation returned no bulkOperation",
       both,
       1},
  };
  for (const auto& c : cases) {
    // Requests and log are emptied for each case, as the counts and the search for secrets must
    // cover this run alone.
    fake.clear_requests();
    LogCapture::instance().clear();
    // Both answers are set again every time, because the fake keeps what the previous case
    // registered.
    fake.on_data("stagedUploadsCreate", c.reservation);
    fake.on_data("bulkOperationRunMutation", c.run);
    auto r = start(args());
    EXPECT_FALSE(r.ok) << c.name;
    // Where the text comes from the HTTP client, its wording is not fixed here; it only has to be
    // there.
    if (c.error.empty()) EXPECT_FALSE(r.error().empty()) << c.name;
    else EXPECT_EQ(r.error(), c.error) << c.name;
    EXPECT_EQ(roots(), c.roots) << c.name;
    EXPECT_EQ(uploads_sent().size(), c.uploads) << c.name;
    expect_no_secrets_logged();
  }
}

// The log is not cleared between the stages, so each check looks for a message that a single stage
// produces and expects it exactly once.
TEST_F(ImportRun, FailureEventsAndErrorsOfTheRun) {
  auto& log = LogCapture::instance();
  fake.on_data("stagedUploadsCreate", reserved(Json::array({target}), {{{"message", "A"}}, {{"message", "B"}}}));
  EXPECT_FALSE(start(args()).ok);
  EXPECT_EQ(log.matching({"ERROR", "stagedUploadsCreate rejected", "error=\"A; B\""}).size(), 1u);

  Json t = target;
  t["url"] = "https://storage.test/denied";
  fake.on_path("POST", "/denied", [](const auto&) { return FakeReply::text("denied", 403); });
  fake.on_data("stagedUploadsCreate", reserved(Json::array({t})));
  EXPECT_FALSE(start(args()).ok);
  EXPECT_EQ(log.matching({"ERROR", "non-success on JSONL upload", "upload_status=\"403 Forbidden\"", "body=\"denied\""})
                .size(),
            1u);

  t["url"] = "https://storage.test/dropped";
  fake.on_path("POST", "/dropped", [](const auto&) {
    FakeReply r;
    r.close_without_answer = true;
    return r;
  });
  fake.on_data("stagedUploadsCreate", reserved(Json::array({t})));
  EXPECT_FALSE(start(args()).ok);
  EXPECT_EQ(log.matching({"ERROR", "velmorada_lib::error", "JSONL upload failed"}).size(), 1u);

  // Puts the working target back, without which the run would still fail at the dropped upload and
  // never reach the bulk mutation.
  fake.on_data("stagedUploadsCreate", reserved(Json::array({target})));
  fake.on_data("bulkOperationRunMutation", started(operation(), {{{"message", "C"}}}));
  EXPECT_FALSE(start(args()).ok);
  EXPECT_EQ(log.matching({"ERROR", "bulkOperationRunMutation rejected", "error=\"C\""}).size(), 1u);

  // GraphQL errors of either request show the platform's messages, even beside an empty payload.
  fake.on("bulkOperationRunMutation", [](const auto&) {
    return FakeReply::errors({"Throttled"}, {{"bulkOperationRunMutation", nullptr}});
  });
  // The null payload would by itself read as a missing operation, so this shows that GraphQL
  // errors are looked at first.
  auto throttled = start(args());
  EXPECT_EQ(throttled.error(), "Shopify GraphQL error: Throttled");
  fake.on("stagedUploadsCreate", [](const auto&) {
    return FakeReply::errors({"Access denied"}, {{"stagedUploadsCreate", nullptr}});
  });
  // Drops the earlier uploads so that the empty list below speaks for the denied reservation only.
  fake.clear_requests();
  EXPECT_EQ(start(args()).error(), "Shopify GraphQL error: Access denied");
  EXPECT_TRUE(uploads_sent().empty());

  fake.clear_requests();
  // A domain of one blank counts as empty and is refused before any request goes out, the
  // reservation included.
  auto blank = start(args({{"domain", " "}}));
  EXPECT_EQ(blank.error(), "Store domain cannot be empty.");
  EXPECT_TRUE(fake.requests().empty());
}

// Inside the stagedTargets array every string value is replaced, even the values of `name`; only
// the JSON keys stay. The policy holds an escaped quote, which must not be taken for the end of
// the string, or the rest of the value would stay readable.
TEST(StagedTargetRedaction, RawBodiesKeepNamesButNotValues) {
  const std::string body =
      R"({"data":{"stagedUploadsCreate":{"stagedTargets":[{"url":"https://s.test/up?sig=1","resourceUrl":"https://s.test/tmp/k",)"
      R"("parameters":[{"name":"key","value":"tmp/k"},{"name":"policy","value":"c2VjcmV0\"x"}]}],"userErrors":[]}}})";
  EXPECT_EQ(
      log::redact_signed_urls(body),
      R"({"data":{"stagedUploadsCreate":{"stagedTargets":[{"url":"[redacted]","resourceUrl":"[redacted]",)"
      R"("parameters":[{"name":"[redacted]","value":"[redacted]"},{"name":"[redacted]","value":"[redacted]"}]}],"userErrors":[]}}})");
  // Blanks around colons and brackets must not hide the array from the search. The url under "x"
  // lies outside it and follows the milder rule: only its query goes, so b?c=d becomes b.
  const std::string pretty =
      "{\n  \"stagedTargets\" : [ {\n    \"url\" : \"https://s.test/up\", \"parameters\" : [ ] } ],\n  \"x\": "
      "\"https://a.test/b?c=d\"\n}";
  EXPECT_EQ(log::redact_signed_urls(pretty),
            "{\n  \"stagedTargets\" : [ {\n    \"url\" : \"[redacted]\", \"parameters\" : [ ] } ],\n  \"x\": "
            "\"https://a.test/b\"\n}");
  // Text that merely mentions the name is left alone.
  EXPECT_EQ(log::redact_signed_urls(R"({"message":"\"stagedTargets\" is null"})"),
            R"({"message":"\"stagedTargets\" is null"})");
  // With null in place of the array there is nothing to hide, and the text must come back
  // unchanged.
  EXPECT_EQ(log::redact_signed_urls(R"({"stagedTargets":null})"), R"({"stagedTargets":null})");
}
