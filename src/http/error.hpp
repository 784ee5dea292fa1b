#pragma once
// The one failure of the HTTP client: no answer, or an answer whose body could not be read. Callers
// branch on its kind (the graphql client gives each its own text); error::from gives its text alone.
#include <string>

namespace velmorada::http {

struct Error {
  std::string text{};
  // The failure came before the connection stood: name lookup, TCP connect, TLS handshake, or
  // the time limit reached before any of them completed (decided from the client's result code).
  bool while_connecting = false;
  // The server stopped answering: a time limit or the stall limit ran out.
  bool timed_out = false;
  // The body went past kMaxBodyBytes; what had arrived is dropped.
  bool too_large = false;
};

}  // namespace velmorada::http
