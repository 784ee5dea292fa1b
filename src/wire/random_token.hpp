#pragma once
// Tokens no one can guess: 128 bits from the system's random source, as 32 lowercase hex digits.
// They name what only our own page may reach (a login attempt's callback, a held answer).
#include <string>

#include "wire/error.hpp"

namespace velmorada::wire {

// The system's reason when it gives no random bits.
R<std::string> random_token();

}  // namespace velmorada::wire
