#pragma once
// Secrets of signed links kept out of the log.
#include <string>
#include <string_view>

namespace velmorada::log {

// The text with the secrets of signed links removed, for logs: every http(s) link loses its query
// string and fragment; every value inside a JSON "stagedTargets" member is hidden (a staged
// upload's target URL and form parameters are the credentials of that upload), and so are the
// values of the entries of any other "parameters" list.
std::string redact_signed_urls(std::string_view text);

}  // namespace velmorada::log
