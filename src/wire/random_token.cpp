/*
 * Fills a 16-byte buffer from the kernel, then spells each byte as two digits, high half first.
 */
#include "wire/random_token.hpp"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace velmorada::wire {

R<std::string> random_token() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // May give fewer bytes than asked or be interrupted by a signal, so the loop asks for the
    // remainder.
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return refuse(std::system_category().message(errno));
    }
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  token.reserve(2 * sizeof bytes);
  for (unsigned char b : bytes) {
    token += kDigits[b >> 4];
    token += kDigits[b & 0xf];
  }
  return token;
}

}  // namespace velmorada::wire
