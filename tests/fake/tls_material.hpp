#pragma once
// A throwaway certificate authority and a server certificate signed by it, made in memory with
// OpenSSL for one fake server. Nothing here is ever trusted outside the test that made it.
#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace velmorada::testing::tls {

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

// The host names the server certificate answers for: the platform's store hosts (wildcard), the
// storage host of staged uploads and result files, a few custom-domain examples and the loopback.
const std::vector<std::string>& server_names();

struct Material {
  X509Ptr ca;
  KeyPtr ca_key;
  X509Ptr cert;
  KeyPtr key;
};

// A fresh CA and a server certificate for server_names() plus `extra_names`; throws
// std::runtime_error on failure.
Material make_material(const std::vector<std::string>& extra_names = {});
// A CA alone (for a trust store that must not accept the fake's certificate).
Material make_ca_only();

// Writes a certificate as PEM; throws on failure.
void write_pem(const X509* cert, const std::string& path);

}  // namespace velmorada::testing::tls
