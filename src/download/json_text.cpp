/*
 * Turns a parsed JSON value into text by appending to a string the caller owns, so nested values
 * share one buffer. The value's kind picks the branch: scalars are written at once, while arrays
 * and objects call back into the same function for their elements, going as deep as the value
 * nests.
 */
#include "download/json_text.hpp"

#include <algorithm>
#include <vector>

#include "wire/json_write.hpp"

namespace velmorada::download {
namespace {

void append_members_sorted(std::string& out, const JValue& v) {
  auto members = v.object();
  // Sorting indices keeps the arena untouched; stable so the last of equal keys is found last.
  std::vector<std::uint32_t> order(members.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return members[a].key < members[b].key; });
  out += '{';
  bool first = true;
  for (std::size_t k = 0; k < order.size(); ++k) {
    // Equal keys are neighbours after the sort, so all but the last of a run are skipped: members
    // b=1, a=2, b=3 give order 1, 0, 2 and the text {"a":2,"b":3}. The comma hangs on `first`, not
    // on k, because entry 0 may itself be skipped.
    if (k + 1 < order.size() && members[order[k]].key == members[order[k + 1]].key) continue;
    if (!first) out += ',';
    first = false;
    wire::append_json_string(out, members[order[k]].key);
    out += ':';
    append_compact_json(out, members[order[k]].value);
  }
  out += '}';
}

}  // namespace

void append_number(std::string& out, const JValue& v) {
  switch (v.kind) {
    case JValue::Kind::Int: wire::append_integer(out, v.i); break;
    case JValue::Kind::UInt: wire::append_integer(out, v.u); break;
    case JValue::Kind::Float: wire::append_double(out, v.d); break;
    // A value that is not a number appends nothing.
    default: break;
  }
}

void append_compact_json(std::string& out, const JValue& v) {
  switch (v.kind) {
    case JValue::Kind::Null: out += "null"; break;
    case JValue::Kind::False: out += "false"; break;
    case JValue::Kind::True: out += "true"; break;
    case JValue::Kind::Int:
    case JValue::Kind::UInt:
    case JValue::Kind::Float: append_number(out, v); break;
    case JValue::Kind::String: wire::append_json_string(out, v.string()); break;
    case JValue::Kind::Array: {
      out += '[';
      bool first = true;
      for (const auto& e : v.array()) {
        if (!first) out += ',';
        first = false;
        append_compact_json(out, e);
      }
      out += ']';
      break;
    }
    case JValue::Kind::Object: append_members_sorted(out, v); break;
  }
}

}  // namespace velmorada::download
