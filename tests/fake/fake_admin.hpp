#pragma once
// The fake Admin API: an HTTPS server on 127.0.0.1 (ephemeral port, throwaway CA made at start)
// that answers GraphQL by operation with scripted responses, serves result files and staged-upload
// targets, records every request, and can fail in the ways the client must handle.
//
// Creating a FakeAdmin routes this process's HTTPS connections to it (http::set_test_routing), so
// requests keep their production URL, Host and SNI. Child processes (velmorada-invoke) reach it
// with --connect-port port() --ca-file ca_file().
//
// Every GraphQL document it receives is also appended to the run's document collection, which the
// schema check validates against the platform's 2026-04 schema after the tests.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/json_read.hpp"

namespace velmorada::testing {

struct RecordedRequest {
  std::string method;
  std::string host;  // the Host header
  std::string path;  // without the query string
  std::string query_string;
  int remote_port = 0;  // the client's end of the connection: one value for requests over one connection
  std::multimap<std::string, std::string> headers;  // names in lower case
  std::string body;
  // For GraphQL requests: the parsed body.
  std::string document;  // "query" member
  Json variables;        // "variables" member, null when absent
  bool has_variables = false;
  std::string root_field;                // first root field of the document's operation (e.g. "bulkOperationRunQuery")
  Json root_arguments = Json::object();  // that field's arguments, $variables resolved
  // For multipart requests: the parts in order (name, filename if any, content).
  struct Part {
    std::string name;
    std::optional<std::string> filename;
    std::string content_type;
    std::string content;
  };
  std::vector<Part> parts;
  std::string header(const std::string& lower_name) const;
};

struct FakeReply {
  int status = 200;
  std::string body;
  // A served file's body, sent from where it is kept instead of from a copy (files may be large).
  std::shared_ptr<const std::string> shared_body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  // Failure modes.
  bool cut_off = false;                       // announce the full length, send half the body, close
  std::chrono::milliseconds delay{0};         // wait before answering
  bool close_without_answer = false;          // drop the connection without any response
  bool reset_midway = false;                  // send half the body, then drop the connection under TLS
  std::chrono::milliseconds stall_midway{0};  // send half the body, then nothing for this long
  // Called once the whole body has been sent, with the connection still open and quiet until it
  // returns: as the platform's storage, which keeps a connection for the next request.
  std::function<void()> after_body{};

  static FakeReply json(const Json& body, int status = 200);
  static FakeReply data(const Json& data);  // {"data": data}
  // The same for data already written as JSON text (a handler that answers many requests quickly).
  static FakeReply data_text(std::string_view data);
  static FakeReply errors(const std::vector<std::string>& messages, const Json& data = nullptr);
  static FakeReply text(std::string body, int status = 200, std::string content_type = "text/plain");
};

class FakeAdmin {
 public:
  using GraphQLHandler = std::function<FakeReply(const RecordedRequest&)>;
  using PathHandler = std::function<FakeReply(const RecordedRequest&)>;

  FakeAdmin();
  // Also answers for these host names (the certificate's list is in tls_material.cpp).
  explicit FakeAdmin(std::vector<std::string> extra_host_names);
  ~FakeAdmin();
  FakeAdmin(const FakeAdmin&) = delete;
  FakeAdmin& operator=(const FakeAdmin&) = delete;

  int port() const;
  const std::string& ca_file() const;
  // Options for a velmorada-invoke child process: {"--connect-port", N, "--ca-file", F}.
  std::vector<std::string> invoke_options() const;

  // GraphQL on /admin/api/2026-04/graphql.json, chosen by the document's first root field.
  // A later registration for the same field replaces the earlier one; a queue of replies is used
  // in order, the last one repeating.
  void on(const std::string& root_field, GraphQLHandler handler);
  void on_data(const std::string& root_field, const Json& data);
  void on_sequence(const std::string& root_field, std::vector<FakeReply> replies);
  // Any other path (result files, staged uploads, custom-domain probes), for every host.
  void on_path(const std::string& method, const std::string& path, PathHandler handler);
  // A file served with GET at `path` (e.g. "/results/op1.jsonl"); returns its https URL on `host`.
  std::string serve_file(const std::string& path, std::string body, const std::string& host = "storage.test");

  // A staged-upload target as stagedUploadsCreate answers it ({url, resourceUrl, parameters}),
  // whose POST is accepted like the platform's storage: every parameter as a form field in the
  // order given, then the file as the last part named "file" (201 with an XML body); anything else
  // is refused with 400.
  Json staged_upload_target(const std::string& key, const std::string& host = "storage.test");
  // The file content uploaded to a staged target with this key, if any.
  std::optional<std::string> uploaded_file(const std::string& key) const;

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> graphql_requests() const;
  void clear_requests();
  // Whether requests are kept for requests() (they are unless told otherwise). A bench that reads
  // none of them keeps none, so its store does not grow a copy of each on the cores it measures.
  void keep_requests(bool keep);

  // The store host tests use by default.
  static constexpr const char* kShop = "test-shop.myshopify.com";

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The result file the platform writes for a bulk mutation run with these JSON lines: each line
// coerced against the mutation's variable types and the input limits; a refused line carries the
// top-level `errors` envelope (code INVALID_VARIABLE), the others the payload without user errors;
// "/" is escaped as "\/" in strings, as in the platform's files.
std::string bulk_mutation_result(const std::string& mutation, const std::string& jsonl);

// `bytes` compressed as a gzip member, for an answer sent with "Content-Encoding: gzip" (give it a
// content type the server does not compress on its own, such as application/octet-stream).
std::string gzip(std::string_view bytes);

// Writes the certificate of a CA that the fake's certificates do not chain to (to show that an
// untrusted certificate is refused).
void write_untrusted_ca(const std::string& path);

// Adds a document that the program would send (for instance a mutation inside an import plan) to
// the run's collection for the schema check.
void record_document(const std::string& document);
// Adds a plan step (its mutation and JSON lines) to the collection: the check coerces every line.
void record_bulk_step(const std::string& mutation, const std::string& jsonl);
// Every step found in a plan answer (any member holding "mutation" and "jsonl").
void record_plan_steps(const Json& plan);

}  // namespace velmorada::testing
