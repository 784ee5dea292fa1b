#pragma once
// Compact JSON text of a value, as nlohmann's dump() writes it (invalid UTF-8 replaced), but with a
// fast path for long strings: an import plan's answer is hundreds of megabytes of JSON-lines text
// inside a few string members, and the window waits for it.
#include <string>

#include "wire/json_read.hpp"

namespace velmorada::wire {

std::string write_json(const Json& value);

}  // namespace velmorada::wire
