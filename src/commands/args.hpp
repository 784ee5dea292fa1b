#pragma once
// Reads one command's arguments from its JSON object, in the order the command asks for them.
// The first failing argument ends the read: its AppError, with the dispatcher's argument error
// text, is thrown and the dispatcher answers with it, so no command checks each argument it reads.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "wire/json_read.hpp"

namespace velmorada {

// The arguments of one call left as the text they came in, for a command that reads its large
// arguments itself: a tree of millions of small JSON values costs far more than the rows it holds.
struct ArgsText {
  struct Member {
    std::string key;
    std::string_view value;  // the member's JSON text, into `message`
  };
  std::shared_ptr<const std::string> message;  // holds the text every view points into
  bool object = false;                         // the arguments are an object (else no member is found)
  std::vector<Member> members;                 // in the order they came, repeated keys included
};

class Args {
 public:
  // `payload` is the arguments object; `bytes` marks an invocation whose payload was raw bytes.
  Args(std::string_view command, const Json* payload, bool bytes = false);
  // The arguments as text; each one a command asks for is read into JSON when asked for.
  Args(std::string_view command, const ArgsText* text);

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
  auto opt(std::string_view key, F reader) const
      -> std::optional<typename std::invoke_result_t<F, const Json&>::value_type> {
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
  std::vector<std::vector<std::string>> text_rows(std::string_view key) const {
    return get(key, wire::read_string_rows);
  }
  // Any JSON value, for arguments read by a record reader of the command's own.
  Json raw(std::string_view key) const { return get(key, wire::read_any); }

  // A required argument the command reads itself: `reader` takes its JSON text when the call came
  // as text, else its JSON value (both overloads answer alike).
  template <class F>
  auto get_own(std::string_view key, F reader) const {
    auto r = text_ ? read_member_text(key, reader) : reader(*found(key));
    if (!r) wrong(key, r.error());
    return std::move(*r);
  }

  // The first argument named `key` as JSON, or none: what identifies a call in the log.
  const Json* first(std::string_view key) const;

  const std::string& command() const { return command_; }

 private:
  const Json* find(std::string_view key) const;
  const Json* found(std::string_view key) const {
    const Json* v = find(key);
    if (!v) missing(key);
    return v;
  }
  // The index of the last (or first) member named `key` in the text form, or none.
  std::optional<std::size_t> member(std::string_view key, bool last) const;
  const Json* member_json(std::size_t i) const;
  template <class F>
  auto read_member_text(std::string_view key, F reader) const {
    check_payload(key);
    auto i = member(key, true);
    if (!i) missing(key);
    return reader(text_->members[*i].value);
  }
  void check_payload(std::string_view key) const;
  [[noreturn]] void missing(std::string_view key) const;
  [[noreturn]] void wrong(std::string_view key, const std::string& detail) const;

  std::string command_;
  const Json* payload_;
  bool bytes_;
  const ArgsText* text_ = nullptr;
  mutable std::vector<std::unique_ptr<Json>> parsed_;  // the text form's members read so far
};

}  // namespace velmorada
