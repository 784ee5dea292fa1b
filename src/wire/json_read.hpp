#pragma once
// Strict JSON reading for records: exact keys, unknown keys skipped, a repeated key or a missing
// required member refused with "duplicate field `k`" / "missing field `k`", the wrong JSON type refused
// with "invalid type: …, expected …", and every record also accepted as an array of its members.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "wire/json_parser.hpp"

namespace velmorada {

using Json = nlohmann::ordered_json;

namespace wire {

// Exactly one JSON value (white space around it allowed), read by the one reader (json_parser.hpp)
// and given as a nlohmann value. Objects keep repeated keys as separate members, in order, so a
// record reader can refuse them.
R<Json> parse(std::string_view text);
// The same, where a repeated key holds its last value, as a lookup in the reader's own value sees
// it: for values that are taken apart or written back rather than read as records. J is Json or
// nlohmann::json.
template <class J>
R<J> parse_map(std::string_view text);
// Whether `text` reads as one JSON value, checked without building it.
bool is_json(std::string_view text);

// "string \"x\"", "integer `5`", "floating point `1.5`", "boolean `true`", "null", "map", "sequence".
std::string describe(const Json& v);
std::string invalid_type(const Json& v, std::string_view expected);

R<std::string> read_string(const Json& v);
// The string's text where the value holds it, without a copy: valid while `v` lives unchanged.
R<std::string_view> read_string_view(const Json& v);
R<bool> read_bool(const Json& v);
R<std::int64_t> read_i64(const Json& v);
R<std::int32_t> read_i32(const Json& v);
R<std::uint64_t> read_u64(const Json& v);
R<std::uint32_t> read_u32(const Json& v);
R<std::uint16_t> read_u16(const Json& v);
R<double> read_f64(const Json& v);
R<Json> read_any(const Json& v);

template <class F>
auto read_list(const Json& v, F elem) -> R<std::vector<typename std::invoke_result_t<F, const Json&>::value_type>> {
  using T = typename std::invoke_result_t<F, const Json&>::value_type;
  if (!v.is_array()) return refuse(invalid_type(v, "a sequence"));
  std::vector<T> out;
  out.reserve(v.size());
  for (const auto& e : v) {
    auto r = elem(e);
    if (!r) return std::unexpected(r.error());
    out.push_back(std::move(*r));
  }
  return out;
}

R<std::vector<std::string>> read_string_list(const Json& v);
R<std::vector<std::vector<std::string>>> read_string_rows(const Json& v);

// Null reads as none; anything else must read as T.
template <class F>
auto read_optional(const Json& v, F inner)
    -> R<std::optional<typename std::invoke_result_t<F, const Json&>::value_type>> {
  using T = typename std::invoke_result_t<F, const Json&>::value_type;
  if (v.is_null()) return std::optional<T>{};
  auto r = inner(v);
  if (!r) return std::unexpected(r.error());
  return std::optional<T>(std::move(*r));
}

// Describes how one record is read. Members are declared in order; that order is also the array form.
template <class T>
class RecordSpec {
 public:
  using Setter = std::function<std::optional<Error>(T&, const Json&)>;

  explicit RecordSpec(std::string name) : name_(std::move(name)) {}

  // A member that must be present and not null.
  template <class M, class F>
  RecordSpec& required(std::string key, M T::*member, F read_member) {
    fields_.push_back(
        {std::move(key), Presence::Required, [member, read_member](T& t, const Json& v) -> std::optional<Error> {
           auto r = read_member(v);
           if (!r) return r.error();
           t.*member = std::move(*r);
           return std::nullopt;
         }});
    return *this;
  }
  // A member that may be missing or null (both read as none).
  template <class M, class F>
  RecordSpec& optional(std::string key, std::optional<M> T::*member, F read_member) {
    fields_.push_back(
        {std::move(key), Presence::Optional, [member, read_member](T& t, const Json& v) -> std::optional<Error> {
           if (v.is_null()) {
             t.*member = std::nullopt;
             return std::nullopt;
           }
           auto r = read_member(v);
           if (!r) return r.error();
           t.*member = std::move(*r);
           return std::nullopt;
         }});
    return *this;
  }
  // A member that may be missing (keeps the record's default) but, when present, must read as its type.
  template <class M, class F>
  RecordSpec& defaulted(std::string key, M T::*member, F read_member) {
    fields_.push_back(
        {std::move(key), Presence::Defaulted, [member, read_member](T& t, const Json& v) -> std::optional<Error> {
           auto r = read_member(v);
           if (!r) return r.error();
           t.*member = std::move(*r);
           return std::nullopt;
         }});
    return *this;
  }
  // In the array form, elements from this index on may be left off the end.
  RecordSpec& array_may_end_after(std::size_t n) {
    min_array_ = n;
    return *this;
  }

  R<T> read(const Json& v) const {
    T out{};
    if (v.is_object()) return read_object(v, out);
    if (v.is_array()) return read_array(v, out);
    return refuse(invalid_type(v, "struct " + name_));
  }

  auto reader() const {
    return [this](const Json& v) { return read(v); };
  }
  const std::string& name() const { return name_; }

 private:
  enum class Presence { Required, Optional, Defaulted };
  struct Field {
    std::string key;
    Presence presence;
    Setter set;
  };

  R<T> read_object(const Json& v, T& out) const {
    std::vector<bool> seen(fields_.size(), false);
    for (auto it = v.begin(); it != v.end(); ++it) {
      for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].key != it.key()) continue;
        if (seen[i]) return refuse("duplicate field `" + fields_[i].key + "`");
        seen[i] = true;
        if (auto e = fields_[i].set(out, it.value())) return std::unexpected(*e);
        break;
      }
    }
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (!seen[i] && fields_[i].presence == Presence::Required)
        return refuse("missing field `" + fields_[i].key + "`");
    return std::move(out);
  }

  R<T> read_array(const Json& v, T& out) const {
    std::size_t min = min_array_.value_or(fields_.size());
    if (v.size() < min)
      return refuse("invalid length " + std::to_string(v.size()) + ", expected struct " + name_ + " with " +
                    std::to_string(fields_.size()) + (fields_.size() == 1 ? " element" : " elements"));
    if (v.size() > fields_.size())
      return refuse("invalid length " + std::to_string(v.size()) + ", expected fewer elements in array");
    for (std::size_t i = 0; i < v.size(); ++i)
      if (auto e = fields_[i].set(out, v[i])) return std::unexpected(*e);
    return std::move(out);
  }

  std::string name_;
  std::vector<Field> fields_;
  std::optional<std::size_t> min_array_;
};

}  // namespace wire
}  // namespace velmorada
