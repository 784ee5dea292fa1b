/*
 * Sorts libcurl result codes into connection setup failures and everything else.
 */
#include "http/connect_failure.hpp"

#include <curl/curl.h>

namespace velmorada::http {

bool failed_while_connecting(int curl_code, bool connection_stood) {
  switch (static_cast<CURLcode>(curl_code)) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return true;
    // A timeout can strike at any stage, so only this code consults connection_stood: one that
    // hits while the body is arriving gives false.
    case CURLE_OPERATION_TIMEDOUT: return !connection_stood;
    default: return false;
  }
}

}  // namespace velmorada::http
