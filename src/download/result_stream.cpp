#include "download/result_stream.hpp"

#include <mutex>
#include <optional>
#include <vector>

#include "error/shopify_error.hpp"
#include "http/http.hpp"
#include "http/transfer_thread.hpp"
#include "log/redact.hpp"
#include "wire/line_cutter.hpp"

namespace velmorada::download {

std::string status_text(long status) {
  if (status < 0 || status > 65535) return std::to_string(status);
  return status_with_reason(static_cast<std::uint16_t>(status));
}

namespace {

// The pieces given back by whoever held them last, on whichever thread that was, until the
// transfer takes them to fill again. It lives as long as a piece is held, so a piece held after
// the transfer has ended is simply freed.
struct GivenBack {
  std::mutex mutex;
  std::vector<wire::Block> pieces;
};

BodyPiece lend(wire::Block block, const std::shared_ptr<GivenBack>& given_back) {
  return BodyPiece(new wire::Block(std::move(block)), [given_back](const wire::Block* piece) {
    wire::Block* owned = const_cast<wire::Block*>(piece);  // made here, so never truly const
    {
      std::lock_guard lock(given_back->mutex);
      given_back->pieces.push_back(std::move(*owned));
    }
    delete owned;
  });
}

}  // namespace

bool StreamOutcome::worth_fetching_again() const {
  switch (kind) {
    case Kind::Done:
    case Kind::Stopped: return true;  // the transfer itself went well
    case Kind::NotSent: return false;
    case Kind::BadStatus: return status == 408 || status == 429 || (status >= 500 && status <= 599);
    case Kind::BodyFailed: return !timed_out;
  }
  return false;
}

StartedTransfer start_transfer(const std::string& url) {
  return std::make_unique<http::TransferThread>(http::result_file_request(url));
}

StreamOutcome stream_lines(const std::string& url, const std::function<bool(long)>& on_ok_status,
                           const LineHandler& on_line, const BodyHandler& on_body) {
  return stream_lines(start_transfer(url), on_ok_status, on_line, on_body);
}

StreamOutcome stream_lines(StartedTransfer started, const std::function<bool(long)>& on_ok_status,
                           const LineHandler& on_line, const BodyHandler& on_body) {
  // The transfer and its TLS run on a thread of their own while this one handles the lines, so
  // the two overlap; the status goes over with the body, so both handlers run on this thread.
  http::TransferThread& transfer = *started;

  StreamOutcome out;
  bool got_status = false;
  bool stopped = false;
  auto take_status = [&] {
    if (got_status) return;
    std::optional<long> status = transfer.status();
    if (!status) return;
    got_status = true;
    out.status = *status;
    if (*status < 200 || *status > 299) {
      out.kind = StreamOutcome::Kind::BadStatus;
      stopped = true;
    } else if (!on_ok_status(*status)) {
      out.kind = StreamOutcome::Kind::Stopped;
      stopped = true;
    }
  };
  wire::LineCutter cutter;
  auto given_back = std::make_shared<GivenBack>();
  std::vector<wire::Block> refill;
  while (std::optional<wire::Block> block = transfer.take()) {
    take_status();  // a body's status always arrives before its first byte
    if (stopped) {
      transfer.recycle(std::move(*block));
    } else if (on_body) {
      BodyPiece piece = lend(std::move(*block), given_back);
      on_body(piece);
      if (!cutter.feed(*piece, [&](std::string_view line) { return on_line(line, false); })) stopped = true;
    } else {
      if (!cutter.feed(*block, [&](std::string_view line) { return on_line(line, false); })) stopped = true;
      transfer.recycle(std::move(*block));
    }
    {
      std::lock_guard lock(given_back->mutex);
      refill.swap(given_back->pieces);
    }
    for (wire::Block& piece : refill) transfer.recycle(std::move(piece));
    refill.clear();
    if (stopped) {
      if (out.kind == StreamOutcome::Kind::Done) out.kind = StreamOutcome::Kind::Stopped;
      transfer.stop();
    }
  }
  std::expected<long, http::Error> done = transfer.finish();
  take_status();  // an empty body, or a failure after the head

  if (!done) {
    out.error = log::redact_signed_urls(done.error().text);
    out.timed_out = done.error().timed_out;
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
