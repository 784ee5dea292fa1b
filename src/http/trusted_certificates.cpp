#include "http/trusted_certificates.hpp"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace velmorada::http {
namespace {

// What one CA file held when it was read: its certificates and revocation lists in the file's
// order, and the file's size and change time then, so a file replaced meanwhile is read again.
struct CaFile {
  struct Entry {
    X509* cert = nullptr;
    X509_CRL* crl = nullptr;
  };
  std::vector<Entry> entries;
  std::string dir;
  off_t size = 0;
  timespec changed{};

  CaFile() = default;
  CaFile(const CaFile&) = delete;
  CaFile& operator=(const CaFile&) = delete;
  ~CaFile() {
    for (const Entry& e : entries) {
      X509_free(e.cert);
      X509_CRL_free(e.crl);
    }
  }
  bool same_file(const struct stat& st) const {
    return st.st_size == size && st.st_ctim.tv_sec == changed.tv_sec && st.st_ctim.tv_nsec == changed.tv_nsec;
  }
};

// Reads the file as the client's own loading does (PEM certificates and revocation lists).
std::shared_ptr<const CaFile> read_ca_file(const std::string& path, const std::string& dir, const struct stat& st) {
  std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_file(path.c_str(), "r"), BIO_free);
  if (!in) return nullptr;
  STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(in.get(), nullptr, nullptr, const_cast<char*>(""));
  if (!infos) return nullptr;
  auto file = std::make_shared<CaFile>();
  file->dir = dir;
  file->size = st.st_size;
  file->changed = st.st_ctim;
  for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
    X509_INFO* info = sk_X509_INFO_value(infos, i);
    CaFile::Entry e;
    if (info->x509 && X509_up_ref(info->x509)) e.cert = info->x509;
    if (info->crl && X509_CRL_up_ref(info->crl)) e.crl = info->crl;
    if (e.cert || e.crl) file->entries.push_back(e);
  }
  sk_X509_INFO_pop_free(infos, X509_INFO_free);
  if (file->entries.empty()) return nullptr;
  return file;
}

std::mutex g_mutex;
// The files read, by (file, directory). One replaced meanwhile stays alive while a transfer holds it.
std::map<std::pair<std::string, std::string>, std::shared_ptr<const CaFile>> g_files;

std::shared_ptr<const CaFile> ca_file_for(const std::string& path, const std::string& dir) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return nullptr;
  std::lock_guard lock(g_mutex);
  auto& kept = g_files[{path, dir}];
  if (!kept || !kept->same_file(st)) kept = read_ca_file(path, dir, st);
  return kept;
}

// Fills the new connection's own store before its handshake: the certificates in the file's
// order, then the directory, as the client would have loaded them.
CURLcode fill_store(CURL*, void* ssl_ctx, void* data) {
  const auto* file = static_cast<const CaFile*>(data);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  for (const CaFile::Entry& e : file->entries) {
    if (e.cert && !X509_STORE_add_cert(store, e.cert)) return CURLE_SSL_CACERT_BADFILE;
    if (e.crl && !X509_STORE_add_crl(store, e.crl)) return CURLE_SSL_CACERT_BADFILE;
  }
  // A directory that cannot be used is passed over, as the client passes it over.
  if (!file->dir.empty()) (void)X509_STORE_load_path(store, file->dir.c_str());
  return CURLE_OK;
}

}  // namespace

TrustHold trust_certificates_once(void* curl, const std::string& ca_file, const std::string& ca_dir) {
  std::shared_ptr<const CaFile> file = ca_file_for(ca_file, ca_dir);
  if (!file) return nullptr;
  CURL* c = static_cast<CURL*>(curl);
  curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(c, CURLOPT_CA_CACHE_TIMEOUT, 0L);  // each connection's store is its own
  curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, fill_store);
  curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, const_cast<CaFile*>(file.get()));
  return file;
}

}  // namespace velmorada::http
