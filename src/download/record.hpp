#pragma once
// One top-level object of a result file (a product or a collection) with the child lines that
// followed it, grouped by child type name in file order.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "wire/json_value.hpp"

namespace velmorada::download {

using wire::JValue;

struct ChildGroup {
  std::string_view type_name;
  std::vector<const JValue*> children;
};

// The members of a child line that place it: its "__typename", "id" and "__parentId", each when
// the member (its last occurrence, as JValue::find has it) is a string. They are found in one pass
// over the line's members: a search for each went through all of a variant line's members for
// the two that are not at its end, which cost more than attaching the line.
struct ChildKeys {
  explicit ChildKeys(const JValue& child);
  std::optional<std::string_view> type_name, id, parent_id;
};

class Record {
 public:
  explicit Record(const JValue* value) { start(value); }
  // Becomes the record of `value` with no child lines, keeping the room its lists had: a
  // download's records follow one another in one Record, and fresh lists for each took several
  // allocations a record as its variants and media were attached.
  void start(const JValue* value);

  const JValue& value() const { return *value_; }
  // The children of one type, or null when none arrived.
  const std::vector<const JValue*>* group(std::string_view type_name) const;
  // Type names in ascending byte order.
  std::vector<std::string_view> type_names() const;
  // The child records that are media of this record (their __parentId is the record's own id)
  // and carry an image URL, in file order.
  const std::vector<const JValue*>& media() const { return media_; }

  // `keys` are the child line's own, found once for it.
  void attach(std::string_view type_name, const JValue* child, const ChildKeys& keys);
  // Whether a child line's "__parentId" names this record or a child already attached to it (the
  // line of a nested connection follows its own parent). A child line of a record that never
  // appeared would otherwise be written under the one before it.
  bool is_parent_of(const ChildKeys& child) const;

 private:
  const JValue* value_;
  std::optional<std::string_view> id_;  // the record's "id" when it is a string, which each child line is compared with
  // The record's groups are the first groups_used_; the others are left from earlier records for
  // their room.
  std::span<const ChildGroup> groups() const { return {groups_.data(), groups_used_}; }
  ChildGroup& add_group(std::string_view type_name);

  std::vector<ChildGroup> groups_;
  std::size_t groups_used_ = 0;
  std::vector<const JValue*> media_;
};

// The type name a child line is grouped under: its "__typename" when that is a string; else the
// type part of a "gid://shopify/<Type>/..." id when not empty; else "child".
std::string_view child_type_name(const ChildKeys& child);

// The image URL of a media node ({"image": {"url": ...}}), or null.
const JValue* image_url(const JValue& node);

}  // namespace velmorada::download
