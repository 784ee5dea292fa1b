#include "http/record_read_ahead.hpp"

#include <openssl/bio.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace velmorada::http {
namespace {

constexpr int kHeaderBytes = SSL3_RT_HEADER_LENGTH;
// The longest ask read ahead of: a whole record body. A longer ask (none that OpenSSL makes with
// its default buffers) is passed on as it is.
constexpr int kRoom = SSL3_RT_MAX_ENCRYPTED_LENGTH + kHeaderBytes;

struct ReadAhead {
  char held[kHeaderBytes];
  int held_at = 0;
  int held_end = 0;
  // Where a read lands before it is split between the ask and `held`: the client's BIO reads
  // into one buffer, and OpenSSL's header and body go to places of its own.
  std::unique_ptr<char[]> room;
};

int read_ahead(BIO* b, char* out, int want) {
  auto* s = static_cast<ReadAhead*>(BIO_get_data(b));
  BIO* next = BIO_next(b);
  BIO_clear_retry_flags(b);
  if (!out || want <= 0 || !next) return 0;
  if (s->held_at < s->held_end) {
    // Held bytes come first, also at the end of the stream, before the end is read.
    const int n = std::min(want, s->held_end - s->held_at);
    std::memcpy(out, s->held + s->held_at, static_cast<std::size_t>(n));
    s->held_at += n;
    return n;
  }
  if (want > kRoom - kHeaderBytes) {
    const int got = BIO_read(next, out, want);
    BIO_copy_next_retry(b);
    return got;
  }
  if (!s->room) s->room = std::make_unique_for_overwrite<char[]>(kRoom);
  const int got = BIO_read(next, s->room.get(), want + kHeaderBytes);
  BIO_copy_next_retry(b);
  if (got <= 0) return got;
  const int n = std::min(got, want);
  std::memcpy(out, s->room.get(), static_cast<std::size_t>(n));
  std::memcpy(s->held, s->room.get() + n, static_cast<std::size_t>(got - n));
  s->held_at = 0;
  s->held_end = got - n;
  return n;
}

long control(BIO* b, int cmd, long num, void* ptr) {
  const auto* s = static_cast<const ReadAhead*>(BIO_get_data(b));
  BIO* next = BIO_next(b);
  const long held = s->held_end - s->held_at;
  if (cmd == BIO_CTRL_EOF && held > 0) return 0;
  long passed = next ? BIO_ctrl(next, cmd, num, ptr) : 0;
  if (cmd == BIO_CTRL_PENDING) passed += held;
  return passed;
}

int create(BIO* b) {
  auto* s = new (std::nothrow) ReadAhead;
  if (!s) return 0;
  BIO_set_data(b, s);
  BIO_set_init(b, 1);
  return 1;
}

int destroy(BIO* b) {
  delete static_cast<ReadAhead*>(BIO_get_data(b));
  BIO_set_data(b, nullptr);
  return 1;
}

// Made once and kept for the process: every connection's filter uses it.
struct Method {
  int type = BIO_get_new_index() | BIO_TYPE_FILTER;
  BIO_METHOD* m = nullptr;
  Method() {
    m = BIO_meth_new(type, "record read-ahead");
    if (m && !(BIO_meth_set_read(m, read_ahead) && BIO_meth_set_ctrl(m, control) && BIO_meth_set_create(m, create) &&
               BIO_meth_set_destroy(m, destroy))) {
      BIO_meth_free(m);
      m = nullptr;
    }
  }
};

const Method& method() {
  static const Method made;
  return made;
}

}  // namespace

BIO* new_record_read_ahead(BIO* next) {
  if (!method().m || !next) return nullptr;
  BIO* b = BIO_new(method().m);
  if (!b) return nullptr;
  if (!BIO_up_ref(next)) {
    BIO_free(b);
    return nullptr;
  }
  BIO_set_next(b, next);
  return b;
}

void read_record_headers_ahead(CURL* curl) {
  curl_tlssessioninfo* info = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_TLS_SSL_PTR, &info) != CURLE_OK || !info ||
      info->backend != CURLSSLBACKEND_OPENSSL || !info->internals)
    return;
  SSL* ssl = static_cast<SSL*>(info->internals);
  BIO* rbio = SSL_get_rbio(ssl);
  if (!rbio || BIO_method_type(rbio) == method().type) return;
  // The client set one BIO as both ends: the filter takes a reference of its own for its read end,
  // and setting the filter as the read end gives up the SSL's reference for that end.
  if (BIO* filter = new_record_read_ahead(rbio)) SSL_set0_rbio(ssl, filter);
}

}  // namespace velmorada::http
