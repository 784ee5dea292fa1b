#include "download/json_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace velmorada::download {
namespace {

template <class Int>
void append_integer(std::string& out, Int v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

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
    if (k + 1 < order.size() && members[order[k]].key == members[order[k + 1]].key) continue;
    if (!first) out += ',';
    first = false;
    append_json_string(out, members[order[k]].key);
    out += ':';
    append_compact_json(out, members[order[k]].value);
  }
  out += '}';
}

}  // namespace

void append_double(std::string& out, double d) {
  if (!std::isfinite(d)) {  // never produced by the parser; written as JSON writes them
    out += "null";
    return;
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  // buf holds "[-]d[.ddd]e±xx"
  const char* p = buf;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  const char* e = p;
  while (e < res.ptr && *e != 'e') ++e;
  char digits[32];
  std::size_t nd = 0;
  for (const char* q = p; q < e; ++q)
    if (*q != '.') digits[nd++] = *q;
  // to_chars does not end its text with a NUL: read the exponent within the written range only.
  int exponent = 0;
  const char* exp_text = e + 1;
  if (exp_text < res.ptr && *exp_text == '+') ++exp_text;
  std::from_chars(exp_text, res.ptr, exponent);
  if (exponent < -5 || exponent > 15) {
    out += digits[0];
    if (nd > 1) {
      out += '.';
      out.append(digits + 1, nd - 1);
    }
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    append_integer(out, std::abs(exponent));
    return;
  }
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(digits, nd);
    return;
  }
  auto int_len = static_cast<std::size_t>(exponent) + 1;
  if (nd <= int_len) {
    out.append(digits, nd);
    out.append(int_len - nd, '0');
    out += ".0";
  } else {
    out.append(digits, int_len);
    out += '.';
    out.append(digits + int_len, nd - int_len);
  }
}

void append_number(std::string& out, const JValue& v) {
  switch (v.kind) {
    case JValue::Kind::Int: append_integer(out, v.i); break;
    case JValue::Kind::UInt: append_integer(out, v.u); break;
    case JValue::Kind::Float: append_double(out, v.d); break;
    default: break;
  }
}

void append_json_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

void append_compact_json(std::string& out, const JValue& v) {
  switch (v.kind) {
    case JValue::Kind::Null: out += "null"; break;
    case JValue::Kind::False: out += "false"; break;
    case JValue::Kind::True: out += "true"; break;
    case JValue::Kind::Int:
    case JValue::Kind::UInt:
    case JValue::Kind::Float: append_number(out, v); break;
    case JValue::Kind::String: append_json_string(out, v.string()); break;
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
