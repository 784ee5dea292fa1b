#pragma once
// The one JSON reader: exactly one value, RFC 8259 grammar, no control characters in strings, no
// lone surrogates, numbers that fit a double ("-0" reads as the float -0.0). Nesting deeper than
// kMaxDepth is refused as an error instead of recursing on, so hostile text cannot exhaust the
// stack. Objects keep every member in order; a lookup sees a repeated key's last value, and a record
// reader refuses the repeat. The input must be valid UTF-8 (wire::parse and the line readers check
// that first).
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/arena.hpp"
#include "wire/error.hpp"
#include "wire/json_value.hpp"

namespace velmorada::wire {

inline constexpr int kMaxDepth = 128;

// A list of lists of strings, as views.
using StringTable = std::vector<std::vector<std::string_view>>;

class JsonParser {
 public:
  // The value's strings point into `text`, which must outlive it; containers go into `arena`.
  R<const JValue*> parse(std::string_view text, Arena& arena);

  // As parse(), but a string value with escapes is checked (the same way) and kept as written,
  // marked `escaped`, instead of being unescaped: a reader that only tests most texts (for
  // emptiness, say) unescapes the few it reads and copies none of the others.
  R<const JValue*> parse_as_written(std::string_view text, Arena& arena);
  // The text of a string value that parse_as_written read: the value itself, or when it is marked
  // `escaped` its unescaped text in `arena`. The line it was read from must still be there.
  std::string_view unescaped(const JValue& v, Arena& arena);

  // Checks `text` the same way without building the value, and lists every string value in it
  // (not object keys), in order. Unescaped strings go into `arena`. False when it does not parse.
  bool string_values(std::string_view text, Arena& arena, std::vector<std::string_view>& out);

  // Checks `text` the same way without building the value and, when it is an object, lists its
  // members in order: each key (unescaped into `arena` when it needed it) with the text of its
  // value, so that a caller can read a large member its own way and the rest as it likes. When
  // `inner` names one of those members, the members of its value are listed the same way in the
  // same pass (the last such member's, when the key repeats), so a large object inside the text
  // is not walked a second time to be split. With `table_cells` as well, a member of that value
  // which is a list of lists of strings is also read as that table in the same pass (its views into
  // `text`, or into `table_cells` when unescaped), so that a large table is not read again.
  struct MemberText {
    std::string_view key;
    std::string_view value;
    std::shared_ptr<const StringTable> table = nullptr;  // an inner member's table, read with it
  };
  struct Outline {
    bool object = false;
    std::vector<MemberText> members;  // empty unless `object`
    bool inner_object = false;        // the member named `inner` is there and its value is an object
    std::vector<MemberText> inner;    // that object's members; empty unless `inner_object`
  };
  R<Outline> outline(std::string_view text, Arena& arena, std::optional<std::string_view> inner = std::nullopt,
                     Arena* table_cells = nullptr);

  // Reads `text` when it is a list of lists of strings, each inner list appended to `rows` as views
  // into `text` (or into `arena` when unescaped). False at anything else, valid JSON of another
  // shape included.
  bool string_table(std::string_view text, Arena& arena, StringTable& rows);

 private:
  struct State;
  R<const JValue*> parse_value(std::string_view text, Arena& arena, bool as_written);
  void keep_scratch_small();
  std::vector<JValue> values_;    // elements of the arrays being read, reused across lines
  std::vector<JMember> members_;  // members of the objects being read, its room reused across lines
  std::string scratch_;           // a string being unescaped, its room reused across lines
};

}  // namespace velmorada::wire
