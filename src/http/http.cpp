#include "http/http.hpp"

#include "http/connect_failure.hpp"
#include "http/record_read_ahead.hpp"
#include "http/trusted_certificates.hpp"

#include <curl/curl.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "wire/utf8.hpp"

namespace velmorada::http {
std::string& last_error_text();
namespace {

std::mutex g_routing_mutex;
std::optional<TestRouting> g_routing;
std::optional<std::chrono::seconds> g_stall_time;

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

constexpr long kStreamReadBytes = 512 * 1024;

struct Transfer {
  const std::function<bool(long)>* on_status = nullptr;
  const std::function<bool(std::string_view)>* on_chunk = nullptr;
  const std::function<bool()>* go_on = nullptr;
  std::string* sink = nullptr;
  std::vector<Header>* headers = nullptr;
  CURL* curl = nullptr;
  bool status_reported = false;
  bool skip_body = false;
  bool stopped_by_caller = false;
  bool head_done = false;  // the empty line that ends the current response head has arrived
  bool too_large = false;  // the body went past kMaxBodyBytes
};

size_t on_header(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * n);
  if (line.starts_with("HTTP/")) {
    t->headers->clear();  // a new response head (after 100-continue or a followed redirect)
    t->head_done = false;
    // A streamed body is long: its records are read one socket read each from here on. Each head
    // asks, as a followed redirect may have moved the transfer to another connection.
    if (t->on_chunk) read_record_headers_ahead(t->curl);
  } else if (line == "\r\n" || line == "\n") {
    t->head_done = true;
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    auto value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
      value.remove_suffix(1);
    t->headers->push_back({std::string(line.substr(0, colon)), std::string(value)});
  }
  return size * n;
}

size_t on_body(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  if (!t->status_reported) {
    t->status_reported = true;
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    if (t->on_status && !(*t->on_status)(status)) t->skip_body = true;
  }
  if (t->skip_body) return size * n;
  std::string_view chunk(data, size * n);
  if (t->sink) {
    if (chunk.size() > kMaxBodyBytes - t->sink->size()) {
      t->too_large = true;
      std::string().swap(*t->sink);  // what arrived is of no use: give its memory back now
      return 0;
    }
    t->sink->append(chunk);
  } else if (t->on_chunk && !(*t->on_chunk)(chunk)) {
    t->stopped_by_caller = true;
    return 0;
  }
  return size * n;
}

// Asked by the client now and then, also while it connects or waits for the head, when no chunk
// comes that could tell it to stop.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if ((*t->go_on)()) return 0;
  t->stopped_by_caller = true;
  return 1;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* s) const { curl_slist_free_all(s); }
};
struct MimeDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// A form part's content, read out by the client from the request's own text as the body is sent,
// so even a part of hundreds of MB is never copied.
struct PartReader {
  std::string_view text;
  std::size_t at = 0;
};

size_t read_part(char* buffer, size_t size, size_t n, void* user) {
  auto* r = static_cast<PartReader*>(user);
  const std::size_t count = std::min(size * n, r->text.size() - r->at);
  std::memcpy(buffer, r->text.data() + r->at, count);
  r->at += count;
  return count;
}

// The client rewinds a part when it sends the body again (a redirect, a connection it retries).
int seek_part(void* user, curl_off_t offset, int origin) {
  auto* r = static_cast<PartReader*>(user);
  curl_off_t base = origin == SEEK_SET   ? 0
                    : origin == SEEK_CUR ? static_cast<curl_off_t>(r->at)
                                         : static_cast<curl_off_t>(r->text.size());
  curl_off_t to = base + offset;
  if (to < 0 || to > static_cast<curl_off_t>(r->text.size())) return CURL_SEEKFUNC_FAIL;
  r->at = static_cast<std::size_t>(to);
  return CURL_SEEKFUNC_OK;
}

bool url_is_https(const std::string& url) { return url.rfind("https:", 0) == 0 || url.rfind("HTTPS:", 0) == 0; }

// Whether the connection stood (TLS handshake done for https, TCP connected for http, or a kept
// connection taken up, which has no connect times of its own).
bool connection_established(CURL* c, const std::string& url) {
  curl_off_t t = 0;
  bool tls = url_is_https(url);
  curl_easy_getinfo(c, tls ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T, &t);
  if (t > 0) return true;
  long connects = 0;
  curl_off_t pretransfer = 0;
  curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &connects);
  curl_easy_getinfo(c, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  return connects == 0 && pretransfer > 0;
}

// Runs one transfer; returns the curl code and fills `status` and `connected`. With `session`, its
// handle (and the connection it keeps) is reused with every option set anew.
CURLcode run(const Request& req, Transfer& t, long& status, bool& connected, Session* session = nullptr) {
  global_init();
  std::unique_ptr<CURL, CurlDeleter> curl;
  CURL* c = nullptr;
  if (session && session->handle()) {
    c = static_cast<CURL*>(session->handle());
    curl_easy_reset(c);
  } else {
    curl.reset(curl_easy_init());
    c = curl.get();
  }
  t.curl = c;
  curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
  const char* protocols = req.allow_plain_http ? "http,https" : "https";
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, req.follow_redirects ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // gzip and friends, decoded by curl
  if (req.timeout) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(req.timeout->count()));
  {
    std::chrono::seconds stall = kStallTime;
    std::chrono::seconds connect = kConnectTimeout;
    {
      std::lock_guard lock(g_routing_mutex);
      if (g_stall_time) stall = connect = *g_stall_time;
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connect.count()));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stall.count()));
  }

  std::unique_ptr<curl_slist, SlistDeleter> connect_to;
  std::string ca_file, ca_dir;
  {
    std::lock_guard lock(g_routing_mutex);
    if (g_routing) {
      connect_to.reset(curl_slist_append(nullptr, fmt::format("::127.0.0.1:{}", g_routing->port).c_str()));
      curl_easy_setopt(c, CURLOPT_CONNECT_TO, connect_to.get());
      curl_easy_setopt(c, CURLOPT_CAINFO, g_routing->ca_file.c_str());
      curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
      curl_easy_setopt(c, CURLOPT_PROXY, "");  // a proxy from the environment would bypass the local server
      ca_file = g_routing->ca_file;
    } else {
      const char* file = nullptr;
      const char* dir = nullptr;
      curl_easy_getinfo(c, CURLINFO_CAINFO, &file);  // the client's own defaults: the system's
      curl_easy_getinfo(c, CURLINFO_CAPATH, &dir);
      ca_file = file ? file : "";
      ca_dir = dir ? dir : "";
    }
  }
  // The CA file is read once per process, not once per connection.
  TrustHold trusted;
  if (url_is_https(req.url) && !ca_file.empty()) trusted = trust_certificates_once(c, ca_file, ca_dir);

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  curl_slist* h = nullptr;
  for (const auto& hd : req.headers) h = curl_slist_append(h, (hd.name + ": " + hd.value).c_str());
  h = curl_slist_append(h, "Expect:");  // no 100-continue round trip
  headers.reset(h);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, MimeDeleter> mime;
  std::vector<PartReader> readers;
  if (!req.form.empty()) {
    mime.reset(curl_mime_init(c));
    readers.reserve(req.form.size());  // the client keeps a pointer to each reader
    for (const auto& part : req.form) {
      curl_mimepart* p = curl_mime_addpart(mime.get());
      curl_mime_name(p, part.name.c_str());
      PartReader& reader = readers.emplace_back(PartReader{part.borrowed.value_or(std::string_view(part.value)), 0});
      curl_mime_data_cb(p, static_cast<curl_off_t>(reader.text.size()), read_part, seek_part, nullptr, &reader);
      if (part.filename) curl_mime_filename(p, part.filename->c_str());
      if (part.content_type) curl_mime_type(p, part.content_type->c_str());
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  } else if (req.method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
  } else if (req.method != "GET") {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, req.method.c_str());
  }

  // A streamed body is read from the connection in pieces of this size, not the client's default
  // 16 KiB: a result file of hundreds of MB otherwise costs a read and a hand-over per 16 KiB.
  if (t.on_chunk) curl_easy_setopt(c, CURLOPT_BUFFERSIZE, kStreamReadBytes);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  if (t.go_on && *t.go_on) {
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  }
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);

  CURLcode code = curl_easy_perform(c);
  status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  connected = connection_established(c, req.url);
  if (code != CURLE_OK && errbuf[0]) last_error_text() = errbuf;
  else last_error_text().clear();
  return code;
}

}  // namespace

std::optional<std::string> Response::header(std::string_view name) const {
  auto lower = [](std::string_view s) {
    std::string o(s);
    for (auto& ch : o) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return o;
  };
  std::string want = lower(name);
  for (const auto& h : headers)
    if (lower(h.name) == want) return h.value;
  return std::nullopt;
}

namespace {
// A failure while following a redirect (a scheme that is not allowed, a loop, a target that cannot
// be reached) leaves the redirect's own status behind; it is no answer of the resource itself.
bool failed_in_redirect(const Request& req, long status) {
  return req.follow_redirects && status >= 300 && status <= 399;
}

std::string describe(CURLcode code) {
  std::string detail = last_error_text();
  std::string base = curl_easy_strerror(code);
  // The detail may name the URL; keep only what cannot carry a signed query string.
  if (detail.find('?') != std::string::npos) detail.clear();
  return detail.empty() ? base : base + ": " + detail;
}

// The failure of a transfer that did not end well, as its callers read it.
Error error_of(CURLcode code, const Transfer& t, bool connected) {
  Error e{describe(code), failed_while_connecting(code, connected), code == CURLE_OPERATION_TIMEDOUT};
  if (t.too_large) {
    e.text = fmt::format("the answer is larger than {} MiB", kMaxBodyBytes >> 20);
    e.too_large = true;
  } else if (code == CURLE_OUT_OF_MEMORY && !t.head_done) {
    // The client refuses a header line past its own limit with this code.
    e.text = "the answer's header is too large";
  }
  return e;
}

// Why the request cannot be sent as it is: a control character in its URL or in a header (of
// its own or of a form part) would end that line and let the rest be read as more of the request.
std::optional<Error> refusal(const Request& req) {
  auto refused = [](std::string what) {
    return Error{fmt::format("the request was not sent: its {} holds a control character", what)};
  };
  if (has_control_character(req.url) || has_control_character(req.method)) return refused("address");
  for (const auto& h : req.headers)
    if (has_control_character(h.name) || has_control_character(h.value))
      return refused(has_control_character(h.name) ? std::string("header name") : h.name + " header");
  for (const auto& part : req.form)
    if (has_control_character(part.name) || (part.filename && has_control_character(*part.filename)) ||
        (part.content_type && has_control_character(*part.content_type)))
      return refused("form part name");
  return std::nullopt;
}
}  // namespace

bool has_control_character(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::string& last_error_text() {
  thread_local std::string text;
  return text;
}

Session::Session() {
  global_init();
  // Without a handle (out of memory) the session keeps no connection: each request then makes
  // its own, and fails as a value when that cannot be made either.
  handle_ = curl_easy_init();
}

Session::~Session() {
  if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

std::expected<Response, Error> perform(const Request& req, Session* session) {
  if (auto refused = refusal(req)) return std::unexpected(std::move(*refused));
  Response resp;
  Transfer t;
  t.sink = &resp.body;
  t.headers = &resp.headers;
  long status = 0;
  bool connected = false;
  CURLcode code = run(req, t, status, connected, session);
  resp.status = status;
  if (code != CURLE_OK) {
    if (status == 0 || !t.head_done || failed_in_redirect(req, status))
      return std::unexpected(error_of(code, t, connected));
    resp.body_error = error_of(code, t, connected);
  }
  return resp;
}

std::expected<long, Error> perform_streaming(const Request& req, const std::function<bool(long)>& on_status,
                                             const std::function<bool(std::string_view)>& on_chunk,
                                             const std::function<bool()>& go_on) {
  if (auto refused = refusal(req)) return std::unexpected(std::move(*refused));
  std::vector<Header> headers;
  Transfer t;
  t.on_status = &on_status;
  t.on_chunk = &on_chunk;
  t.go_on = &go_on;
  t.headers = &headers;
  long status = 0;
  bool connected = false;
  CURLcode code = run(req, t, status, connected);
  if (!t.status_reported && status != 0 && !(code != CURLE_OK && failed_in_redirect(req, status))) {
    t.status_reported = true;
    on_status(status);  // an empty body still reports its status
  }
  if ((code == CURLE_WRITE_ERROR || code == CURLE_ABORTED_BY_CALLBACK) && t.stopped_by_caller) return status;
  if (code != CURLE_OK) return std::unexpected(error_of(code, t, connected));
  return status;
}

void set_test_routing(std::optional<TestRouting> routing) {
  std::lock_guard lock(g_routing_mutex);
  g_routing = std::move(routing);
}

void set_test_stall_time(std::optional<std::chrono::seconds> stall_time) {
  std::lock_guard lock(g_routing_mutex);
  g_stall_time = stall_time;
}

Request result_file_request(std::string url) {
  Request req;
  req.method = "GET";
  req.url = std::move(url);
  req.follow_redirects = true;  // no token travels with it, so following is safe
  req.allow_plain_http = true;
  return req;
}

std::string redact_url(std::string_view url) {
  auto cut = url.find_first_of("?#");
  return std::string(url.substr(0, cut));
}

namespace {
// The charset parameter of a Content-Type value, or empty.
std::string charset_of(std::string_view content_type) {
  std::string lower(content_type);
  for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  auto at = lower.find("charset=");
  if (at == std::string::npos) return {};
  std::string v = lower.substr(at + 8);
  v = v.substr(0, v.find(';'));
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}
}  // namespace

std::string decode_text(std::string_view bytes, std::string_view content_type) {
  std::string charset = charset_of(content_type);
  if (charset.empty() || charset == "utf-8" || charset == "utf8") return wire::utf8_lossy(bytes);
  icu::UnicodeString u(bytes.data(), static_cast<int32_t>(bytes.size()), charset.c_str());
  if (u.isBogus()) return wire::utf8_lossy(bytes);  // a charset we do not know: read it as UTF-8
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string decode_body(const Response& resp) {
  return decode_text(resp.body, resp.header("Content-Type").value_or(""));
}

}  // namespace velmorada::http
