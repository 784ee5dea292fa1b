#include "wire/json_read.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace velmorada::wire {
namespace {

// Builds the value while keeping repeated object keys, and stops at the nesting limit.
//
// An open object gathers its members in a plain list of its own and receives them only when it
// closes, moved in after one allocation of the right size. Appending to the object as members
// arrive would let its storage grow step by step, and every step copies the members already there
// (a member's key is const, so the element cannot be moved): a large array held by an early
// member would be copied whole each time.
class DomBuilder : public nlohmann::json_sax<Json> {
 public:
  explicit DomBuilder(int max_depth) : max_depth_(max_depth) {}

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool b) override { return put(Json(b)); }
  bool number_integer(number_integer_t n) override { return put(Json(n)); }
  bool number_unsigned(number_unsigned_t n) override { return put(Json(n)); }
  bool number_float(number_float_t f, const string_t&) override { return put(Json(f)); }
  bool string(string_t& s) override { return put(Json(std::move(s))); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& k) override {
    keys_.push_back(std::move(k));
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    error_ = ex.what();
    return false;
  }

  Json take() { return std::move(root_); }
  const std::string& error() const { return error_; }

 private:
  using Member = std::pair<std::string, Json>;
  struct Open {
    Json container;
    std::vector<Member> members;  // an object's members until it closes
  };

  bool open(Json container) {
    if (static_cast<int>(stack_.size()) >= max_depth_) {
      error_ = "recursion limit exceeded";
      return false;
    }
    stack_.push_back({std::move(container), {}});
    return true;
  }
  bool close() {
    Open done = std::move(stack_.back());
    stack_.pop_back();
    if (done.container.is_object()) {
      // Straight into the underlying vector, so a repeated key stays visible to record readers.
      auto& object = done.container.get_ref<Json::object_t&>();
      object.reserve(done.members.size());
      for (Member& m : done.members) object.Json::object_t::Container::emplace_back(std::move(m.first), std::move(m.second));
    }
    return put(std::move(done.container));
  }
  bool put(Json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return true;
    }
    Open& top = stack_.back();
    if (top.container.is_array()) {
      top.container.push_back(std::move(v));
    } else {
      top.members.emplace_back(std::move(keys_.back()), std::move(v));
      keys_.pop_back();
    }
    return true;
  }

  int max_depth_;
  std::vector<Open> stack_;
  std::vector<std::string> keys_;
  Json root_;
  std::string error_;
};

std::string float_text(double d) {
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e16) return fmt::format("{:.1f}", d);
  return fmt::format("{}", d);
}

}  // namespace

R<Json> parse(std::string_view text, int max_depth) {
  DomBuilder builder(max_depth);
  bool ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
  if (!ok) return std::unexpected(builder.error().empty() ? std::string("invalid JSON") : builder.error());
  return builder.take();
}

std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", float_text(v.get<double>()));
    case Json::value_t::string: return "string " + Json(v.get_ref<const std::string&>()).dump();
    case Json::value_t::object: return "map";
    case Json::value_t::array: return "sequence";
    default: return "value";
  }
}

std::string invalid_type(const Json& v, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(v), expected);
}

R<std::string> read_string(const Json& v) {
  if (!v.is_string()) return std::unexpected(invalid_type(v, "a string"));
  return v.get<std::string>();
}

R<bool> read_bool(const Json& v) {
  if (!v.is_boolean()) return std::unexpected(invalid_type(v, "a boolean"));
  return v.get<bool>();
}

namespace {
template <class T>
R<T> read_int(const Json& v, std::string_view name) {
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
      return std::unexpected(fmt::format("invalid value: integer `{}`, expected {}", u, name));
    return static_cast<T>(u);
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (i < 0) return std::unexpected(fmt::format("invalid value: integer `{}`, expected {}", i, name));
      if (static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max())
        return std::unexpected(fmt::format("invalid value: integer `{}`, expected {}", i, name));
    } else {
      if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max())
        return std::unexpected(fmt::format("invalid value: integer `{}`, expected {}", i, name));
    }
    return static_cast<T>(i);
  }
  return std::unexpected(invalid_type(v, name));
}
}  // namespace

R<std::int64_t> read_i64(const Json& v) { return read_int<std::int64_t>(v, "i64"); }
R<std::int32_t> read_i32(const Json& v) { return read_int<std::int32_t>(v, "i32"); }
R<std::uint64_t> read_u64(const Json& v) { return read_int<std::uint64_t>(v, "u64"); }
R<std::uint32_t> read_u32(const Json& v) { return read_int<std::uint32_t>(v, "u32"); }
R<std::uint16_t> read_u16(const Json& v) { return read_int<std::uint16_t>(v, "u16"); }

R<double> read_f64(const Json& v) {
  if (!v.is_number()) return std::unexpected(invalid_type(v, "f64"));
  return v.get<double>();
}

R<Json> read_any(const Json& v) { return v; }

R<std::vector<std::string>> read_string_list(const Json& v) { return read_list(v, read_string); }

R<std::vector<std::vector<std::string>>> read_string_rows(const Json& v) { return read_list(v, read_string_list); }

}  // namespace velmorada::wire
