#include "import_plan/jsonl.hpp"

#include <array>

namespace velmorada::import_plan {
namespace {

using import_plan::SortedJson;

constexpr auto kEscaped = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  t['"'] = t['\\'] = true;
  return t;
}();

bool needs_escape(unsigned char c) { return kEscaped[c]; }

void append_escape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default:
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
  }
}

// Numbers as the JSON library writes them (a float keeps its ".0"), so every line reads back to
// the same text.
void append_number(std::string& out, const SortedJson& v) {
  nlohmann::detail::serializer<SortedJson> writer(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                                                  SortedJson::error_handler_t::replace);
  writer.dump(v, false, false, 0);
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (!needs_escape(c)) continue;
    out.append(text.substr(run, i - run));
    append_escape(out, c);
    run = i + 1;
  }
  out.append(text.substr(run));
  out += '"';
}

void append_json(std::string& out, const SortedJson& v) {
  switch (v.type()) {
    case SortedJson::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : v.items()) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, key);
        out += ':';
        append_json(out, member);
      }
      out += '}';
      return;
    }
    case SortedJson::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ',';
        first = false;
        append_json(out, e);
      }
      out += ']';
      return;
    }
    case SortedJson::value_t::string: append_json_string(out, v.get_ref<const std::string&>()); return;
    case SortedJson::value_t::boolean: out += v.get<bool>() ? "true" : "false"; return;
    case SortedJson::value_t::null: out += "null"; return;
    case SortedJson::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); return;
    case SortedJson::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); return;
    default: append_number(out, v); return;
  }
}

void append_line(std::string& out, const SortedJson& line) {
  append_json(out, line);
  out += '\n';
}

void append_metafields_line(std::string& out, std::span<const Metafield> list, std::string_view owner) {
  out += "{\"metafields\":[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& m = list[i];
    if (i) out += ',';
    out += "{\"key\":";
    append_json_string(out, m.column->key);
    out += ",\"namespace\":";
    append_json_string(out, m.column->namespace_);
    out += ",\"ownerId\":";
    append_json_string(out, owner);
    out += ",\"type\":";
    append_json_string(out, *m.column->type);
    out += ",\"value\":";
    append_json_string(out, m.value);
    out += '}';
  }
  out += "]}\n";
}

}  // namespace velmorada::import_plan
