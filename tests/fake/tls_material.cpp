/*
 * Builds X.509 certificates in memory through OpenSSL and hands them over with their keys in
 * owning pointers. make_ca_only makes a self-signed authority; make_material starts from one and
 * has it sign a server certificate. Both go through make_cert, where a null issuer means
 * self-signed. Failures passed to check() become exceptions, and the owning pointers then free the
 * keys and certificates made so far.
 */
#include "tls_material.hpp"

#include <cstdio>
#include <stdexcept>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

namespace velmorada::testing::tls {
namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what + " failed");
}

KeyPtr make_key() {
  // P-256 keys take a millisecond to make, so every fake can have its own.
  KeyPtr key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation");
  return key;
}

// The context gives OpenSSL both certificates, because "hash" is computed from the subject's
// public key and "keyid" is taken from the issuer. The public key must therefore be set before
// this is called.
void add_ext(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  check(ext != nullptr, "extension");
  check(X509_add_ext(cert, ext, -1) == 1, "adding extension");
  // X509_add_ext stores its own copy, so this one is still ours to free.
  X509_EXTENSION_free(ext);
}

// For a self-signed certificate pass null for both issuer and issuer_key. `names` is used only
// when is_ca is false.
X509Ptr make_cert(EVP_PKEY* key, const std::string& common_name, X509* issuer, EVP_PKEY* issuer_key, bool is_ca,
                  const std::vector<std::string>& names) {
  X509Ptr cert(X509_new());
  check(cert != nullptr, "X509_new");
  X509* x = cert.get();
  // The field counts from zero, so 2 means version 3, the version that allows extensions.
  check(X509_set_version(x, 2) == 1, "version");
  unsigned char serial_bytes[16];
  check(RAND_bytes(serial_bytes, sizeof serial_bytes) == 1, "serial");
  // With the top bit clear the number fits 16 bytes as a positive DER integer; a first byte of
  // 0xFF becomes 0x7F, where otherwise a leading zero byte would be added.
  serial_bytes[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial_bytes, sizeof serial_bytes, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x));
  BN_free(bn);
  // Starting a day back tolerates a clock that runs somewhat behind; the end lies 30 days from
  // now.
  X509_gmtime_adj(X509_getm_notBefore(x), -24 * 3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 30L * 24 * 3600);
  check(X509_set_pubkey(x, key) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Velmorada tests"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name.c_str()), -1,
                             -1, 0);
  // A self-signed certificate takes its issuer name from its own subject, so the subject must be
  // filled in before this point.
  X509* signer = issuer ? issuer : x;
  check(X509_set_issuer_name(x, X509_get_subject_name(signer)) == 1, "issuer");
  if (is_ca) {
    add_ext(x, signer, NID_basic_constraints, "critical,CA:TRUE");
    add_ext(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_ext(x, signer, NID_subject_key_identifier, "hash");
  } else {
    add_ext(x, signer, NID_basic_constraints, "critical,CA:FALSE");
    add_ext(x, signer, NID_key_usage, "critical,digitalSignature");
    add_ext(x, signer, NID_ext_key_usage, "serverAuth");
    add_ext(x, signer, NID_subject_key_identifier, "hash");
    // This copies the issuer's subject key identifier, which is why the CA branch adds one; with
    // "always", a missing identifier is an error.
    add_ext(x, signer, NID_authority_key_identifier, "keyid:always");
    std::string san;
    for (const auto& n : names) {
      if (!san.empty()) san += ",";
      bool ip = n.find_first_not_of("0123456789.") == std::string::npos || n.find(':') != std::string::npos;
      san += (ip ? "IP:" : "DNS:") + n;
    }
    add_ext(x, signer, NID_subject_alt_name, san);
  }
  // Signing comes last because the signature covers all the fields and extensions above. X509_sign
  // returns the signature's length, hence the test for more than zero.
  check(X509_sign(x, issuer_key ? issuer_key : key, EVP_sha256()) > 0, "signing");
  return cert;
}

}  // namespace

const std::vector<std::string>& server_names() {
  // A wildcard stands for a single label, so "*.example.com" does not cover "example.com" and the
  // bare name has its own entry.
  static const std::vector<std::string> names = {"*.myshopify.com",
                                                 "myshopify.com",
                                                 "test-shop.myshopify.com",
                                                 "storage.test",
                                                 "*.storage.test",
                                                 "storage.googleapis.com",
                                                 "shopify-staged-uploads.storage.googleapis.com",
                                                 "cdn.shopify.com",
                                                 "shop.example.com",
                                                 "www.example.com",
                                                 "*.example.com",
                                                 "example.com",
                                                 "*.example.org",
                                                 "example.org",
                                                 "*.example.net",
                                                 "example.net",
                                                 "custom.test",
                                                 "shop.test",
                                                 "store.test",
                                                 "vanity.test",
                                                 "localhost",
                                                 "127.0.0.1",
                                                 "::1"};
  return names;
}

Material make_ca_only() {
  Material m;
  m.ca_key = make_key();
  m.ca = make_cert(m.ca_key.get(), "Velmorada throwaway test CA", nullptr, nullptr, true, {});
  return m;
}

Material make_material(const std::vector<std::string>& extra_names) {
  Material m = make_ca_only();
  m.key = make_key();
  // A copy, so the extra names of one fake do not reach the shared list.
  std::vector<std::string> names = server_names();
  names.insert(names.end(), extra_names.begin(), extra_names.end());
  m.cert = make_cert(m.key.get(), "test-shop.myshopify.com", m.ca.get(), m.ca_key.get(), false, names);
  return m;
}

void write_pem(const X509* cert, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  check(f != nullptr, "opening the PEM file");
  bool ok = PEM_write_X509(f, cert) == 1;
  // The file is closed before the result is checked, since check() may throw and would leave it
  // open.
  std::fclose(f);
  check(ok, "writing the PEM file");
}

}  // namespace velmorada::testing::tls
