#pragma once
// One socket read per TLS record instead of two. Without read-ahead, OpenSSL asks its read BIO for
// exactly a record's 5-byte header and then for exactly its body, so each record of a long
// transfer costs a system call of 5 bytes besides the one of its body.
//
// The filter here sits between OpenSSL and the client's own read BIO: whenever it must read, it
// asks for what OpenSSL asked plus the next record's header, and hands that header over at the
// next ask without reading. It never holds more than those 5 bytes past what OpenSSL asked for,
// and no record fits in 5 bytes (a header and at least one byte of body), so it never holds a
// whole record: the rest of whatever it holds is still to come on the socket, which therefore
// becomes readable again. That matters because the client asks OpenSSL only for decrypted bytes
// (SSL_pending) and otherwise waits on the socket; a filter buffering more freely (or OpenSSL's own
// read-ahead) could keep a transfer's last records where nobody looks, and the transfer would wait
// for a socket that holds nothing more.
#include <curl/curl.h>
#include <openssl/types.h>

namespace velmorada::http {

// A new read filter over `next`, which it reads and gives a reference of its own to (freed with
// the filter by BIO_free_all). Null when out of memory.
BIO* new_record_read_ahead(BIO* next);

// Puts the filter in front of the read BIO of the transfer's TLS connection, unless it is there
// already (a kept connection, a redirect to the same host). Only between the client's reads of the
// connection, such as from a header callback. Nothing for a plain http transfer, or for a TLS
// library other than OpenSSL.
void read_record_headers_ahead(CURL* curl);

}  // namespace velmorada::http
