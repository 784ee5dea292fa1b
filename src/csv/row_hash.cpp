#include "csv/row_hash.hpp"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace velmorada::csv {
namespace {

struct CtxDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// The digest is looked up once: an implicit lookup on every init takes the provider's locks, and
// an export hashes every row it writes.
const EVP_MD* sha256() {
  static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (!md) throw std::runtime_error("sha256 unavailable");
  return md;
}

// One digest context per thread, reset for every row.
EVP_MD_CTX* thread_ctx() {
  thread_local std::unique_ptr<EVP_MD_CTX, CtxDeleter> ctx(EVP_MD_CTX_new());
  if (!ctx) throw std::bad_alloc();
  return ctx.get();
}

// The fields joined with the separator in a buffer kept per thread, then one digest update: an
// update per field costs more than the copy on rows of short cells.
template <class Field>
void digest(std::span<const Field> fields, char* out) {
  static constexpr char kSeparator = 0x1F;
  static constexpr char kHex[] = "0123456789abcdef";
  thread_local std::string joined;
  joined.clear();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) joined += kSeparator;
    joined += std::string_view(fields[i]);
  }
  EVP_MD_CTX* ctx = thread_ctx();
  if (EVP_DigestInit_ex(ctx, sha256(), nullptr) != 1) throw std::runtime_error("sha256 init failed");
  EVP_DigestUpdate(ctx, joined.data(), joined.size());
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx, md, &len) != 1) throw std::runtime_error("sha256 final failed");
  for (int i = 0; i < 8; ++i) {
    out[2 * i] = kHex[md[i] >> 4];
    out[2 * i + 1] = kHex[md[i] & 0x0F];
  }
}

template <class Field>
std::string digest(std::span<const Field> fields) {
  std::string out(16, '0');
  digest(fields, out.data());
  return out;
}

}  // namespace

std::string row_hash(std::span<const std::string> fields) { return digest(fields); }
std::string row_hash(std::span<const std::string_view> fields) { return digest(fields); }
void row_hash_into(std::span<const std::string_view> fields, char (&out)[16]) { digest(fields, out); }

}  // namespace velmorada::csv
