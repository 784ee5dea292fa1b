#pragma once
// Record tables. A record that crosses to the interface declares its JSON keys once, in a table
// beside its struct (a `record_table(wire::Tag<T>)` function found by argument-dependent lookup);
// the writer, the reader and the interface's TypeScript type all come from that table.
//
// The writer builds the members in table order; the reader is a RecordSpec made from the same
// table, so both forms (object and array) and its messages hold for every record alike.
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "wire/json_read.hpp"
#include "wire/json_write.hpp"

namespace velmorada::wire {

// What a member's JSON form does when it holds nothing, and what reading it asks for.
enum class Absent {
  Required,   // always has a value and is always written; reading requires the key
  Null,       // optional, written as null when absent; missing or null reads as none
  Omit,       // optional, left out when absent; missing or null reads as none
  OmitEmpty,  // a list left out when empty; a missing key reads as empty
  OmitFalse,  // a flag left out when false; a missing key reads as false
  Default,    // always written; a missing key keeps the member's default
};

template <class T>
struct Tag {};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

template <class T>
struct is_string_map : std::false_type {};
template <class V, class C, class A>
struct is_string_map<std::map<std::string, V, C, A>> : std::true_type {};

template <class T, class M>
struct Field {
  std::string_view key;
  M T::*member;
  Absent absent;
};

template <class T, class... Fs>
struct Table {
  std::string_view name;  // the record's name in reader messages ("struct Name") and in TypeScript
  std::tuple<Fs...> fields;
  std::size_t array_min = sizeof...(Fs);

  // In the array form, elements from index `n` on may be left off the end.
  constexpr Table may_end_after(std::size_t n) const {
    Table t = *this;
    t.array_min = n;
    return t;
  }
};

// A member with the usual rule of its type: an optional one is written as null, any other is required.
template <class T, class M>
constexpr Field<T, M> field(std::string_view key, M T::*member) {
  return {key, member, is_optional<M>::value ? Absent::Null : Absent::Required};
}
template <class T, class M>
constexpr Field<T, M> field(std::string_view key, M T::*member, Absent absent) {
  return {key, member, absent};
}

template <class T, class... Fs>
constexpr Table<T, Fs...> table(std::string_view name, Fs... fields) {
  return {name, std::tuple<Fs...>{fields...}};
}

template <class T>
concept Described = requires {
  record_table(Tag<T>{});
};

template <class T>
constexpr auto table_of() {
  return record_table(Tag<T>{});
}

// ---- writing ----

template <class Tb, class R>
Json write_with(const Tb& table, R&& record);

template <class V>
Json value_json(V&& v) {
  using M = std::remove_cvref_t<V>;
  if constexpr (Described<M>) {
    return write_with(table_of<M>(), std::forward<V>(v));
  } else if constexpr (is_optional<M>::value) {
    return v ? value_json(*std::forward<V>(v)) : Json(nullptr);
  } else if constexpr (std::is_floating_point_v<M>) {
    return std::isfinite(v) ? Json(v) : Json(nullptr);  // a non-finite number has no JSON form
  } else if constexpr (is_vector<M>::value) {
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(v.size());
    for (auto&& e : v) {
      if constexpr (std::is_rvalue_reference_v<V&&>) out.push_back(value_json(std::move(e)));
      else out.push_back(value_json(e));
    }
    return out;
  } else if constexpr (is_string_map<M>::value) {
    Json out = Json::object();
    for (const auto& [k, e] : v) out[k] = value_json(e);
    return out;
  } else {
    return Json(std::forward<V>(v));
  }
}

template <class T, class M, class R>
void write_field(Json::object_t& out, const Field<T, M>& f, R&& record) {
  auto&& m = std::forward<R>(record).*(f.member);
  using Ref = decltype(m);
  bool written = true;
  if constexpr (is_optional<M>::value) {
    if (f.absent == Absent::Omit) written = m.has_value();
  } else if constexpr (is_vector<M>::value) {
    if (f.absent == Absent::OmitEmpty) written = !m.empty();
  } else if constexpr (std::is_same_v<M, bool>) {
    if (f.absent == Absent::OmitFalse) written = m;
  }
  // Straight into the member list: the table's keys are distinct, so there is nothing to look up.
  if (written) out.Json::object_t::Container::emplace_back(std::string(f.key), value_json(std::forward<Ref>(m)));
}

// The record's JSON object, members in table order. Given an rvalue, its texts and lists are moved
// into the result: a plan's steps can be hundreds of megabytes.
template <class Tb, class R>
Json write_with(const Tb& table, R&& record) {
  Json j = Json::object();
  auto& members = j.get_ref<Json::object_t&>();
  members.reserve(std::tuple_size_v<decltype(table.fields)>);
  std::apply([&](const auto&... f) { (write_field(members, f, std::forward<R>(record)), ...); }, table.fields);
  return j;
}

template <class R>
requires Described<std::remove_cvref_t<R>> Json to_json(R&& record) {
  return write_with(table_of<std::remove_cvref_t<R>>(), std::forward<R>(record));
}

template <Described T>
Json to_json(const std::vector<T>& list) {
  return value_json(list);
}
template <Described T>
Json to_json(std::vector<T>&& list) {
  return value_json(std::move(list));
}

// ---- writing as text ----

template <class Tb, class R>
void append_with(std::string& out, const Tb& table, const R& record);

// The text write_json(value_json(v)) gives, written straight from `v` without building the tree:
// an answer's tree of a plan's lists, moved into and then walked, cost more than writing the text.
template <class M>
void append_value(std::string& out, const M& v) {
  if constexpr (Described<M>) {
    append_with(out, table_of<M>(), v);
  } else if constexpr (is_optional<M>::value) {
    if (v) append_value(out, *v);
    else out += "null";
  } else if constexpr (std::is_floating_point_v<M>) {
    append_double(out, static_cast<double>(v));  // a non-finite number is written as null
  } else if constexpr (std::is_same_v<M, bool>) {
    out += v ? "true" : "false";
  } else if constexpr (std::is_integral_v<M>) {
    append_integer(out, v);
  } else if constexpr (std::is_same_v<M, std::string>) {
    append_json_string(out, v);
  } else if constexpr (is_vector<M>::value) {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) out += ',';
      append_value(out, v[i]);
    }
    out += ']';
  } else if constexpr (is_string_map<M>::value) {
    out += '{';
    bool first = true;
    for (const auto& [k, e] : v) {
      if (!first) out += ',';
      first = false;
      append_json_string(out, k);
      out += ':';
      append_value(out, e);
    }
    out += '}';
  } else if constexpr (std::is_same_v<M, Json>) {
    append_json(out, v);
  } else {
    static_assert(sizeof(M) == 0, "no JSON text writer for this member type");
  }
}

template <class T, class M>
void append_field(std::string& out, const Field<T, M>& f, const T& record, bool& first) {
  const M& m = record.*(f.member);
  if constexpr (is_optional<M>::value) {
    if (f.absent == Absent::Omit && !m) return;
  } else if constexpr (is_vector<M>::value) {
    if (f.absent == Absent::OmitEmpty && m.empty()) return;
  } else if constexpr (std::is_same_v<M, bool>) {
    if (f.absent == Absent::OmitFalse && !m) return;
  }
  if (!first) out += ',';
  first = false;
  append_json_string(out, f.key);
  out += ':';
  append_value(out, m);
}

template <class Tb, class R>
void append_with(std::string& out, const Tb& table, const R& record) {
  out += '{';
  bool first = true;
  std::apply([&](const auto&... f) { (append_field(out, f, record, first), ...); }, table.fields);
  out += '}';
}

// The record's JSON text, as write_json(to_json(record)) writes it.
template <Described R>
void append_record(std::string& out, const R& record) {
  append_value(out, record);
}

// ---- reading ----

template <class M>
auto reader_of();

template <class T, class Tb>
RecordSpec<T> spec_from(const Tb& table);

template <Described T>
const RecordSpec<T>& spec_of() {
  static const RecordSpec<T> spec = spec_from<T>(table_of<T>());
  return spec;
}

template <Described T>
R<T> read(const Json& v) {
  return spec_of<T>().read(v);
}

template <class M>
auto reader_of() {
  if constexpr (Described<M>) {
    return [](const Json& v) { return read<M>(v); };
  } else if constexpr (std::is_same_v<M, std::string>) {
    return read_string;
  } else if constexpr (std::is_same_v<M, bool>) {
    return read_bool;
  } else if constexpr (std::is_same_v<M, std::int64_t>) {
    return read_i64;
  } else if constexpr (std::is_same_v<M, std::int32_t>) {
    return read_i32;
  } else if constexpr (std::is_same_v<M, std::uint64_t>) {
    return read_u64;
  } else if constexpr (std::is_same_v<M, std::uint32_t>) {
    return read_u32;
  } else if constexpr (std::is_same_v<M, std::uint16_t>) {
    return read_u16;
  } else if constexpr (std::is_same_v<M, double>) {
    return read_f64;
  } else if constexpr (std::is_same_v<M, Json>) {
    return read_any;
  } else if constexpr (is_vector<M>::value) {
    return [](const Json& v) { return read_list(v, reader_of<typename M::value_type>()); };
  } else if constexpr (is_string_map<M>::value) {
    return [](const Json& v) -> R<M> {
      if (!v.is_object()) return refuse(invalid_type(v, "a map"));
      M out;
      for (auto it = v.begin(); it != v.end(); ++it) {
        auto e = reader_of<typename M::mapped_type>()(it.value());
        if (!e) return std::unexpected(e.error());
        out.insert_or_assign(it.key(), std::move(*e));
      }
      return out;
    };
  } else {
    static_assert(sizeof(M) == 0, "no JSON reader for this member type");
  }
}

template <class T, class M>
void add_field(RecordSpec<T>& spec, const Field<T, M>& f) {
  std::string key(f.key);
  if constexpr (is_optional<M>::value) {
    spec.optional(std::move(key), f.member, reader_of<typename M::value_type>());
  } else {
    if (f.absent == Absent::Required) spec.required(std::move(key), f.member, reader_of<M>());
    else spec.defaulted(std::move(key), f.member, reader_of<M>());
  }
}

template <class T, class Tb>
RecordSpec<T> spec_from(const Tb& table) {
  RecordSpec<T> spec{std::string(table.name)};
  std::apply([&](const auto&... f) { (add_field(spec, f), ...); }, table.fields);
  if (table.array_min != std::tuple_size_v<decltype(table.fields)>) spec.array_may_end_after(table.array_min);
  return spec;
}

// A reader for Args::get and read_list: Json -> R<T>.
template <Described T>
auto reader() {
  return [](const Json& v) { return read<T>(v); };
}

}  // namespace velmorada::wire
