// The JSON reader on arbitrary text. Beyond not crashing: its four entry points agree on what
// parses; a value that parses, written back, parses to the same value; every text it accepts is
// JSON to nlohmann's reader too, with the same values; and what nlohmann accepts (nesting within
// our limit) it accepts as well.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "wire/arena.hpp"
#include "wire/json_parser.hpp"
#include "wire/json_write.hpp"
#include "wire/utf8.hpp"

namespace {

using velmorada::wire::JValue;
using Kind = JValue::Kind;

// Aborting makes libFuzzer report the input as a crash and save it, so the message needs only its
// size.
[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "json fuzz: %s for input of %zu bytes\n", what, text.size());
  std::abort();
}

// Writes compact JSON by recursion. Members go out in their stored order with repeated keys kept,
// since same() later compares both order and count.
void write(std::string& out, const JValue& v) {
  switch (v.kind) {
    case Kind::Null: out += "null"; break;
    case Kind::False: out += "false"; break;
    case Kind::True: out += "true"; break;
    case Kind::Int: out += std::to_string(v.i); break;
    case Kind::UInt: out += std::to_string(v.u); break;
    // same() compares kinds as well as values, so a float with a whole value must be written in a
    // form that reads back as a float, not as an integer.
    case Kind::Float: velmorada::wire::append_double(out, v.d); break;
    case Kind::String: velmorada::wire::append_json_string(out, v.string()); break;
    case Kind::Array: {
      out += '[';
      bool first = true;
      for (const JValue& e : v.array()) {
        if (!first) out += ',';
        first = false;
        write(out, e);
      }
      out += ']';
      break;
    }
    case Kind::Object: {
      out += '{';
      bool first = true;
      for (const auto& m : v.object()) {
        if (!first) out += ',';
        first = false;
        velmorada::wire::append_json_string(out, m.key);
        out += ':';
        write(out, m.value);
      }
      out += '}';
      break;
    }
  }
}

// Strict equality: the integer 1 and the float 1.0 differ, and so do objects with the same members
// in another order. Sizes are compared first, which keeps the indexing below in range for both
// values.
bool same(const JValue& a, const JValue& b) {
  if (a.kind != b.kind || a.size != b.size) return false;
  switch (a.kind) {
    case Kind::Null:
    case Kind::False:
    case Kind::True: return true;
    case Kind::Int: return a.i == b.i;
    case Kind::UInt: return a.u == b.u;
    // Comparing bits tells -0.0 from 0.0, which == would call equal, so a sign lost in writing is
    // noticed.
    case Kind::Float: return std::bit_cast<std::uint64_t>(a.d) == std::bit_cast<std::uint64_t>(b.d);
    case Kind::String: return a.string() == b.string();
    case Kind::Array:
      for (std::uint32_t n = 0; n < a.size; ++n)
        if (!same(a.array()[n], b.array()[n])) return false;
      return true;
    case Kind::Object:
      for (std::uint32_t n = 0; n < a.size; ++n)
        if (a.object()[n].key != b.object()[n].key || !same(a.object()[n].value, b.object()[n].value)) return false;
      return true;
  }
  return false;
}

// Collects values depth first and leaves out object keys: {"a":"x","b":["y"]} gives x, then y. A
// repeated key contributes each of its values. The views borrow the text of `v`, so its storage
// must outlive `out`.
void strings_in(const JValue& v, std::vector<std::string_view>& out) {
  if (v.is_string()) out.push_back(v.string());
  if (v.is_array())
    for (const JValue& e : v.array()) strings_in(e, out);
  if (v.is_object())
    for (const auto& m : v.object()) strings_in(m.value, out);
}

// The string values of a value that parse_as_written read, unescaped, in order.
void unescaped_strings_in(velmorada::wire::JsonParser& parser, velmorada::wire::Arena& arena, const JValue& v,
                          std::vector<std::string>& out) {
  // Each result is copied into a std::string, so the list does not depend on the arena afterwards.
  if (v.is_string()) out.emplace_back(parser.unescaped(v, arena));
  if (v.is_array())
    for (const JValue& e : v.array()) unescaped_strings_in(parser, arena, e, out);
  if (v.is_object())
    for (const auto& m : v.object()) unescaped_strings_in(parser, arena, m.value, out);
}

// The same value as nlohmann reads it; a repeated key holds its last value in both.
bool same_as_nlohmann(const JValue& a, const nlohmann::json& b) {
  switch (a.kind) {
    case Kind::Null: return b.is_null();
    case Kind::False: return b.is_boolean() && !b.get<bool>();
    case Kind::True: return b.is_boolean() && b.get<bool>();
    // nlohmann stores a parsed 5 as unsigned, but is_number_integer holds for unsigned numbers
    // too, so it still matches our Int.
    case Kind::Int: return b.is_number_integer() && b.get<std::int64_t>() == a.i;
    case Kind::UInt: return b.is_number_unsigned() && b.get<std::uint64_t>() == a.u;
    // nlohmann reads "-0" as the integer 0, we as the float -0.0: compare as numbers.
    case Kind::Float: return b.is_number() && b.get<double>() == a.d;
    case Kind::String: return b.is_string() && b.get_ref<const std::string&>() == a.string();
    case Kind::Array:
      if (!b.is_array() || b.size() != a.size) return false;
      for (std::uint32_t n = 0; n < a.size; ++n)
        if (!same_as_nlohmann(a.array()[n], b[n])) return false;
      return true;
    case Kind::Object: {
      if (!b.is_object()) return false;
      std::size_t distinct = 0;
      for (std::uint32_t n = 0; n < a.size; ++n) {
        std::string_view key = a.object()[n].key;
        // This relies on find() returning the last occurrence, and compares addresses to tell
        // which one the loop is at. For {"a":1,"a":2} the first member is skipped, the second is
        // compared with nlohmann's 2, and `distinct` ends at 1, the size of nlohmann's object.
        const JValue* last = a.find(key);
        if (last != &a.object()[n].value) continue;  // an earlier occurrence of a repeated key
        ++distinct;
        auto it = b.find(std::string(key));
        if (it == b.end() || !same_as_nlohmann(*last, *it)) return false;
      }
      // Each distinct key of ours was found in `b`, so equal counts mean that `b` has no further
      // keys.
      return distinct == b.size();
    }
  }
  return false;
}

// Counts nested containers: a scalar is 0, [] is 1 and [[1]] is 2.
std::size_t depth(const nlohmann::json& v) {
  std::size_t inner = 0;
  if (v.is_structured())
    for (const auto& e : v) inner = std::max(inner, depth(e));
  return v.is_structured() ? inner + 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The reader's callers check UTF-8 first (wire::parse, the line readers).
  if (!velmorada::wire::is_utf8(text)) return 0;

  velmorada::wire::Arena arena;
  // One parser serves all the calls below, so state left over from one text or entry point can
  // show up as a disagreement in the next.
  velmorada::wire::JsonParser parser;
  auto parsed = parser.parse(text, arena);

  std::vector<std::string_view> strings;
  const bool strings_ok = parser.string_values(text, arena, strings);
  auto outline = parser.outline(text, arena);
  std::vector<std::vector<std::string_view>> table;
  const bool table_ok = parser.string_table(text, arena, table);
  if (strings_ok != parsed.has_value()) fail("string_values and parse disagree", text);
  if (outline.has_value() != parsed.has_value()) fail("outline and parse disagree", text);
  // Checked one way only, because a text such as {"a":1} parses without being a table. The exact
  // condition is checked at the end, once the value is known.
  if (table_ok && !parsed) fail("string_table accepts what parse refuses", text);
  velmorada::wire::Arena written_arena;
  auto written = parser.parse_as_written(text, written_arena);
  if (written.has_value() != parsed.has_value()) fail("parse_as_written and parse disagree", text);
  // Both ways of reading must refuse with the same message, not merely both refuse.
  if (!written && written.error().text != parsed.error().text) fail("parse_as_written fails otherwise", text);

  // nlohmann takes a NUL byte for the end of the text, so it judges only texts without one.
  const bool compare = text.find('\0') == std::string_view::npos;
  // The false argument turns exceptions off: a text nlohmann refuses comes back as a discarded
  // value instead.
  const nlohmann::json theirs = compare ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json();
  // A refusal is held against the reader only when nlohmann's value nests less deeply than
  // kMaxDepth; at that depth or beyond, the limit itself may be the reason.
  if (!parsed) {
    if (compare && !theirs.is_discarded() && depth(theirs) < velmorada::wire::kMaxDepth)
      fail("refused a JSON text nlohmann reads", text);
    return 0;
  }
  // From here `outline` and `written` hold values too, since the checks above tied their success
  // to that of `parsed`.
  const JValue& value = **parsed;
  if (compare && theirs.is_discarded()) fail("accepted a text nlohmann refuses", text);
  if (compare && !same_as_nlohmann(value, theirs)) fail("read a value other than nlohmann's", text);

  // Written back and read again: the same value. (The first value must stay valid while the
  // parser reads on: its containers live in the arena.)
  std::string again;
  write(again, value);
  auto reparsed = parser.parse(again, arena);
  if (!reparsed) fail("its own writing does not parse", text);
  if (!same(value, **reparsed)) fail("its own writing reads back as another value", text);

  std::vector<std::string_view> expected_strings;
  strings_in(value, expected_strings);
  // Compares order and repetitions as well as content, so a string listed twice or out of turn
  // fails.
  if (strings != expected_strings) fail("string_values lists other strings", text);
  std::vector<std::string> written_strings;
  unescaped_strings_in(parser, written_arena, **written, written_strings);
  // The form with four iterators also compares the lengths, so a missing or extra string at the
  // end is caught.
  if (!std::equal(written_strings.begin(), written_strings.end(), expected_strings.begin(), expected_strings.end()))
    fail("parse_as_written unescapes to other strings", text);

  if (outline->object != value.is_object()) fail("outline misjudges an object", text);
  if (value.is_object()) {
    // Equal counts are needed before the loop, which indexes both member lists with the same n.
    if (outline->members.size() != value.size) fail("outline lists another number of members", text);
    for (std::uint32_t n = 0; n < value.size; ++n) {
      const auto& member = value.object()[n];
      if (outline->members[n].key != member.key) fail("outline lists another key", text);
      // The member's slice of text must be a complete JSON value by itself, so it is parsed alone
      // and compared with the member from the full parse.
      auto member_value = parser.parse(outline->members[n].value, arena);
      if (!member_value || !same(**member_value, member.value)) fail("outline's member text reads otherwise", text);
    }
  }

  // Works out from the parsed value whether string_table should have accepted the text: [] and
  // [["a"],[]] are tables, while ["a"] and [["a",1]] are not.
  bool is_table = value.is_array();
  if (is_table)
    for (const JValue& row : value.array()) {
      if (!row.is_array()) is_table = false;
      else
        for (const JValue& cell : row.array()) is_table = is_table && cell.is_string();
    }
  if (table_ok != is_table) fail("string_table misjudges a list of lists of strings", text);
  if (table_ok)
    for (std::uint32_t r = 0; r < value.size; ++r) {
      const auto cells = value.array()[r].array();
      // Row lengths may differ within a table, so each row is checked before its cells are
      // indexed.
      if (table[r].size() != cells.size()) fail("string_table reads another row length", text);
      for (std::size_t c = 0; c < cells.size(); ++c)
        if (table[r][c] != cells[c].string()) fail("string_table reads another cell", text);
    }
  return 0;
}
