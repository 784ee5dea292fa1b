/*
 * Appends JSON lines to a step's growing text, through a JSON object or, for metafields, piece by
 * piece.
 */
#include "import_plan/jsonl.hpp"

#include "wire/json_write.hpp"

namespace velmorada::import_plan {

void append_line(std::string& out, const SortedJson& line) {
  wire::append_json(out, line);
  out += '\n';
}

void append_metafields_line(std::string& out, std::span<const Metafield> list, std::string_view owner) {
  // The keys are spelled out in ascending order to match SortedJson, so a new one must go in its
  // sorted place.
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
    // The type is dereferenced here, so each listed metafield's column must have one.
    wire::append_json_string(out, *m.column->type);
    out += ",\"value\":";
    wire::append_json_string(out, m.value);
    out += '}';
  }
  out += "]}\n";
}

}  // namespace velmorada::import_plan
