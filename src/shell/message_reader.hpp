#pragma once
// Reads the bridge's message texts without holding the event loop for a large one: a text of a
// few megabytes (an import plan's rows) is parsed on a reader thread of its own, small ones at
// once. Either way the messages reach `then` on the event-loop thread in the order they arrived.
#include <cstddef>
#include <expected>
#include <functional>
#include <string>

#include "error/error.hpp"
#include "shell/bridge_message.hpp"

namespace velmorada::shell {

using ParsedMessage = Result<BridgeCall>;

// Texts from this size on are parsed off the event-loop thread.
inline constexpr std::size_t kReadOffLoopFrom = 256 * 1024;

// Called on the event-loop thread; `then` runs there too, now or from a later turn of the loop.
void read_message(std::string text, std::function<void(ParsedMessage)> then);

}  // namespace velmorada::shell
