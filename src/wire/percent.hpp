#pragma once
// Percent-encoding (RFC 3986), the byte level shared by URLs, file URIs and form bodies. Which
// bytes stay as they are differs by use and is decided by the caller.
#include <string>
#include <string_view>

namespace velmorada::wire {

// Every "%XX" (two hex digits of either case) replaced by its byte; a "%" without two hex digits
// after it stays as it is, and nothing else changes ("+" included: forms decode it themselves).
std::string percent_decode(std::string_view s);

// "%XX" for `byte`, in the upper-case hex RFC 3986 recommends.
void append_percent_escape(std::string& out, unsigned char byte);

}  // namespace velmorada::wire
