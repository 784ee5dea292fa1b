/*
 * Answers key lookups by member index for as long as successive records have the same key
 * sequence. `read` must come before the finds on a record; `search` then fills each slot the first
 * time it is asked.
 */
#include "download/member_positions.hpp"

#include <algorithm>

#include "wire/short_bytes.hpp"

namespace velmorada::download {

bool MemberPositions::same_keys(const JValue& record) const {
  if (record.is_object() != object_) return false;
  if (!object_) return true;
  if (record.size != key_ends_.size()) return false;
  std::uint32_t from = 0;
  for (std::uint32_t i = 0; i < record.size; ++i) {
    const std::string_view key = record.members[i].key;
    const std::uint32_t to = key_ends_[i];
    // The stored keys have no separators, so lengths count too: "ab","c" and "a","bc" join to the
    // same text but end at 2 and 1.
    if (key.size() != to - from || !wire::same_bytes(key.data(), keys_.data() + from, key.size())) return false;
    from = to;
  }
  return true;
}

void MemberPositions::read(const JValue& record) {
  record_ = &record;
  if (same_keys(record)) return;
  object_ = record.is_object();
  keys_.clear();
  key_ends_.clear();
  if (object_)
    for (const auto& m : record.object()) {
      keys_ += m.key;
      key_ends_.push_back(static_cast<std::uint32_t>(keys_.size()));
    }
  // Slots keep their room; only the answers are forgotten.
  std::fill(positions_.begin(), positions_.end(), kUnknown);
}

const JValue* MemberPositions::search(std::string_view key, std::uint32_t slot) {
  const std::int64_t at = record_->member_position(key);
  if (slot != kNoSlot) {
    if (slot >= positions_.size()) positions_.resize(slot + 1, kUnknown);
    positions_[slot] = static_cast<std::int32_t>(at);
  }
  return at < 0 ? nullptr : &record_->members[at].value;
}

}  // namespace velmorada::download
