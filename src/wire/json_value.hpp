#pragma once
// A parsed JSON value of one result line, read only, living in an Arena. Strings are views (into
// the line's own copy when they needed no unescaping). Objects keep their members in file order;
// when a key is repeated the last occurrence is the member's value, as for a map.
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "wire/short_bytes.hpp"

namespace velmorada::wire {

struct JMember;

struct JValue {
  enum class Kind : std::uint8_t { Null, False, True, Int, UInt, Float, String, Array, Object };
  Kind kind = Kind::Null;
  // A string read by JsonParser::parse_as_written that had escapes: string() is its text as written,
  // for JsonParser::unescaped to turn into the text when it is wanted.
  bool escaped = false;
  std::uint32_t size = 0;  // bytes of a string, elements of an array, members of an object
  union {
    std::int64_t i;
    std::uint64_t u;
    double d;
    const char* str;
    const JValue* items;
    const JMember* members;
  };

  JValue() : i(0) {}

  bool is_null() const { return kind == Kind::Null; }
  bool is_bool() const { return kind == Kind::False || kind == Kind::True; }
  bool is_true() const { return kind == Kind::True; }
  bool is_string() const { return kind == Kind::String; }
  bool is_number() const { return kind == Kind::Int || kind == Kind::UInt || kind == Kind::Float; }
  bool is_array() const { return kind == Kind::Array; }
  bool is_object() const { return kind == Kind::Object; }

  std::string_view string() const { return {str, size}; }
  std::span<const JValue> array() const { return {items, size}; }
  std::span<const JMember> object() const;

  // The member's value (its last occurrence), or null when this is not an object or lacks it.
  const JValue* find(std::string_view key) const;
  // The position of that member among members, or -1.
  std::int64_t member_position(std::string_view key) const;
  // Sets `out` to the member's text when it is a JSON string.
  bool string_member(std::string_view key, std::string_view& out) const;

  static JValue make_string(std::string_view s) {
    JValue v;
    v.kind = Kind::String;
    v.size = static_cast<std::uint32_t>(s.size());
    v.str = s.data();
    return v;
  }
  static const JValue& null_value();
};

struct JMember {
  std::string_view key;
  JValue value;
};

inline std::span<const JMember> JValue::object() const { return {members, size}; }

// The keys' lengths and first bytes are compared before their texts: most members of an object
// differ from the key in one of those, and the download finds every cell of every row this way.
inline std::int64_t JValue::member_position(std::string_view key) const {
  if (kind != Kind::Object) return -1;
  const std::size_t length = key.size();
  const char first = length ? key.front() : '\0';
  for (std::uint32_t left = size; left > 0; --left) {
    const std::string_view k = members[left - 1].key;
    if (k.size() == length && (length == 0 || (k.front() == first && same_bytes(k.data(), key.data(), length))))
      return left - 1;
  }
  return -1;
}

inline const JValue* JValue::find(std::string_view key) const {
  const std::int64_t at = member_position(key);
  return at < 0 ? nullptr : &members[at].value;
}

inline bool JValue::string_member(std::string_view key, std::string_view& out) const {
  const JValue* v = find(key);
  if (!v || !v->is_string()) return false;
  out = v->string();
  return true;
}

inline const JValue& JValue::null_value() {
  static const JValue v;
  return v;
}

}  // namespace velmorada::wire
