/*
 * Looks up one command's arguments by key, either in a parsed JSON object or in the member list of
 * an ArgsText, and words the errors for arguments that are absent or unreadable. find takes the
 * last of repeated keys, and in the text form it and first both go through member and then
 * member_json, which parses a value at its first request and keeps it in parsed_. The payload and
 * the text are held by pointer, so they must outlive this object.
 */
#include "args/args.hpp"

#include <fmt/format.h>

namespace velmorada::args {

Args::Args(std::string_view command, const Json* payload, bool bytes)
    : command_(command), payload_(payload), bytes_(bytes) {}

// parsed_ gets one empty slot per member, so an index from member fits both lists. The text must
// not be null, and no members may be added to it afterwards.
Args::Args(std::string_view command, const ArgsText* text)
    : command_(command), payload_(nullptr), bytes_(false), text_(text), parsed_(text->members.size()) {}

Result<void> Args::check_payload(std::string_view key) const {
  if (bytes_) {
    return fail(
        fmt::format("invalid args `{}` for command `{}`: command {} expected a value for key {} but the IPC "
                    "call used a bytes payload",
                    key, command_, command_, key));
  }
  return {};
}

Result<const Json*> Args::find(std::string_view key) const {
  if (auto bytes = check_payload(key); !bytes) return std::unexpected(std::move(bytes.error()));
  if (text_) {
    auto i = member(key, true);
    // An absent key is a null pointer inside a successful result, which lets opt answer none where
    // get fails.
    return i ? member_json(*i) : nullptr;
  }
  if (!payload_ || !payload_->is_object()) return nullptr;
  // The last of repeated keys wins, as in a map built from the message.
  const Json* found = nullptr;
  for (auto it = payload_->begin(); it != payload_->end(); ++it)
    if (it.key() == key) found = &it.value();
  return found;
}

const Json* Args::first(std::string_view key) const {
  if (text_) {
    auto i = member(key, false);
    return i ? member_json(*i) : nullptr;
  }
  if (!payload_ || !payload_->is_object()) return nullptr;
  auto it = payload_->find(std::string(key));
  return it == payload_->end() ? nullptr : &*it;
}

std::optional<std::size_t> Args::member(std::string_view key, bool last) const {
  if (!text_->object) return std::nullopt;
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < text_->members.size(); ++i) {
    if (text_->members[i].key != key) continue;
    // For keys a, b, a and key a, this ends at 2 when last is set and at 0 otherwise.
    found = i;
    if (!last) break;
  }
  return found;
}

const Json* Args::member_json(std::size_t i) const {
  if (!parsed_[i]) {
    // The text was checked as JSON when the message was read, so this parse cannot fail.
    auto v = wire::parse(text_->members[i].value);
    parsed_[i] = std::make_unique<Json>(v ? std::move(*v) : Json());
  }
  return parsed_[i].get();
}

AppError Args::missing(std::string_view key) const {
  return AppError(fmt::format("invalid args `{}` for command `{}`: command {} missing required key {}", key, command_,
                              command_, key));
}

AppError Args::wrong(std::string_view key, const wire::Error& e) const {
  return error::from(e).wrap(fmt::format("invalid args `{}` for command `{}`", key, command_));
}

}  // namespace velmorada::args
