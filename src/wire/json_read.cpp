/*
 * Turns JSON text into nlohmann values and reads single C++ values out of them. Text is checked as
 * UTF-8, parsed into a tree that lives in a local arena, then copied into a value that owns its
 * data, so nothing returned by the parse functions points into the arena or the text. The typed
 * readers take such a value and either convert it or refuse it with a message built from describe,
 * and the list readers are composed from them. No state is kept between calls.
 */
#include "wire/json_read.hpp"

#include <cmath>
#include <limits>
#include <type_traits>

#include <fmt/format.h>

#include "wire/json_write.hpp"
#include "wire/utf8.hpp"

namespace velmorada::wire {
namespace {

// The nlohmann value of a parsed one. Nesting is bounded by the reader, so recursion is too.
template <class J>
J to_nlohmann(const JValue& v, bool keep_repeats) {
  switch (v.kind) {
    case JValue::Kind::Null: return J(nullptr);
    case JValue::Kind::False: return J(false);
    case JValue::Kind::True: return J(true);
    case JValue::Kind::Int: return J(v.i);
    case JValue::Kind::UInt: return J(v.u);
    case JValue::Kind::Float: return J(v.d);
    case JValue::Kind::String: return J(std::string(v.string()));
    case JValue::Kind::Array: {
      J out = J::array();
      // The array is filled through its underlying vector, which lets the room be reserved once
      // before the elements are converted.
      auto& items = out.template get_ref<typename J::array_t&>();
      items.reserve(v.size);
      for (const JValue& e : v.array()) items.push_back(to_nlohmann<J>(e, keep_repeats));
      return out;
    }
    case JValue::Kind::Object: {
      J out = J::object();
      if constexpr (std::is_same_v<J, Json>) {
        if (keep_repeats) {
          // Straight into the underlying vector, so a repeated key stays visible to record readers.
          auto& object = out.template get_ref<Json::object_t&>();
          object.reserve(v.size);
          // The call names the vector base because the ordered map's own emplace looks the key up
          // first and would drop a second member with the same key.
          for (const JMember& m : v.object())
            object.Json::object_t::Container::emplace_back(std::string(m.key), to_nlohmann<J>(m.value, true));
          return out;
        }
      }
      // Assignment through the key lets a later repeat overwrite an earlier one:
      // {"a":1,"b":2,"a":3} gives a = 3, and in a Json the member a stays ahead of b.
      for (const JMember& m : v.object()) out[std::string(m.key)] = to_nlohmann<J>(m.value, keep_repeats);
      return out;
    }
  }
  return J();
}

template <class J>
R<J> parse_as(std::string_view text, bool keep_repeats) {
  // This has to come before the parser, which relies on its input being valid UTF-8.
  if (auto bad = utf8_error(text)) return refuse(std::move(*bad));
  Arena arena;
  JsonParser parser;
  auto parsed = parser.parse(text, arena);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return to_nlohmann<J>(**parsed, keep_repeats);
}

// Whole numbers below 1e16 in magnitude keep one decimal, so 3.0 is shown as "3.0" and not as the
// integer "3"; 2.5 and 1e16 take the shortest form.
std::string float_text(double d) {
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e16) return fmt::format("{:.1f}", d);
  return fmt::format("{}", d);
}

}  // namespace

R<Json> parse(std::string_view text) { return parse_as<Json>(text, true); }

template <class J>
R<J> parse_map(std::string_view text) {
  return parse_as<J>(text, false);
}
// The template's body is visible only in this source file, so callers elsewhere can link just the
// types instantiated here.
template R<Json> parse_map<Json>(std::string_view);
template R<nlohmann::json> parse_map<nlohmann::json>(std::string_view);

bool is_json(std::string_view text) {
  if (!is_utf8(text)) return false;
  Arena arena;
  return JsonParser().parse(text, arena).has_value();
}

std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", float_text(v.get<double>()));
    case Json::value_t::string: return "string " + json_quoted(v.get_ref<const std::string&>());
    case Json::value_t::object: return "map";
    case Json::value_t::array: return "sequence";
    default: return "value";
  }
}

std::string invalid_type(const Json& v, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(v), expected);
}

R<std::string> read_string(const Json& v) {
  if (!v.is_string()) return refuse(invalid_type(v, "a string"));
  return v.get<std::string>();
}

R<std::string_view> read_string_view(const Json& v) {
  if (!v.is_string()) return refuse(invalid_type(v, "a string"));
  return std::string_view(v.get_ref<const std::string&>());
}

R<bool> read_bool(const Json& v) {
  if (!v.is_boolean()) return refuse(invalid_type(v, "a boolean"));
  return v.get<bool>();
}

namespace {
// The unsigned test must come first, since is_number_integer also holds for unsigned values and a
// large one would turn negative as int64. For u16, 70000 is refused as an invalid value.
template <class T>
R<T> read_int(const Json& v, std::string_view name) {
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
      return refuse(fmt::format("invalid value: integer `{}`, expected {}", u, name));
    return static_cast<T>(u);
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (i < 0) return refuse(fmt::format("invalid value: integer `{}`, expected {}", i, name));
      if (static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max())
        return refuse(fmt::format("invalid value: integer `{}`, expected {}", i, name));
    } else {
      if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max())
        return refuse(fmt::format("invalid value: integer `{}`, expected {}", i, name));
    }
    return static_cast<T>(i);
  }
  // Floats end here even when whole: 5.0 read as u16 gives "invalid type: floating point `5.0`,
  // expected u16".
  return refuse(invalid_type(v, name));
}
}  // namespace

R<std::int64_t> read_i64(const Json& v) { return read_int<std::int64_t>(v, "i64"); }
R<std::int32_t> read_i32(const Json& v) { return read_int<std::int32_t>(v, "i32"); }
R<std::uint64_t> read_u64(const Json& v) { return read_int<std::uint64_t>(v, "u64"); }
R<std::uint32_t> read_u32(const Json& v) { return read_int<std::uint32_t>(v, "u32"); }
R<std::uint16_t> read_u16(const Json& v) { return read_int<std::uint16_t>(v, "u16"); }

// Integers are accepted too and converted, so one beyond 2^53 may be rounded.
R<double> read_f64(const Json& v) {
  if (!v.is_number()) return refuse(invalid_type(v, "f64"));
  return v.get<double>();
}

R<Json> read_any(const Json& v) { return v; }

// Reading stops at the first element that is not a string, and its error is returned without the
// position.
R<std::vector<std::string>> read_string_list(const Json& v) { return read_list(v, read_string); }

R<std::vector<std::vector<std::string>>> read_string_rows(const Json& v) { return read_list(v, read_string_list); }

}  // namespace velmorada::wire
