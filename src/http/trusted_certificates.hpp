#pragma once
// The CA certificates TLS connections are checked against, read from their file once per process.
// The client would otherwise read and parse the whole file for every connection: the system
// bundle (about 150 certificates) takes tens of milliseconds each time, and a download opens
// several connections. Each connection still gets a certificate store of its own, filled with
// the certificates read once, in the file's order, as the client's own reading would fill it.
#include <memory>
#include <string>

namespace velmorada::http {

// Keeps the certificates read while a transfer may still connect with them.
using TrustHold = std::shared_ptr<const void>;

// Sets the transfer `curl` (a CURL*) up to trust the certificates of `ca_file`, and those of the
// hashed directory `ca_dir` when it is not empty, looked up there as the client does. Keep the
// answer until the transfer is over. None when the file cannot be read or holds nothing: the
// transfer is then left to read it itself, so it fails (or not) exactly as it would have.
TrustHold trust_certificates_once(void* curl, const std::string& ca_file, const std::string& ca_dir);

}  // namespace velmorada::http
