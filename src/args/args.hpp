#pragma once
// Reads one command's arguments from its JSON object, in the order the command asks for them.
// A failing argument answers its AppError, with the dispatcher's argument error text, which the
// command hands back as its own answer.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "error/error.hpp"
#include "wire/arena.hpp"
#include "wire/json_parser.hpp"
#include "wire/json_read.hpp"

namespace velmorada::args {

// The arguments of one call left as the text they came in, for a command that reads its large
// arguments itself: a tree of millions of small JSON values costs far more than the rows it holds.
struct ArgsText {
  struct Member {
    std::string key;
    std::string_view value;  // the member's JSON text, into `message`
    // A list of lists of texts read as the message was (the rows of a file), so that its reader
    // does not read the text again: views into `message`, or into `cells` when unescaped.
    std::shared_ptr<const wire::StringTable> table = nullptr;
  };
  std::shared_ptr<const std::string> message;          // holds the text every view points into
  bool object = false;                                 // the arguments are an object (else no member is found)
  std::vector<Member> members;                         // in the order they came, repeated keys included
  std::shared_ptr<const wire::Arena> cells = nullptr;  // the tables' unescaped cells
};

class Args {
 public:
  // `payload` is the arguments object; `bytes` marks an invocation whose payload was raw bytes.
  Args(std::string_view command, const Json* payload, bool bytes = false);
  // The arguments as text; each one a command asks for is read into JSON when asked for.
  Args(std::string_view command, const ArgsText* text);

  // What `reader` (a function Json -> wire::R<T>) reads: T.
  template <class F>
  using Read = typename std::invoke_result_t<F, const Json&>::value_type;

  // A required argument read with `reader`.
  template <class F>
  Result<Read<F>> get(std::string_view key, F reader) const {
    auto v = find(key);
    if (!v) return std::unexpected(std::move(v.error()));
    if (!*v) return std::unexpected(missing(key));
    return checked(key, reader(**v));
  }
  // An optional argument: absent or null gives none.
  template <class F>
  Result<std::optional<Read<F>>> opt(std::string_view key, F reader) const {
    auto v = find(key);
    if (!v) return std::unexpected(std::move(v.error()));
    if (!*v || (*v)->is_null()) return std::optional<Read<F>>();
    auto r = checked(key, reader(**v));
    if (!r) return std::unexpected(std::move(r.error()));
    return std::optional<Read<F>>(std::move(*r));
  }

  Result<std::string> text(std::string_view key) const { return get(key, wire::read_string); }
  Result<std::optional<std::string>> opt_text(std::string_view key) const { return opt(key, wire::read_string); }
  // A text read in place, for a large one: valid while these arguments live.
  Result<std::string_view> text_view(std::string_view key) const { return get(key, wire::read_string_view); }
  Result<bool> boolean(std::string_view key) const { return get(key, wire::read_bool); }
  Result<std::optional<bool>> opt_bool(std::string_view key) const { return opt(key, wire::read_bool); }
  Result<std::int64_t> i64(std::string_view key) const { return get(key, wire::read_i64); }
  Result<std::optional<std::int64_t>> opt_i64(std::string_view key) const { return opt(key, wire::read_i64); }
  Result<std::optional<std::int32_t>> opt_i32(std::string_view key) const { return opt(key, wire::read_i32); }
  Result<std::vector<std::string>> text_list(std::string_view key) const { return get(key, wire::read_string_list); }
  Result<std::vector<std::vector<std::string>>> text_rows(std::string_view key) const {
    return get(key, wire::read_string_rows);
  }
  // Any JSON value, for arguments read by a record reader of the command's own.
  Result<Json> raw(std::string_view key) const { return get(key, wire::read_any); }

  // A required argument the command reads itself: `reader` takes its JSON text when the call came
  // as text, else its JSON value (both overloads answer alike). A reader that also takes the
  // member's table is given it (null when the member is no list of lists of texts); the table
  // lives as long as these arguments.
  template <class F>
  Result<Read<F>> get_own(std::string_view key, F reader) const {
    if (!text_) return get(key, reader);
    if (auto bytes = check_payload(key); !bytes) return std::unexpected(std::move(bytes.error()));
    auto i = member(key, true);
    if (!i) return std::unexpected(missing(key));
    const ArgsText::Member& m = text_->members[*i];
    if constexpr (std::is_invocable_v<F, std::string_view, const wire::StringTable*>)
      return checked(key, reader(m.value, m.table.get()));
    else return checked(key, reader(m.value));
  }

  // An optional argument the command reads itself, as get_own does: absent or null gives none.
  template <class F>
  Result<std::optional<Read<F>>> opt_own(std::string_view key, F reader) const {
    if (!text_) return opt(key, reader);
    if (auto bytes = check_payload(key); !bytes) return std::unexpected(std::move(bytes.error()));
    auto i = member(key, true);
    if (!i || text_->members[*i].value == "null") return std::optional<Read<F>>();
    auto r = checked(key, reader(text_->members[*i].value));
    if (!r) return std::unexpected(std::move(r.error()));
    return std::optional<Read<F>>(std::move(*r));
  }

  // The first argument named `key` as JSON, or none: what identifies a call in the log.
  const Json* first(std::string_view key) const;

  const std::string& command() const { return command_; }

 private:
  // The argument named `key`, or null when there is none.
  Result<const Json*> find(std::string_view key) const;
  // The index of the last (or first) member named `key` in the text form, or none.
  std::optional<std::size_t> member(std::string_view key, bool last) const;
  const Json* member_json(std::size_t i) const;
  template <class T>
  Result<T> checked(std::string_view key, wire::R<T> r) const {
    if (!r) return std::unexpected(wrong(key, r.error()));
    return std::move(*r);
  }
  Result<void> check_payload(std::string_view key) const;
  AppError missing(std::string_view key) const;
  AppError wrong(std::string_view key, const wire::Error& e) const;

  std::string command_;
  const Json* payload_;
  bool bytes_;
  const ArgsText* text_ = nullptr;
  mutable std::vector<std::unique_ptr<Json>> parsed_;  // the text form's members read so far
};

// Several arguments read at once, in the order given: all their values, or the failure of the
// first that did not read.
template <class... T>
Result<std::tuple<T...>> read_all(Result<T>... reads) {
  std::optional<AppError> failed;
  ((failed || reads ? void() : void(failed.emplace(std::move(reads.error())))), ...);
  if (failed) return std::unexpected(std::move(*failed));
  return std::tuple<T...>(std::move(*reads)...);
}

}  // namespace velmorada::args
