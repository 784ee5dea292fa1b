#include "download/result_stream.hpp"

#include "http/http.hpp"
#include "shopify_error.hpp"
#include "utils/utils.hpp"
#include "wire/line_cutter.hpp"

namespace velmorada::download {

std::string status_text(long status) {
  if (status < 0 || status > 65535) return std::to_string(status);
  return status_with_reason(static_cast<std::uint16_t>(status));
}

StreamOutcome stream_lines(const std::string& url, const std::function<bool(long)>& on_ok_status,
                           const LineHandler& on_line) {
  http::Request req = http::result_file_request(url);

  StreamOutcome out;
  bool got_status = false;
  bool stopped = false;
  wire::LineCutter cutter;
  auto status_cb = [&](long status) {
    got_status = true;
    out.status = status;
    if (status < 200 || status > 299) {
      out.kind = StreamOutcome::Kind::BadStatus;
      stopped = true;
      return true;
    }
    if (!on_ok_status(status)) {
      out.kind = StreamOutcome::Kind::Stopped;
      stopped = true;
    }
    return true;
  };
  auto chunk_cb = [&](std::string_view chunk) {
    if (stopped) return false;
    if (!cutter.feed(chunk, [&](std::string_view line) { return on_line(line, false); })) {
      out.kind = StreamOutcome::Kind::Stopped;
      stopped = true;
      return false;
    }
    return true;
  };
  auto r = http::perform_streaming(req, status_cb, chunk_cb);
  if (!r) {
    out.error = utils::redact_signed_urls(r.error().text);
    if (!got_status) {
      out.kind = StreamOutcome::Kind::NotSent;
      return out;
    }
    if (!stopped) {
      out.kind = StreamOutcome::Kind::BodyFailed;
      return out;
    }
  }
  if (stopped) return out;
  if (!cutter.rest().empty() && !on_line(cutter.rest(), true)) out.kind = StreamOutcome::Kind::Stopped;
  return out;
}

}  // namespace velmorada::download
