#pragma once
// Fetching a bulk operation's result file as a stream of lines. The URL is signed (its query
// string grants access), so the request carries no token, plain http and https are the only
// protocols for it and its redirects, and no error text ever shows the query string.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/transfer_thread.hpp"
#include "wire/block.hpp"

namespace velmorada::download {

struct StreamOutcome {
  enum class Kind {
    Done,        // the whole body was read and every line handled
    NotSent,     // no response arrived (unparsable URL, connection refused, TLS failure ...)
    BadStatus,   // a status outside 200..299
    BodyFailed,  // the transfer broke or ended short after the status
    Stopped,     // a line handler stopped the pass (its own reason is the caller's)
  };
  Kind kind = Kind::Done;
  long status = 0;
  std::string error;       // the client's text for NotSent and BodyFailed, without any query string
  bool timed_out = false;  // NotSent or BodyFailed because the server stopped answering

  // Whether fetching the file again may give what this transfer did not: a status that says
  // "later" (408, 429, 5xx) or a connection cut mid-body. A refused or unreachable address, a
  // refusing status or a server that stalled would only do the same again, at the same cost.
  bool worth_fetching_again() const;
};

// `on_ok_status` runs once a 2xx status has arrived, before the first line (false stops).
// `on_line` gets each line without its LF, and last the bytes after the final LF (when there are
// any) with `trailing` set; false stops.
// `on_body`, when given, gets the body itself piece by piece as it arrives, each piece before its lines.
// The lines of a piece lie in it (all but one that began in the piece before), so whoever holds the
// piece may keep its lines past their handler without copying them; the piece is filled again
// once nobody holds it.
using BodyPiece = std::shared_ptr<const wire::Block>;
using LineHandler = std::function<bool(std::string_view line, bool trailing)>;
using BodyHandler = std::function<void(const BodyPiece& piece)>;
StreamOutcome stream_lines(const std::string& url, const std::function<bool(long)>& on_ok_status,
                           const LineHandler& on_line, const BodyHandler& on_body = {});

// The file's transfer started before its reader is ready for it (while the store is still asked
// about the operation), so that its connection, TLS and first blocks are done by then. The reader
// takes it over once; one never taken is stopped and waited for when it goes.
using StartedTransfer = std::unique_ptr<http::TransferThread>;
StartedTransfer start_transfer(const std::string& url);
// As above, with the lines of a transfer already under way.
StreamOutcome stream_lines(StartedTransfer transfer, const std::function<bool(long)>& on_ok_status,
                           const LineHandler& on_line, const BodyHandler& on_body = {});

// "403 Forbidden".
std::string status_text(long status);

}  // namespace velmorada::download
