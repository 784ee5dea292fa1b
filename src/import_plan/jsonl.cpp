#include "import_plan/jsonl.hpp"

#include "wire/json_write.hpp"

namespace velmorada::import_plan {
namespace {

using import_plan::SortedJson;

// Numbers as the JSON library writes them (a float keeps its ".0"), so every line reads back to
// the same text.
void append_number(std::string& out, const SortedJson& v) {
  nlohmann::detail::serializer<SortedJson> writer(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                                                  SortedJson::error_handler_t::replace);
  writer.dump(v, false, false, 0);
}

}  // namespace

void append_json(std::string& out, const SortedJson& v) {
  switch (v.type()) {
    case SortedJson::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : v.items()) {
        if (!first) out += ',';
        first = false;
        wire::append_json_string(out, key);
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
    case SortedJson::value_t::string: wire::append_json_string(out, v.get_ref<const std::string&>()); return;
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
    wire::append_json_string(out, m.column->key);
    out += ",\"namespace\":";
    wire::append_json_string(out, m.column->namespace_);
    out += ",\"ownerId\":";
    wire::append_json_string(out, owner);
    out += ",\"type\":";
    wire::append_json_string(out, *m.column->type);
    out += ",\"value\":";
    wire::append_json_string(out, m.value);
    out += '}';
  }
  out += "]}\n";
}

}  // namespace velmorada::import_plan
