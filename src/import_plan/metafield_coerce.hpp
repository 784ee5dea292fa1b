#pragma once
// Turning one CSV cell of a metafield column into the value text the platform accepts for the
// metafield's type, and the metaobject label resolver that lets users write a metaobject's display
// name or handle instead of its gid. Everything here is pure: problems come back as message texts.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "wire/record.hpp"

namespace velmorada::import_plan {

// Values built here serialise with their object keys sorted, as the JSON lines require.
using SortedJson = nlohmann::json;

// One metaobject entry as the interface sends it (`metaobjectLabels`).
struct MetaobjectLabelRow {
  std::string gid;
  std::string display_name;           // "displayName"
  std::optional<std::string> handle;  // may be absent or null
  bool operator==(const MetaobjectLabelRow&) const = default;
};

// A label row may be given as the array [gid, displayName] without its handle.
constexpr auto record_table(wire::Tag<MetaobjectLabelRow>) {
  using R = MetaobjectLabelRow;
  return wire::table<R>("MetaobjectLabelRow", wire::field("gid", &R::gid), wire::field("displayName", &R::display_name),
                        wire::field("handle", &R::handle, wire::Absent::Omit))
      .may_end_after(2);
}

// What one label points at: a gid, or the marker for a label recorded for two or more different
// gids, which it keeps (in the order they were met) so that a message can name them.
struct Ambiguous {
  std::vector<std::string> gids;
  bool operator==(const Ambiguous&) const = default;
};
using Hit = std::variant<std::string, Ambiguous>;
using HitMap = std::unordered_map<std::string, Hit>;

// An absent label gets the gid; the same gid again changes nothing; a different gid makes it ambiguous.
void insert_hit(HitMap& map, const std::string& label, const std::string& gid);

class LabelResolver {
 public:
  static LabelResolver from_rows(const std::vector<MetaobjectLabelRow>& rows);

  void record(std::string_view label, const std::string& gid);
  // The exact (trimmed) label first; only when it is unknown there, its lower case.
  std::optional<std::string> resolve(std::string_view label) const;
  // The gids of a label that resolve() refuses because it names several entries; none otherwise.
  std::optional<std::vector<std::string>> ambiguous_gids(std::string_view label) const;
  bool empty() const { return exact_.empty(); }

 private:
  HitMap exact_;
  HitMap lower_;
};

// Why a cell's text does not fit its metafield's type: "not an integer: 1.5". It is plan data (it
// goes into the plan's coercion errors, for the user to mend the cell), not a failure of the plan.
struct CellError {
  CellError(std::string why) : text(std::move(why)) {}  // implicit: each refusal is built from its text
  std::string text;
  bool operator==(const CellError&) const = default;
};

// The cell's value text for `type`, or why it does not fit.
std::expected<std::string, CellError> coerce_for_import(std::string_view cell, std::string_view type,
                                                        const LabelResolver* resolver);

// What a type asks of its values (of its elements, for a "list." type), worked out once per column
// so that the cells of a large file are not compared with every type name.
// Text is a text field's value, written exactly as the cell holds it (never trimmed).
enum class ValueRule { Json, Boolean, Integer, Decimal, Reference, Metaobject, Text, Any };
struct TypeRule {
  bool list = false;
  ValueRule value = ValueRule::Any;
};
TypeRule type_rule(std::string_view type);
std::expected<std::string, CellError> coerce_for_import(std::string_view cell, std::string_view type, TypeRule rule,
                                                        const LabelResolver* resolver);

// The elements of a list cell (a JSON array, one enclosed in single quotes, or a comma list), or
// none when the text holds no list.
std::optional<std::vector<SortedJson>> parse_list_cell(std::string_view text);

// The first 40 characters (code points) of a text, for messages.
std::string shorten(std::string_view text);
// A JSON number's text as the JSON writer writes it, or a JSON string's content; none otherwise.
std::optional<std::string> numeric_repr(const SortedJson& v);
// A JSON string's content, or the compact JSON text of any other value.
std::string value_to_plain(const SortedJson& v);
// An optional "-", digits, and optionally "." followed by digits.
bool is_decimal_str(std::string_view s);
// An optional "-" followed by digits.
bool is_integer_str(std::string_view s);

}  // namespace velmorada::import_plan
