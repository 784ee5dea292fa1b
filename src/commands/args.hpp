#pragma once
// Reads one command's arguments from its JSON object, in the order the command asks for them.
// The first failing argument ends the read: its AppError, with the dispatcher's argument error
// text, is thrown and the dispatcher answers with it, so no command checks each argument it reads.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "wire/json_read.hpp"

namespace velmorada {


class Args {
 public:
  // `payload` is the arguments object; `bytes` marks an invocation whose payload was raw bytes.
  Args(std::string_view command, const Json* payload, bool bytes = false);

  // A required argument read with `reader` (a function Json -> wire::R<T>).
  template <class F>
  auto get(std::string_view key, F reader) const {
    const Json* v = find(key);
    if (!v) missing(key);
    auto r = reader(*v);
    if (!r) wrong(key, r.error());
    return std::move(*r);
  }
  // An optional argument: absent or null gives none.
  template <class F>
  auto opt(std::string_view key, F reader) const -> std::optional<typename std::invoke_result_t<F, const Json&>::value_type> {
    const Json* v = find(key);
    if (!v || v->is_null()) return std::nullopt;
    auto r = reader(*v);
    if (!r) wrong(key, r.error());
    return std::move(*r);
  }

  std::string text(std::string_view key) const { return get(key, wire::read_string); }
  std::optional<std::string> opt_text(std::string_view key) const { return opt(key, wire::read_string); }
  bool boolean(std::string_view key) const { return get(key, wire::read_bool); }
  std::optional<bool> opt_bool(std::string_view key) const { return opt(key, wire::read_bool); }
  std::int64_t i64(std::string_view key) const { return get(key, wire::read_i64); }
  std::optional<std::int64_t> opt_i64(std::string_view key) const { return opt(key, wire::read_i64); }
  std::optional<std::int32_t> opt_i32(std::string_view key) const { return opt(key, wire::read_i32); }
  std::vector<std::string> text_list(std::string_view key) const { return get(key, wire::read_string_list); }
  std::vector<std::vector<std::string>> text_rows(std::string_view key) const { return get(key, wire::read_string_rows); }
  // Any JSON value, for arguments read by a record reader of the command's own.
  Json raw(std::string_view key) const { return get(key, wire::read_any); }


  const std::string& command() const { return command_; }

 private:
  const Json* find(std::string_view key) const;
  [[noreturn]] void missing(std::string_view key) const;
  [[noreturn]] void wrong(std::string_view key, const std::string& detail) const;

  std::string command_;
  const Json* payload_;
  bool bytes_;
};

}  // namespace velmorada
