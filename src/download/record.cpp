/*
 * Gathers the child lines of one top-level object into groups by type name, each in the order
 * attached. ChildKeys reads a line's placing members once, and child_type_name, is_parent_of and
 * attach take them from there; attach does not check the parent itself. A Record owns none of the
 * JSON but holds pointers and views into it, so the parsed values must outlive their use here.
 */
#include "download/record.hpp"

#include <algorithm>

namespace velmorada::download {
namespace {
constexpr std::string_view kVariantType = "ProductVariant";
}

ChildKeys::ChildKeys(const JValue& child) {
  if (!child.is_object()) return;
  bool type_seen = false, id_seen = false, parent_seen = false;
  // The occurrence met first settles the member even when it is no string: {"id":"a","id":null},
  // walked from the end, leaves id empty rather than falling back to "a".
  auto take = [](const JValue& v, bool& seen, std::optional<std::string_view>& out) {
    if (seen) return;
    seen = true;
    if (v.is_string()) out = v.string();
  };
  const auto members = child.object();
  for (auto m = members.rbegin(); m != members.rend() && !(type_seen && id_seen && parent_seen); ++m) {
    if (m->key == "__parentId") take(m->value, parent_seen, parent_id);
    else if (m->key == "id") take(m->value, id_seen, id);
    else if (m->key == "__typename") take(m->value, type_seen, type_name);
  }
}

void Record::start(const JValue* value) {
  value_ = value;
  id_.reset();
  if (std::string_view id; value_->string_member("id", id)) id_ = id;
  groups_used_ = 0;
  media_.clear();
  // A record that already carries "_children" (not something our export queries produce) keeps
  // those groups; child lines are added after them.
  const JValue* existing = value_->find("_children");
  if (!existing || !existing->is_object()) return;
  for (const auto& m : existing->object()) {
    if (!m.value.is_array()) continue;
    // Taken afresh for each member, since add_group may have moved the groups. A type name that
    // comes twice finds its first group again, and the later array replaces the earlier.
    const auto mine = groups();
    auto it = std::find_if(mine.begin(), mine.end(), [&](const ChildGroup& g) { return g.type_name == m.key; });
    ChildGroup& g = it == mine.end() ? add_group(m.key) : groups_[static_cast<std::size_t>(it - mine.begin())];
    g.children.clear();
    for (const auto& e : m.value.array()) g.children.push_back(&e);
  }
}

// The reference holds only until the next add_group, which may move the groups. A slot left from
// an earlier record still has that record's children, hence the clear.
ChildGroup& Record::add_group(std::string_view type_name) {
  if (groups_used_ == groups_.size()) groups_.emplace_back();
  ChildGroup& g = groups_[groups_used_++];
  g.type_name = type_name;
  g.children.clear();
  return g;
}

const std::vector<const JValue*>* Record::group(std::string_view type_name) const {
  for (const auto& g : groups())
    if (g.type_name == type_name) return &g.children;
  return nullptr;
}

std::vector<std::string_view> Record::type_names() const {
  std::vector<std::string_view> names;
  names.reserve(groups_used_);
  for (const auto& g : groups()) names.push_back(g.type_name);
  std::sort(names.begin(), names.end());
  return names;
}

void Record::attach(std::string_view type_name, const JValue* child, const ChildKeys& keys) {
  ChildGroup* g = nullptr;
  // Children of one type usually arrive together, so the last group is the likely one.
  for (std::size_t i = groups_used_; i > 0; --i)
    if (groups_[i - 1].type_name == type_name) {
      g = &groups_[i - 1];
      break;
    }
  if (!g) g = &add_group(type_name);
  g->children.push_back(child);

  // The platform delivers a product's media on child lines of their own; keep those with an
  // image URL so the product row can number them into its image columns.
  if (type_name == kVariantType || !image_url(*child)) return;
  // Media of a nested child names that child as its parent, so it is grouped but not listed here.
  if (id_ && keys.parent_id && *id_ == *keys.parent_id) media_.push_back(child);
}

bool Record::is_parent_of(const ChildKeys& child) const {
  if (!child.parent_id) return false;
  const std::string_view parent_id = *child.parent_id;
  // An empty id_ equals no string, so a record without an id can match only through its children.
  if (id_ == parent_id) return true;
  std::string_view id;
  for (const auto& g : groups())
    for (const JValue* c : g.children)
      if (c->string_member("id", id) && id == parent_id) return true;
  return false;
}

std::string_view child_type_name(const ChildKeys& child) {
  if (child.type_name) return *child.type_name;
  constexpr std::string_view kGidPrefix = "gid://shopify/";
  if (child.id && child.id->starts_with(kGidPrefix)) {
    std::string_view rest = child.id->substr(kGidPrefix.size());
    std::string_view type = rest.substr(0, rest.find('/'));
    if (!type.empty()) return type;
  }
  return "child";
}

const JValue* image_url(const JValue& node) {
  const JValue* image = node.find("image");
  if (!image) return nullptr;
  const JValue* url = image->find("url");
  return url && url->is_string() ? url : nullptr;
}

}  // namespace velmorada::download
