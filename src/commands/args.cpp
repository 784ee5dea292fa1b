/*
 * Finds a command's arguments in its JSON payload and throws an AppError worded with the key and
 * the command when one cannot be given. The reading templates call find first, then missing for a
 * null answer or wrong for a value their reader refused.
 */
#include "commands/args.hpp"

#include <fmt/format.h>

namespace velmorada {

Args::Args(std::string_view command, const Json* payload, bool bytes)
    : command_(command), payload_(payload), bytes_(bytes) {}

const Json* Args::find(std::string_view key) const {
  if (bytes_) {
    throw AppError(fmt::format("invalid args `{}` for command `{}`: command {} expected a value for key {} but the IPC "
                               "call used a bytes payload",
                               key, command_, command_, key));
  }
  // A payload that is null or not an object looks like an absent key, so get throws through
  // missing while opt gives none.
  if (!payload_ || !payload_->is_object()) return nullptr;
  // The last of repeated keys wins, as in a map built from the message.
  const Json* found = nullptr;
  for (auto it = payload_->begin(); it != payload_->end(); ++it)
    if (it.key() == key) found = &it.value();
  return found;
}

void Args::missing(std::string_view key) const {
  throw AppError(fmt::format("invalid args `{}` for command `{}`: command {} missing required key {}", key, command_,
                             command_, key));
}

void Args::wrong(std::string_view key, const std::string& detail) const {
  throw AppError(fmt::format("invalid args `{}` for command `{}`: {}", key, command_, detail));
}

}  // namespace velmorada
