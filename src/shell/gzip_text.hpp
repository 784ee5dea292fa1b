#pragma once
// A held answer in gzip form, which the page's worker inflates as it reads it. A web view reads a
// response in parts of 8 KiB, and every part costs the window's main thread a fixed round of
// shared memory for the web process (mapped, copied, unmapped): a plan's answer of tens of
// megabytes is thousands of such rounds, long enough to stop the window painting. The text of a
// plan (JSON of JSON lines) shrinks to a tenth or less, and with it the number of parts.
#include <optional>
#include <string>
#include <string_view>

namespace velmorada::shell {

// `text` in gzip form (RFC 1952), at a fast level; none when the compressor fails.
std::optional<std::string> gzip_text(std::string_view text);

}  // namespace velmorada::shell
