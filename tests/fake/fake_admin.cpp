/*
 * Runs an HTTPS server on a loopback port that plays the Admin API for tests: GraphQL answers,
 * staged uploads and files served from memory. A request becomes a RecordedRequest, is stored if
 * wanted, gets a FakeReply from a scripted handler or a built-in answer, and that reply is written
 * out, including replies that stall or break off on purpose. GraphQL documents also go to the
 * collection for the schema check. The server's threads and the test share the tables in Impl
 * under one mutex, and handlers run with it released. The constructor directs the HTTP client here
 * once the server listens, and the destructor undoes that before it stops the server.
 */
#include "fake/fake_admin.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <httplib.h>
#include <openssl/ssl.h>
#include <zlib.h>

#include "fake/document_log.hpp"
#include "fake/graphql_document.hpp"
#include "fake/tls_material.hpp"
#include "http/http.hpp"

namespace velmorada::testing {
namespace {

constexpr const char* kGraphQLPath = "/admin/api/2026-04/graphql.json";
constexpr const char* kStagedPath = "/staged-uploads";

// The cast to unsigned char is needed because std::tolower is undefined for the negative values a
// plain char can hold.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Bytes that are not valid UTF-8 come out as the replacement character; the library's default
// would throw on them.
std::string dump(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A bracketed IPv6 address keeps its brackets, so "[::1]:8443" gives "[::1]"; looking for the last
// colon alone would cut inside an address that has no port. "shop.example:443" gives
// "shop.example".
std::string host_without_port(const std::string& host) {
  if (!host.empty() && host.front() == '[') return host.substr(0, host.find(']') + 1);
  auto colon = host.rfind(':');
  return colon == std::string::npos ? host : host.substr(0, colon);
}

// The platform answers a request without a token like this.
FakeReply missing_token_reply() {
  return FakeReply::json({{"errors", "[API] Invalid API key or access token (unrecognized login or wrong password)"}},
                         401);
}

// Bulk operations carry a document of their own as an argument; the program wrote it, so the
// schema check looks at it too.
void collect_nested_documents(const RecordedRequest& r) {
  // Takes an argument only when it is a string, and joins the two names as the source, for example
  // "bulkOperationRunQuery.query".
  auto nested = [&](const char* arg) {
    if (r.root_arguments.contains(arg) && r.root_arguments[arg].is_string())
      append_document(r.root_arguments[arg].get<std::string>(), r.root_field + "." + arg);
  };
  if (r.root_field == "bulkOperationRunQuery") nested("query");
  if (r.root_field == "bulkOperationRunMutation") nested("mutation");
}

// The order of the checks decides what happens when a reply sets several fields: the delay applies
// first, then closing without an answer, then a reset or stall, then a cut-off, and only then is
// the body sent whole. Status and headers are set before the body is chosen, so broken-off answers
// carry them too.
void apply_reply(const httplib::Request& req, httplib::Response& res, const FakeReply& reply,
                 std::shared_ptr<std::atomic<bool>> stopping) {
  if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
  if (reply.close_without_answer) {
    // Drop the connection under the TLS layer so no byte of a response ever reaches the client.
    if (req.ssl) ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
    res.status = 500;
    return;
  }
  res.status = reply.status;
  for (const auto& [k, v] : reply.headers) res.set_header(k.c_str(), v);
  if (reply.reset_midway || reply.stall_midway.count() > 0) {
    // The provider runs after this function has returned and the reply is gone, so it needs a body
    // it shares ownership of.
    auto body = std::make_shared<std::string>(reply.body);
    const SSL* ssl = req.ssl;
    bool reset = reply.reset_midway;
    auto stall = reply.stall_midway;
    // The full size is announced but half is sent: of a 10-byte body the client gets 5 bytes, and
    // can tell from the length that the rest is missing.
    res.set_content_provider(body->size(), reply.content_type.c_str(),
                             [body, ssl, reset, stall, stopping](std::size_t, std::size_t, httplib::DataSink& sink) {
                               sink.write(body->data(), body->size() / 2);
                               if (reset) {
                                 if (ssl) ::shutdown(SSL_get_fd(ssl), SHUT_RDWR);
                                 return false;
                               }
                               // Quiet until the client gives up (it closes) or the fake is stopped.
                               auto until = std::chrono::steady_clock::now() + stall;
                               // The wait goes in 20 ms steps so that it notices `stopping`; one
                               // long sleep would keep the destructor waiting for the rest of the
                               // stall.
                               while (std::chrono::steady_clock::now() < until && !*stopping)
                                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
                               return false;
                             });
    return;
  }
  if (reply.cut_off) {
    auto body = std::make_shared<std::string>(reply.body);
    res.set_content_provider(body->size(), reply.content_type.c_str(),
                             [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                               sink.write(body->data(), body->size() / 2);
                               return false;  // ends the connection with the rest never sent
                             });
    return;
  }
  // A shared body goes out without a copy per request; a body with `after_body` goes out through
  // the same provider, so its end is known. Either goes in pieces of at most 1 MiB.
  // (An empty body goes the plain way: a provider of no length is taken for one without a length.)
  std::shared_ptr<const std::string> body = reply.shared_body;
  // A shared body wins over `body` when both are set. `after_body` plays no part in the broken-off
  // replies above, and does not run for an empty body.
  if (!body && reply.after_body) body = std::make_shared<const std::string>(reply.body);
  if (body && !body->empty()) {
    auto after = reply.after_body;
    res.set_content_provider(body->size(), reply.content_type.c_str(),
                             [body, after](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               // The server calls the provider again with a higher offset until
                               // the whole length is sent. A body of 2.5 MiB takes at least three
                               // calls, and `after` runs in the last one, where offset + n reaches
                               // the size; a failed write ends the answer without it.
                               const std::size_t n = std::min<std::size_t>(length, 1 << 20);
                               if (!sink.write(body->data() + offset, n)) return false;
                               if (after && offset + n == body->size()) after();
                               return true;
                             });
    return;
  }
  res.set_content(reply.body, reply.content_type.c_str());
}

}  // namespace

// Names must be given in lower case, since record() stores them so. A missing header and an empty
// one both give an empty string.
std::string RecordedRequest::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? std::string() : it->second;
}

FakeReply FakeReply::json(const Json& body, int status) {
  FakeReply r;
  r.status = status;
  r.body = dump(body);
  return r;
}

FakeReply FakeReply::data(const Json& data) { return data_text(dump(data)); }

// The text goes in unparsed, so key order, spacing and repeated keys reach the client just as the
// test wrote them. It has to be one complete JSON value, or the whole body stops being JSON.
FakeReply FakeReply::data_text(std::string_view data) {
  // The platform adds its cost report beside the data; readers must skip it.
  static const std::string cost_report = dump(
      {{"cost",
        {{"requestedQueryCost", 2},
         {"actualQueryCost", 2},
         {"throttleStatus", {{"maximumAvailable", 2000.0}, {"currentlyAvailable", 1998}, {"restoreRate", 100.0}}}}}});
  FakeReply r;
  // The fixed pieces around the two texts take 8 + 14 + 1 = 23 bytes, so 24 spare bytes let the
  // body be built in one allocation.
  r.body.reserve(data.size() + cost_report.size() + 24);
  r.body.append(R"({"data":)").append(data).append(R"(,"extensions":)").append(cost_report).append("}");
  return r;
}

// With null `data` the answer has no "data" key at all; passing an object makes a partial result,
// with data and errors side by side.
FakeReply FakeReply::errors(const std::vector<std::string>& messages, const Json& data) {
  Json list = Json::array();
  for (const auto& m : messages)
    list.push_back({{"message", m},
                    {"locations", Json::array({{{"line", 1}, {"column", 1}}})},
                    {"extensions", {{"code", "BAD_REQUEST"}}}});
  Json body = Json::object();
  body["errors"] = list;
  if (!data.is_null()) body["data"] = data;
  return json(body);
}

FakeReply FakeReply::text(std::string body, int status, std::string content_type) {
  FakeReply r;
  r.status = status;
  r.body = std::move(body);
  r.content_type = std::move(content_type);
  return r;
}

// The server's routes hold a raw pointer to this object, so the server thread has to be joined
// before it is destroyed.
struct FakeAdmin::Impl {
  std::filesystem::path dir;
  std::string ca_path;
  std::unique_ptr<httplib::SSLServer> server;
  std::thread thread;
  int port = 0;

  // Guards the tables and `keep_requests` below. It is not recursive: code that holds it must not
  // call a handler or a FakeAdmin method that locks it again.
  mutable std::mutex mutex;
  std::vector<RecordedRequest> recorded;
  bool keep_requests = true;
  std::map<std::string, GraphQLHandler> graphql;
  std::map<std::pair<std::string, std::string>, PathHandler> paths;
  struct File {
    std::string host;
    // Shared, so that answer() copies a pointer while it holds the lock, and an answer still being
    // sent keeps its body when the file is replaced.
    std::shared_ptr<const std::string> body;
  };
  std::map<std::string, File> files;
  std::map<std::string, std::string> staged_keys;  // key -> host
  std::map<std::string, std::string> uploads;      // key -> content
  std::shared_ptr<std::atomic<bool>> stopping = std::make_shared<std::atomic<bool>>(false);

  // Turns the server's request into the form that handlers and tests read, and for a GraphQL call
  // also finds the document, its variables and the root field that picks the handler.
  RecordedRequest record(const httplib::Request& req, std::string body, std::vector<RecordedRequest::Part> parts) {
    RecordedRequest r;
    r.method = req.method;
    r.host = req.get_header_value("Host");
    r.path = req.path;
    r.remote_port = req.remote_port;
    if (auto q = req.target.find('?'); q != std::string::npos) r.query_string = req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) r.headers.emplace(lower(k), v);
    r.body = std::move(body);
    r.parts = std::move(parts);
    // Variables read as JSON null when the request has none; `has_variables` tells that apart from
    // a request that sends "variables": null.
    r.variables = nullptr;
    if (r.method == "POST" && r.path == kGraphQLPath) {
      // Parsing without exceptions turns a malformed body into a value that is not an object, so
      // the document stays empty and the request is still recorded.
      Json parsed = Json::parse(r.body, nullptr, false);
      if (parsed.is_object()) {
        if (parsed.contains("query") && parsed["query"].is_string()) r.document = parsed["query"].get<std::string>();
        if (parsed.contains("variables")) {
          r.has_variables = true;
          r.variables = parsed["variables"];
        }
      }
      if (auto root = gql::first_root_field(r.document, r.variables)) {
        r.root_field = root->name;
        r.root_arguments = std::move(root->arguments);
      }
    }
    std::lock_guard lock(mutex);
    // Stored before the answer is made, so a handler that calls requests() finds its own request
    // there. Turning `keep_requests` off skips only this storing.
    if (keep_requests) recorded.push_back(r);
    return r;
  }

  // The lines a bulk mutation runs with, uploaded before it: the schema check coerces them too.
  void collect_uploaded_lines(const RecordedRequest& r) {
    if (r.root_field != "bulkOperationRunMutation") return;
    const Json& args = r.root_arguments;
    if (!args.contains("mutation") || !args["mutation"].is_string() || !args.contains("stagedUploadPath") ||
        !args["stagedUploadPath"].is_string())
      return;
    std::optional<std::string> content;
    {
      // The content is copied under the lock and written to the collection after it, so other
      // requests do not wait for file output. The path must equal the upload's key exactly,
      // otherwise nothing is collected.
      std::lock_guard lock(mutex);
      if (auto it = uploads.find(args["stagedUploadPath"].get<std::string>()); it != uploads.end())
        content = it->second;
    }
    if (content) append_bulk_lines(args["mutation"].get<std::string>(), *content, "bulkOperationRunMutation upload");
  }

  // Documents are collected before the token is looked at, so the schema check also sees those of
  // requests that are refused.
  FakeReply answer_graphql(const RecordedRequest& r) {
    append_document(r.document, r.root_field.empty() ? "request" : r.root_field);
    collect_nested_documents(r);
    collect_uploaded_lines(r);
    if (r.header("x-shopify-access-token").empty()) return missing_token_reply();
    GraphQLHandler handler;
    {
      std::lock_guard lock(mutex);
      // The handler is copied out and called after the lock is released: it may call on() or
      // requests(), which take the same mutex and would otherwise deadlock.
      if (auto it = graphql.find(r.root_field); it != graphql.end()) handler = it->second;
    }
    if (!handler) return FakeReply::errors({"fake Admin API: no reply scripted for root field `" + r.root_field + "`"});
    return handler(r);
  }

  FakeReply answer_staged(const RecordedRequest& r) {
    // Every parameter comes first as a form field, the file last under the name "file".
    if (r.parts.empty() || r.parts.back().name != "file")
      return FakeReply::text(
          "<Error><Code>InvalidArgument</Code><Message>file must be the last field</Message></Error>", 400,
          "application/xml");
    std::string key;
    // The last "key" field counts if there are several. Without one the key stays empty and is
    // refused like any other key that was never registered.
    for (const auto& p : r.parts)
      if (p.name == "key") key = p.content;
    {
      std::lock_guard lock(mutex);
      if (!staged_keys.contains(key))
        return FakeReply::text("<Error><Code>AccessDenied</Code><Message>unknown key</Message></Error>", 400,
                               "application/xml");
      // A second upload under the same key replaces the first.
      uploads[key] = r.parts.back().content;
    }
    return FakeReply::text("<?xml version='1.0' encoding='UTF-8'?><PostResponse><Location>https://" +
                               host_without_port(r.host) + "/" + key + "</Location><Key>" + key +
                               "</Key></PostResponse>",
                           201, "application/xml");
  }

  // The GraphQL path comes first, so a handler set with on_path for a POST to it is never reached.
  // After that a scripted path wins over a served file and over staged uploads, and what is left
  // gets a 404.
  FakeReply answer(const RecordedRequest& r) {
    if (r.method == "POST" && r.path == kGraphQLPath) return answer_graphql(r);
    PathHandler handler;
    std::optional<File> file;
    bool staged = false;
    {
      std::lock_guard lock(mutex);
      if (auto it = paths.find({r.method, r.path}); it != paths.end()) handler = it->second;
      if (auto it = files.find(r.path); it != files.end() && r.method == "GET") file = it->second;
      // The upload path exists only once staged_upload_target() has given out a key; before that a
      // POST to it gets the 404.
      staged = r.method == "POST" && r.path == kStagedPath && !staged_keys.empty();
    }
    if (handler) return handler(r);
    // A file asked for under another host gets the 404, which shows a client that went to the
    // wrong one. The port is left out of the comparison because the fake's port differs from run
    // to run.
    if (file && file->host == host_without_port(r.host)) {
      FakeReply reply = FakeReply::text({}, 200, "application/jsonl");
      reply.shared_body = file->body;
      return reply;
    }
    if (staged) return answer_staged(r);
    return FakeReply::text("Not Found", 404);
  }

  void handle(const httplib::Request& req, httplib::Response& res, std::string body,
              std::vector<RecordedRequest::Part> parts) {
    RecordedRequest r = record(req, std::move(body), std::move(parts));
    apply_reply(req, res, answer(r), stopping);
  }
};

FakeAdmin::FakeAdmin() : FakeAdmin(std::vector<std::string>{}) {}

FakeAdmin::FakeAdmin(std::vector<std::string> extra_host_names) : impl_(std::make_unique<Impl>()) {
  // mkdtemp writes the name it chose over the X's, so it needs a writable string.
  std::string tmpl = (std::filesystem::temp_directory_path() / "velmorada-fake-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  impl_->dir = tmpl;
  impl_->ca_path = (impl_->dir / "ca.pem").string();

  tls::Material m = tls::make_material(extra_host_names);
  // The certificate has to be on disk before the routing at the end hands its path to the client.
  tls::write_pem(m.ca.get(), impl_->ca_path);
  impl_->server = std::make_unique<httplib::SSLServer>(m.cert.get(), m.key.get());
  if (!impl_->server->is_valid()) throw std::runtime_error("fake Admin API: TLS server setup failed");

  auto& srv = *impl_->server;
  Impl* impl = impl_.get();
  // Our client opens a fresh connection per request and closes it after the answer, except in a
  // session of queries, which keeps one connection for all of them; the fake keeps it too.
  srv.set_keep_alive_max_count(1000);
  // An answer goes out in several writes; without this, each one after the first on a kept
  // connection would wait for the client's delayed acknowledgement.
  srv.set_tcp_nodelay(true);
  srv.Get(".*", [impl](const httplib::Request& req, httplib::Response& res) { impl->handle(req, res, {}, {}); });
  // Reads the body piece by piece so that the form's parts stay in the order they were sent, which
  // answer_staged() relies on to find the file last.
  auto with_body = [impl](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    std::string body;
    std::vector<RecordedRequest::Part> parts;
    if (req.is_multipart_form_data()) {
      reader(
          [&](const httplib::MultipartFormData& f) {
            RecordedRequest::Part p;
            p.name = f.name;
            if (!f.filename.empty()) p.filename = f.filename;
            p.content_type = f.content_type;
            parts.push_back(std::move(p));
            return true;
          },
          [&](const char* data, std::size_t n) {
            // A part's content can arrive in several pieces; each belongs to the part begun last.
            parts.back().content.append(data, n);
            return true;
          });
    } else {
      reader([&](const char* data, std::size_t n) {
        body.append(data, n);
        return true;
      });
    }
    impl->handle(req, res, std::move(body), std::move(parts));
  };
  srv.Post(".*", with_body);
  srv.Put(".*", with_body);
  srv.Patch(".*", with_body);
  srv.Delete(".*", with_body);

  // Binding happens here, before the thread starts, so the port is known and a failure can be
  // thrown to the test. The system picks a free port, so test programs running side by side do not
  // collide.
  impl_->port = srv.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) throw std::runtime_error("fake Admin API: cannot bind a port");
  impl_->thread = std::thread([impl] { impl->server->listen_after_bind(); });
  // stop() only ends a loop that is already running, so the destructor must not come earlier.
  while (!impl_->server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  http::set_test_routing(http::TestRouting{impl_->port, impl_->ca_path});
}

FakeAdmin::~FakeAdmin() {
  // The order matters: the client is directed away first, `stopping` then releases stalled
  // answers, and only after that can stop() and join() finish quickly. The directory goes last,
  // with an error code because a destructor must not throw.
  http::set_test_routing(std::nullopt);
  *impl_->stopping = true;
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  std::error_code ec;
  std::filesystem::remove_all(impl_->dir, ec);
}

int FakeAdmin::port() const { return impl_->port; }
const std::string& FakeAdmin::ca_file() const { return impl_->ca_path; }

std::vector<std::string> FakeAdmin::invoke_options() const {
  return {"--connect-port", std::to_string(impl_->port), "--ca-file", impl_->ca_path};
}

// Replaces an earlier handler for the same root field; a request already being answered finishes
// with the copy it took.
void FakeAdmin::on(const std::string& root_field, GraphQLHandler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->graphql[root_field] = std::move(handler);
}

void FakeAdmin::on_data(const std::string& root_field, const Json& data) {
  on(root_field, [data](const RecordedRequest&) { return FakeReply::data(data); });
}

// The last reply repeats once the list is used up: with replies A and B, four requests get A, B,
// B, B. An empty list is refused because size() - 1 would wrap around.
void FakeAdmin::on_sequence(const std::string& root_field, std::vector<FakeReply> replies) {
  if (replies.empty()) throw std::invalid_argument("on_sequence needs at least one reply");
  struct Queue {
    std::mutex mutex;
    std::vector<FakeReply> replies;
    std::size_t next = 0;
  };
  // Shared because answer_graphql() copies the handler for each request, and all copies must
  // advance the same position. It has a mutex of its own since handlers run without Impl's.
  auto q = std::make_shared<Queue>();
  q->replies = std::move(replies);
  on(root_field, [q](const RecordedRequest&) {
    std::lock_guard lock(q->mutex);
    FakeReply r = q->replies[std::min(q->next, q->replies.size() - 1)];
    ++q->next;
    return r;
  });
}

void FakeAdmin::on_path(const std::string& method, const std::string& path, PathHandler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->paths[{method, path}] = std::move(handler);
}

// For "/f.jsonl?sig=x" the file is stored under "/f.jsonl", while the returned URL keeps the
// query. `host` must be given without a port, as answer() compares it that way.
std::string FakeAdmin::serve_file(const std::string& path, std::string body, const std::string& host) {
  // A query string (a signed link's credentials) may follow the path; files are found by path.
  std::string bare = path.substr(0, path.find('?'));
  std::lock_guard lock(impl_->mutex);
  impl_->files[bare] = Impl::File{host, std::make_shared<const std::string>(std::move(body))};
  return "https://" + host + path;
}

// Registers the key, without which answer_staged() refuses the upload, so this must run before the
// client uploads. Of the parameters the client sends back, the fake reads only "key".
Json FakeAdmin::staged_upload_target(const std::string& key, const std::string& host) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->staged_keys[key] = host;
  }
  auto param = [](const std::string& name, const std::string& value) { return Json{{"name", name}, {"value", value}}; };
  Json params = Json::array(
      {param("Content-Type", "text/jsonl"), param("success_action_status", "201"), param("acl", "private"),
       param("key", key), param("x-goog-date", "20260712T000000Z"),
       param("x-goog-credential", "fake-uploads@velmorada-tests.iam.example/20260712/auto/storage/goog4_request"),
       param("x-goog-algorithm", "GOOG4-RSA-SHA256"),
       param("x-goog-signature", "5ec2e7f0a1b2c3d4e5f60718293a4b5c6d7e8f90"),
       param("policy", "eyJjb25kaXRpb25zIjpbXX0=")});
  Json target = Json::object();
  target["url"] = "https://" + host + kStagedPath;
  target["resourceUrl"] = "https://" + host + kStagedPath + "/" + key;
  target["parameters"] = params;
  return target;
}

// No value means nothing was uploaded under the key; an uploaded empty file gives an empty string.
std::optional<std::string> FakeAdmin::uploaded_file(const std::string& key) const {
  std::lock_guard lock(impl_->mutex);
  if (auto it = impl_->uploads.find(key); it != impl_->uploads.end()) return it->second;
  return std::nullopt;
}

std::vector<RecordedRequest> FakeAdmin::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->recorded;
}

std::vector<RecordedRequest> FakeAdmin::graphql_requests() const {
  std::vector<RecordedRequest> out;
  // requests() returns a copy that lives for the whole loop, so moving out of it leaves the stored
  // requests as they were. It also takes the lock itself, so this method must not.
  for (auto& r : requests())
    if (r.method == "POST" && r.path == kGraphQLPath) out.push_back(std::move(r));
  return out;
}

void FakeAdmin::clear_requests() {
  std::lock_guard lock(impl_->mutex);
  impl_->recorded.clear();
}

void FakeAdmin::keep_requests(bool keep) {
  std::lock_guard lock(impl_->mutex);
  impl_->keep_requests = keep;
}

void write_untrusted_ca(const std::string& path) {
  tls::Material m = tls::make_ca_only();
  tls::write_pem(m.ca.get(), path);
}

// Runs the mutation over the JSON lines in a Node script against the schema and returns what the
// script prints.
std::string bulk_mutation_result(const std::string& mutation, const std::string& jsonl) {
  auto input = std::filesystem::temp_directory_path() / ("velmorada-bulk-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(std::hash<std::string>{}(jsonl)) + ".json");
  {
    // The request goes through a file so that its text needs no shell quoting. The inner block
    // closes the stream, which writes out everything before the command reads it.
    std::ofstream out(input, std::ios::binary);
    Json request = Json::object();
    request["mutation"] = mutation;
    request["jsonl"] = jsonl;
    out << request.dump();
  }
  std::string command = std::string("'") + VELMORADA_NODE + "' '" + VELMORADA_SCHEMA_DIR + "/run_bulk_lines.mjs' '" +
                        VELMORADA_SCHEMA_DIR + "/schema-2026-04.graphql' < '" + input.string() + "'";
  std::string result;
  FILE* p = popen(command.c_str(), "r");
  if (!p) throw std::runtime_error("cannot start the bulk mutation runner");
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) result.append(buf, n);
  // pclose waits for the script to end. The input file is removed before the status is looked at,
  // so a failed run does not leave it behind.
  int status = pclose(p);
  std::filesystem::remove(input);
  if (status != 0) throw std::runtime_error("the bulk mutation runner failed: " + result);
  return result;
}

void record_document(const std::string& document) { append_document(document, "record_document"); }

void record_bulk_step(const std::string& mutation, const std::string& jsonl) {
  append_bulk_lines(mutation, jsonl, "plan step");
}

// Walks nested objects until it meets one with both texts, records that as a step and does not
// look inside it further. Arrays and plain values end the walk.
void record_plan_steps(const Json& plan) {
  if (!plan.is_object()) return;
  if (plan.contains("mutation") && plan.contains("jsonl") && plan["mutation"].is_string() &&
      plan["jsonl"].is_string()) {
    record_bulk_step(plan["mutation"].get<std::string>(), plan["jsonl"].get<std::string>());
    return;
  }
  for (const auto& [key, value] : plan.items()) record_plan_steps(value);
}

std::string gzip(std::string_view bytes) {
  z_stream z{};
  // Adding 16 to the window size of 15 bits asks zlib for a gzip header and trailer in place of
  // its own format.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // deflateBound needs the initialised stream, as the limit depends on its settings. With that
  // much room a single Z_FINISH call can complete the output.
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int done = deflate(&z, Z_FINISH);
  // The bound is usually larger than the result, so the string is cut to the bytes written. The
  // stream is freed before the check, so that a throw does not leak it.
  out.resize(z.total_out);
  deflateEnd(&z);
  if (done != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return out;
}

}  // namespace velmorada::testing
