#pragma once
// Whether a transfer failed while its connection was being set up: host-name lookup, TCP connect,
// TLS handshake, or the time limit running out before the connection stood. Callers that word a
// failure for the user ("that address cannot be reached") read this instead of the client's text.
namespace velmorada::http {

// `curl_code` is the transfer's CURLcode; `connection_stood` whether the TLS handshake (for https)
// or the TCP connect (for http) had completed when it ended.
bool failed_while_connecting(int curl_code, bool connection_stood);

}  // namespace velmorada::http
