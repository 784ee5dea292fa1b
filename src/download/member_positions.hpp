#pragma once
// Where a row's keys are among the members of the records the row reads them from (a product
// record, a variant record). Every column asks these records for a key, and a search through the
// members per cell cost more than the rest of the cell's reading; but every line of a bulk result
// has the same keys in the same order, so a key's position is found once and kept for the next
// records as long as their keys are the same, in the same order, as those it was found among. Such
// a record answers as JValue::find would: the last occurrence of a repeated key.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wire/json_value.hpp"

namespace velmorada::download {

using wire::JValue;

class MemberPositions {
 public:
  // A key without a slot (one not laid out for a row) is searched for on every record.
  static constexpr std::uint32_t kNoSlot = UINT32_MAX;

  // The record that the next finds ask (it must outlive them): the positions found so far stay
  // when its keys are the last record's, and are forgotten otherwise.
  void read(const JValue& record);
  const JValue& record() const { return *record_; }
  // The member `key` of the record last read (its last occurrence), or null; `slot` is the key's
  // own number among the keys laid out for the rows, never asked with another key.
  const JValue* find(std::string_view key, std::uint32_t slot) {
    const std::int32_t at = slot < positions_.size() ? positions_[slot] : kUnknown;
    if (at == kUnknown) [[unlikely]]
      return search(key, slot);
    return at == kAbsent ? nullptr : &record_->members[at].value;
  }

 private:
  bool same_keys(const JValue& record) const;
  // Out of line, so that the find of a known position is small enough to be inlined where asked.
  const JValue* search(std::string_view key, std::uint32_t slot);

  const JValue* record_ = nullptr;

  static constexpr std::int32_t kUnknown = -2;  // not asked since the keys last changed
  static constexpr std::int32_t kAbsent = -1;

  // The keys of the records the positions hold for, one after another, and where each ends.
  std::string keys_;
  std::vector<std::uint32_t> key_ends_;
  bool object_ = false;
  std::vector<std::int32_t> positions_;  // by slot: a member's position, kAbsent or kUnknown
};

}  // namespace velmorada::download
