// The read filter under OpenSSL that reads each TLS record's header along with the read before it.
// Whatever the socket hands over at once, the reader above must get exactly the stream's bytes,
// the held bytes before the end of the stream, and never more held than the next header: a whole
// record held there is one the client never asks for while it waits on a quiet socket.
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/err.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fake/fake_admin.hpp"
#include "http/http.hpp"
#include "http/record_read_ahead.hpp"
#include "support/event.hpp"

using namespace velmorada;
using namespace velmorada::testing;

namespace {

constexpr int kHeader = 5;

// TLS-shaped records with bodies of these lengths (a 1-byte change-cipher-spec, a 2-byte alert, the
// shortest encrypted records and a full one), each body of bytes of its own.
struct Stream {
  std::string bytes;
  std::vector<std::size_t> starts;  // where each record begins
};

Stream records(const std::vector<int>& bodies) {
  Stream s;
  for (std::size_t r = 0; r < bodies.size(); ++r) {
    s.starts.push_back(s.bytes.size());
    const int n = bodies[r];
    s.bytes += {'\x17', '\x03', '\x03', static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)};
    for (int i = 0; i < n; ++i) s.bytes += static_cast<char>('a' + (r * 7 + static_cast<std::size_t>(i)) % 26);
  }
  return s;
}

// The socket under the filter: it hands over the stream's bytes, at most `most` per read (0: any
// number), goes quiet once (a read gets EAGAIN) at each of `quiet_at`, and ends at `end`.
struct Socket {
  std::string bytes;
  std::size_t end = 0;
  std::set<std::size_t> quiet_at{};
  std::size_t most = 0;
  std::size_t at = 0;
  int reads = 0;
};

int socket_read(BIO* b, char* out, int want) {
  auto* s = static_cast<Socket*>(BIO_get_data(b));
  BIO_clear_retry_flags(b);
  ++s->reads;
  if (s->quiet_at.erase(s->at)) {
    BIO_set_retry_read(b);
    return -1;
  }
  if (s->at == s->end) return 0;
  auto next_quiet = s->quiet_at.upper_bound(s->at);
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(want), s->end - s->at);
  if (next_quiet != s->quiet_at.end()) n = std::min(n, *next_quiet - s->at);
  if (s->most) n = std::min(n, s->most);
  std::copy_n(s->bytes.data() + s->at, n, out);
  s->at += n;
  return static_cast<int>(n);
}

long socket_ctrl(BIO* b, int cmd, long, void*) {
  const auto* s = static_cast<const Socket*>(BIO_get_data(b));
  if (cmd == BIO_CTRL_EOF) return s->at == s->end;
  return 0;
}

struct BioFreeAll {
  void operator()(BIO* b) const { BIO_free_all(b); }
};

std::unique_ptr<BIO, BioFreeAll> socket_bio(Socket& socket) {
  static BIO_METHOD* const method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "test socket");
    BIO_meth_set_read(m, socket_read);
    BIO_meth_set_ctrl(m, socket_ctrl);
    BIO_meth_set_create(m, [](BIO* b) {
      BIO_set_init(b, 1);
      return 1;
    });
    return m;
  }();
  std::unique_ptr<BIO, BioFreeAll> b(BIO_new(method));
  BIO_set_data(b.get(), &socket);
  return b;
}

// Reads `socket` through the filter as OpenSSL does without read-ahead: a record's header, then
// exactly its body, each asked again for what a short read left; at EAGAIN it waits for the socket
// (which here is at once readable again). Fails the test at the first read that breaks the rules.
std::string read_as_openssl(Socket& socket, const Stream& stream) {
  auto under = socket_bio(socket);
  std::unique_ptr<BIO, BioFreeAll> filter(http::new_record_read_ahead(under.get()));
  if (!filter) {
    ADD_FAILURE() << "no filter";
    return {};
  }
  std::string seen;
  std::size_t record = 0;
  for (;;) {
    // The filter must never hold the whole of the next record (at least a header and one byte).
    if (record < stream.starts.size()) {
      const std::size_t next_size =
          (record + 1 < stream.starts.size() ? stream.starts[record + 1] : stream.bytes.size()) - stream.starts[record];
      EXPECT_LT(static_cast<std::size_t>(BIO_pending(filter.get())), next_size)
          << "a whole record held at " << seen.size();
    }
    std::size_t want = kHeader;
    for (int part = 0; part < 2; ++part) {
      std::size_t got = 0;
      while (got < want) {
        std::string room(want - got, '\0');
        const int ask = static_cast<int>(room.size());
        const int n = BIO_read(filter.get(), room.data(), ask);
        const long held = BIO_pending(filter.get());
        EXPECT_LE(held, kHeader) << "held past the ask at " << seen.size();
        if (held > 0) {
          EXPECT_EQ(n, ask) << "held bytes while handing over less than asked at " << seen.size();
          EXPECT_EQ(BIO_eof(filter.get()), 0) << "the end reported with bytes held";
        }
        if (n > 0) {
          seen.append(room.data(), static_cast<std::size_t>(n));
          got += static_cast<std::size_t>(n);
        } else if (n < 0) {
          EXPECT_TRUE(BIO_should_retry(filter.get()) && BIO_should_read(filter.get())) << "a failure, not EAGAIN";
          EXPECT_EQ(held, 0) << "EAGAIN with bytes held at " << seen.size();
          if (!BIO_should_retry(filter.get())) return seen;
        } else {
          return seen;  // the end of the stream
        }
      }
      if (part == 0) {
        const auto* h = reinterpret_cast<const unsigned char*>(seen.data() + seen.size() - kHeader);
        want = static_cast<std::size_t>(h[3] << 8 | h[4]);
      }
    }
    ++record;
  }
}

}  // namespace

TEST(RecordReadAhead, TheReaderGetsTheStreamsBytesHoweverTheSocketCutsThem) {
  const std::vector<int> bodies = {1, 2, 17, 300, 16401, 24, 6};
  const Stream stream = records(bodies);
  auto each_record = [&](int offset) {
    std::set<std::size_t> at;
    for (std::size_t start : stream.starts)
      if (static_cast<long>(start) + offset > 0) at.insert(static_cast<std::size_t>(static_cast<long>(start) + offset));
    return at;
  };
  const std::size_t last = stream.starts.back();
  struct Case {
    const char* name;
    std::set<std::size_t> quiet_at;
    std::size_t most = 0;
    std::size_t end;
  };
  const std::vector<Case> cases = {
      {"all at once", {}, 0, stream.bytes.size()},
      {"a byte per read", {}, 1, stream.bytes.size()},
      {"three bytes per read", {}, 3, stream.bytes.size()},
      {"each header split over two reads", each_record(2), 0, stream.bytes.size()},
      {"quiet after each header", each_record(kHeader), 0, stream.bytes.size()},
      {"quiet a byte into each body", each_record(kHeader + 1), 0, stream.bytes.size()},
      {"quiet between records", each_record(0), 0, stream.bytes.size()},
      {"quiet four bytes before each record", each_record(-4), 0, stream.bytes.size()},
      {"ends after a header", {}, 0, last + kHeader},
      {"ends inside a header", {}, 0, last + 3},
      {"ends inside a body", {}, 0, last + kHeader + 2},
      {"ends after a header, a byte per read", {}, 1, last + kHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Socket socket{stream.bytes, c.end, c.quiet_at, c.most};
    EXPECT_EQ(read_as_openssl(socket, stream), stream.bytes.substr(0, c.end));
  }
}

TEST(RecordReadAhead, AStreamAtOnceTakesOneSocketReadPerRecord) {
  const Stream stream = records({300, 16401, 24, 6, 17, 17});
  Socket socket{stream.bytes, stream.bytes.size(), {}};
  ASSERT_EQ(read_as_openssl(socket, stream), stream.bytes);
  // The first header is read alone and the first body along with the second header; then one read
  // per record, and the one that finds the end.
  EXPECT_EQ(socket.reads, static_cast<int>(stream.starts.size()) + 2);
}

// Whole result files over TLS, whose last record is short or holds a few bytes: each transfer ends
// once its body is in, while the server keeps the connection open and sends nothing more.
TEST(RecordReadAhead, AStreamedTransferEndsWithItsLastRecordWhileTheConnectionStaysOpen) {
  FakeAdmin fake;
  for (std::size_t size : {std::size_t{1}, std::size_t{5}, std::size_t{6}, std::size_t{16384}, std::size_t{16385},
                           std::size_t{3 * 16384 + 4}, std::size_t{700001}}) {
    SCOPED_TRACE(size);
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('0' + i % 43);
    auto ended = std::make_shared<Event>();
    auto waited = std::make_shared<std::atomic<bool>>(false);
    const std::string path = "/results/r" + std::to_string(size) + ".jsonl";
    fake.on_path("GET", path, [=](const RecordedRequest&) {
      FakeReply r = FakeReply::text(body, 200, "application/octet-stream");
      r.after_body = [=] {
        if (!ended->wait()) *waited = true;
      };
      return r;
    });
    std::string got;
    auto status = http::perform_streaming(
        http::result_file_request("https://storage.test" + path + "?sig=s"), [](long) { return true; },
        [&](std::string_view chunk) {
          got.append(chunk);
          return true;
        });
    ended->raise();
    ASSERT_TRUE(status) << status.error().text;
    EXPECT_EQ(*status, 200);
    EXPECT_EQ(got, body);
    EXPECT_FALSE(*waited) << "the transfer waited for the server to close the connection";
  }
}
