#pragma once
// The one HTTP client of the native side (libcurl). Production requests always go to the URL's own
// host over TLS with certificate checks against the system trust store. Only test programs may
// route connections to a local server (set_test_routing), keeping URL, Host and SNI unchanged.
#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/error.hpp"

namespace velmorada::http {

struct Header {
  std::string name{};
  std::string value{};
};

// One part of a multipart/form-data body; parts are sent in order.
struct FormPart {
  std::string name{};
  std::string value{};                    // the field's text, or the file's content
  std::optional<std::string> filename{};  // set for a file part
  std::optional<std::string> content_type{};
  // The content held by the caller, sent from there without a copy in place of `value` (a file
  // of hundreds of MB); the text must outlive the request.
  std::optional<std::string_view> borrowed{};
};

struct Request {
  std::string method = "GET";
  std::string url{};
  std::vector<Header> headers{};
  std::string body{};
  std::vector<FormPart> form{};   // when not empty, sent as multipart/form-data instead of `body`
  bool follow_redirects = false;  // requests that carry a token never follow
  bool allow_plain_http = false;  // only for result files and staged uploads, never with a token
  // Gives up after this long (connection and answer together); without it, a transfer takes as
  // long as it keeps moving.
  std::optional<std::chrono::milliseconds> timeout{};
};

// No request waits for ever on a server that stopped answering: each gives up when its
// connection has not stood after kConnectTimeout, or when less than kStallBytesPerSecond arrive
// for kStallTime, however long the whole transfer takes.
inline constexpr std::chrono::seconds kConnectTimeout{30};
inline constexpr long kStallBytesPerSecond = 1024;
inline constexpr std::chrono::seconds kStallTime{60};

// The most a body read whole into memory (perform) may hold once decoded: far above any answer
// the store gives, and a compressed answer that would expand past it fails while it is read.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 20;

// Whether `text` holds a control character (CR, LF, NUL, DEL and the others below U+0020). Such a
// text never goes into a request line or header: it could end the header and start another.
bool has_control_character(std::string_view text);

// The request for a bulk operation's result file behind its signed link: a GET without any
// header of ours (the link grants the access, no token travels), redirects followed within http
// and https, and given up when it stalls. Every reader of a result file uses it.
Request result_file_request(std::string url);

struct Response {
  long status = 0;
  std::vector<Header> headers{};
  std::string body{};
  // Set when the response head arrived but reading the body failed (connection cut, short body,
  // stall, too large).
  std::optional<Error> body_error{};
  std::optional<std::string> header(std::string_view name) const;  // case-insensitive, first match
};

// Keeps the connection of one request open for the next of the same sequence (the same host), so
// those skip the TCP and TLS setup. Only for read-only queries: a request on a kept connection
// that the server closed meanwhile is sent again on a new one. Used by one thread at a time.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  void* handle() const { return handle_; }

 private:
  void* handle_;
};

// Sends the request and reads the whole body (at most kMaxBodyBytes). Fails only when no response
// head arrived, or when the request was not sent because its URL or a header holds a control
// character. With `session`, the request goes over its kept connection when there is one.
std::expected<Response, Error> perform(const Request& req, Session* session = nullptr);

// Sends the request and hands the body to `on_chunk` as it arrives (return false to stop).
// `on_status` is called once with the status before the first chunk; return false to skip the body.
// `go_on`, when given, is asked now and then (at least about once a second), also while the
// connection is made and the head awaited; false stops as `on_chunk` does, so a transfer no longer
// wanted ends without waiting for a slow server's first bytes.
// Answers the status (0 when stopped before the head); fails when no head arrived or the transfer
// broke or ended short.
std::expected<long, Error> perform_streaming(const Request& req, const std::function<bool(long)>& on_status,
                                             const std::function<bool(std::string_view)>& on_chunk,
                                             const std::function<bool()>& go_on = {});

// Test-only routing: every connection goes to 127.0.0.1:`port`, trusting `ca_file` instead of the
// system store. Nothing in the application calls this; the test programs do.
struct TestRouting {
  int port = 0;
  std::string ca_file{};
};
void set_test_routing(std::optional<TestRouting> routing);
// Test-only: how long a stalled transfer, or a connection that does not stand, is waited for,
// instead of kStallTime and kConnectTimeout.
void set_test_stall_time(std::optional<std::chrono::seconds> stall_time);

// The URL without its query string and fragment, for logs (signed links carry secrets there).
std::string redact_url(std::string_view url);

// The body as UTF-8 text, decoded by the charset its Content-Type names (UTF-8 when it names none
// or one that is unknown); undecodable bytes become U+FFFD.
std::string decode_body(const Response& resp);
std::string decode_text(std::string_view bytes, std::string_view content_type);

}  // namespace velmorada::http
