/*
 * Checks a cell against its metafield type and yields the value text or a refusal message.
 * coerce_for_import picks the path: a list type goes through parse_list_cell and then an element
 * check or label lookup, while a single value is judged by its ValueRule. Metaobject labels are
 * looked up in a LabelResolver, which must be filled before the cells are coerced because lookups
 * never add to it. The first refusal ends a cell, so a list with one bad element yields no value
 * at all.
 */
#include "import_plan/metafield_coerce.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "import_plan/typed_cells.hpp"
#include "wire/casing.hpp"
#include "wire/json_read.hpp"
#include "wire/json_write.hpp"
#include "wire/trim.hpp"
#include "wire/utf8.hpp"

namespace velmorada::import_plan {
namespace {

constexpr std::string_view kGidPrefix = "gid://shopify/";

// Cells are user text: the reader refuses nesting deeper than any real metafield value rather
// than walking it, so a hostile cell cannot exhaust the stack of the window's thread when it is
// re-written.
std::optional<SortedJson> parse_json_document(std::string_view text) {
  auto v = wire::parse_map<SortedJson>(text);
  if (!v) return std::nullopt;
  return std::move(*v);
}

// Gives none both for text that is not JSON and for JSON that is not an array, so that
// parse_list_cell can go on to its next reading of the cell.
std::optional<std::vector<SortedJson>> array_elements(std::string_view text) {
  auto v = parse_json_document(text);
  if (!v || !v->is_array()) return std::nullopt;
  return std::vector<SortedJson>(std::make_move_iterator(v->begin()), std::make_move_iterator(v->end()));
}

bool is_quote_or_bracket(char c, char bracket) { return c == '"' || c == '\'' || c == bracket; }

// Cleans one piece of a comma list, where brackets and quotes are leftovers of a list that was not
// valid JSON: the pieces "['a'" and "'b']" become "a" and "b".
std::string strip_list_piece(std::string_view piece) {
  std::string_view v = wire::trim_view(piece);
  while (!v.empty() && is_quote_or_bracket(v.front(), '[')) v.remove_prefix(1);
  while (!v.empty() && is_quote_or_bracket(v.back(), ']')) v.remove_suffix(1);
  return wire::trim(v);
}

std::string_view kind_name(const SortedJson& v) {
  switch (v.type()) {
    case SortedJson::value_t::null: return "null";
    case SortedJson::value_t::boolean: return "boolean";
    case SortedJson::value_t::string: return "string";
    case SortedJson::value_t::array: return "array";
    case SortedJson::value_t::object: return "object";
    // The JSON library has separate kinds for signed, unsigned and floating numbers; a message
    // calls them all "number".
    default: return "number";
  }
}

// Names are compared whole, so the caller must have taken off any "list." prefix. A type not named
// here gets Any, which lets its values through without a check instead of refusing them.
ValueRule value_rule(std::string_view type) {
  for (std::string_view t : {"json", "money", "rating", "weight", "volume", "dimension", "rich_text_field"})
    if (type == t) return ValueRule::Json;
  for (std::string_view t : {"page_reference", "file_reference", "mixed_reference", "product_reference",
                             "variant_reference", "collection_reference"})
    if (type == t) return ValueRule::Reference;
  if (type == "boolean") return ValueRule::Boolean;
  if (type == "number_integer") return ValueRule::Integer;
  if (type == "number_decimal") return ValueRule::Decimal;
  if (type == "metaobject_reference") return ValueRule::Metaobject;
  if (type == "single_line_text_field" || type == "multi_line_text_field") return ValueRule::Text;
  return ValueRule::Any;
}

std::string not_found_message(std::string_view label) {
  return fmt::format(
      "metaobject \"{}\" not found in this store. Create it in Shopify admin (Content → Metaobjects → pick the "
      "matching definition → Add entry), then click \"Sync now\" on this page and retry the import.",
      label);
}

using Outcome = std::expected<std::string, CellError>;

// Why a label did not resolve: it names several entries, or none.
std::string unresolved_message(std::string_view label, const LabelResolver& resolver) {
  // Asked first because resolve() answers none both for an unknown label and for an ambiguous one,
  // and only the ambiguous one has gids to show.
  if (auto gids = resolver.ambiguous_gids(label))
    return fmt::format(
        "metaobject \"{}\" is ambiguous: it is the name or handle of {} entries ({}); write the gid of the one you "
        "mean instead.",
        label, gids->size(), fmt::join(*gids, ", "));
  return not_found_message(label);
}

Outcome metaobject_reference(std::string_view cell, const LabelResolver* resolver) {
  // A gid is passed on without a lookup, so it works even when there is no resolver and is not
  // checked against the known entries.
  if (cell.starts_with(kGidPrefix)) return std::string(cell);
  if (!resolver)
    return std::unexpected(fmt::format("\"{}\" is not a gid and no metaobject resolver was provided", cell));
  if (auto gid = resolver->resolve(cell)) return *gid;
  return std::unexpected(unresolved_message(cell, *resolver));
}

// Replaces each label by its gid and leaves gids alone, keeping order and duplicates. One element
// that cannot be resolved refuses the whole list, so a partly filled reference list is never
// written.
Outcome metaobject_reference_list(const std::vector<SortedJson>& items, const LabelResolver* resolver) {
  SortedJson kept = SortedJson::array();
  for (const auto& item : items) {
    if (!item.is_string())
      return std::unexpected(
          fmt::format("expected string element in metaobject reference list, got {}", kind_name(item)));
    const auto& s = item.get_ref<const std::string&>();
    if (s.starts_with(kGidPrefix)) {
      kept.push_back(s);
      continue;
    }
    if (!resolver)
      return std::unexpected(
          fmt::format("list element \"{}\" is not a gid and no metaobject resolver was provided", s));
    auto gid = resolver->resolve(s);
    if (!gid) return std::unexpected(unresolved_message(s, *resolver));
    kept.push_back(std::move(*gid));
  }
  return wire::write_json(kept);
}

// Returns the message for the first element that does not fit, or none when the list passes.
// Elements of the rules not named here are not checked.
std::optional<std::string> check_list_elements(const std::vector<SortedJson>& items, ValueRule element) {
  if (element == ValueRule::Reference) {
    for (const auto& item : items)
      if (!item.is_string() || !item.get_ref<const std::string&>().starts_with(kGidPrefix))
        return fmt::format("list element is not a gid: {}", shorten(value_to_plain(item)));
  } else if (element == ValueRule::Integer) {
    for (const auto& item : items) {
      // Comma lists hold texts and JSON arrays may hold numbers; numeric_repr brings both to text,
      // so 4 and "4" pass the same test, while true or null has no such text and is refused.
      auto repr = numeric_repr(item);
      if (!repr || !is_integer_str(*repr)) return fmt::format("non-integer in list: {}", value_to_plain(item));
    }
  } else if (element == ValueRule::Decimal) {
    for (const auto& item : items) {
      auto repr = numeric_repr(item);
      if (!repr || !is_decimal_str(*repr)) return fmt::format("non-decimal in list: {}", value_to_plain(item));
    }
  }
  return std::nullopt;
}

// A checked number element as a JSON number's text: "007" and " 4 " (a comma list's pieces are
// texts) become 7 and 4; the digits are written as given, so no precision is lost on the way.
std::string json_number(const SortedJson& item) {
  // The dereference relies on check_list_elements having passed this element, since numeric_repr
  // gives none for anything but a number or a string.
  std::string text = wire::trim(*numeric_repr(item));
  std::string_view digits = text;
  std::string out;
  // The sign is set aside so that the zeros behind it can be reached: "-007" becomes "-7". The
  // loop below keeps one digit before a point or at the end, so "00.5" becomes "0.5" and "000"
  // becomes "0".
  if (digits.starts_with('-')) {
    out += '-';
    digits.remove_prefix(1);
  }
  while (digits.size() > 1 && digits[0] == '0' && digits[1] != '.') digits.remove_prefix(1);
  out += digits;
  return out;
}

Outcome coerce_list(std::string_view cell, ValueRule element, const LabelResolver* resolver) {
  auto items = parse_list_cell(cell);
  // The two refusals differ: a cell of only commas holds no list, while "[]" is a readable list
  // with nothing in it.
  if (!items) return std::unexpected(std::string("could not parse list cell"));
  if (items->empty()) return std::unexpected(std::string("empty list"));
  // Metaobject lists leave here because their elements may be labels, which need replacing and not
  // just checking.
  if (element == ValueRule::Metaobject) return metaobject_reference_list(*items, resolver);
  if (auto e = check_list_elements(*items, element)) return std::unexpected(std::move(*e));
  if (element == ValueRule::Integer || element == ValueRule::Decimal) {
    // The platform's number lists hold numbers: [4,5], never ["4","5"].
    std::string out = "[";
    for (std::size_t i = 0; i < items->size(); ++i) {
      if (i) out += ',';
      out += json_number((*items)[i]);
    }
    return out + "]";
  }
  // Text and reference lists are written as JSON arrays whatever form the cell had: the cell "a,
  // b" becomes ["a","b"].
  return wire::write_json(SortedJson(std::move(*items)));
}

bool all_digits(std::string_view s) {
  // Without this, a lone "-" or the missing half of "1." would count as digits.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

void insert_hit(HitMap& map, const std::string& label, const std::string& gid) {
  // try_emplace leaves an entry that is already there untouched, so the gid held before can still
  // be compared below.
  auto [it, inserted] = map.try_emplace(label, gid);
  if (inserted) return;
  if (const auto* held = std::get_if<std::string>(&it->second)) {
    // The new value is built in full, copying the held gid, before the assignment destroys the
    // string that `held` points to.
    if (*held != gid) it->second = Ambiguous{{*held, gid}};
    return;
  }
  auto& gids = std::get<Ambiguous>(it->second).gids;
  if (std::find(gids.begin(), gids.end(), gid) == gids.end()) gids.push_back(gid);
}

LabelResolver LabelResolver::from_rows(const std::vector<MetaobjectLabelRow>& rows) {
  LabelResolver r;
  for (const auto& row : rows) {
    // Name and handle share one set of labels, so one entry's handle can clash with another
    // entry's name. An entry whose handle equals its own name stays unambiguous, as its gid is the
    // same.
    r.record(row.display_name, row.gid);
    if (row.handle) r.record(*row.handle, row.gid);
  }
  return r;
}

void LabelResolver::record(std::string_view label, const std::string& gid) {
  std::string trimmed = wire::trim(label);
  // A blank name or handle is not recorded, so it cannot make other blank ones ambiguous.
  if (trimmed.empty()) return;
  // Both maps are filled together, which is why empty() may look at exact_ alone. With "Red" for
  // gid A and "red" for gid B, exact_ holds two clear labels and lower_ holds one ambiguous "red".
  insert_hit(exact_, trimmed, gid);
  insert_hit(lower_, wire::to_lower(trimmed), gid);
}

std::optional<std::string> LabelResolver::resolve(std::string_view label) const {
  std::string trimmed = wire::trim(label);
  if (auto it = exact_.find(trimmed); it != exact_.end()) {
    if (const auto* gid = std::get_if<std::string>(&it->second)) return *gid;
    // An ambiguous exact label stops here; falling through to the lower case could not make it
    // clearer, as that entry holds at least the same gids. For the "Red" and "red" entries above,
    // "Red" gives A, while "RED" is found only in lower_ and gives none.
    return std::nullopt;
  }
  if (auto it = lower_.find(wire::to_lower(trimmed)); it != lower_.end())
    if (const auto* gid = std::get_if<std::string>(&it->second)) return *gid;
  return std::nullopt;
}

std::optional<std::vector<std::string>> LabelResolver::ambiguous_gids(std::string_view label) const {
  std::string trimmed = wire::trim(label);
  // The lookup order must match resolve(): an exact hit, even a clear one, keeps lower_ from being
  // consulted. Otherwise "Red" could be reported as ambiguous although resolve() accepts it.
  const HitMap::const_iterator exact = exact_.find(trimmed);
  const Hit* hit = nullptr;
  if (exact != exact_.end()) hit = &exact->second;
  else if (auto it = lower_.find(wire::to_lower(trimmed)); it != lower_.end()) hit = &it->second;
  if (const auto* a = hit ? std::get_if<Ambiguous>(hit) : nullptr) return a->gids;
  return std::nullopt;
}

TypeRule type_rule(std::string_view type) {
  // Five is the length of "list.", so "list.number_integer" becomes a list with the Integer rule.
  if (type.starts_with("list.")) return {true, value_rule(type.substr(5))};
  return {false, value_rule(type)};
}

Outcome coerce_for_import(std::string_view raw, std::string_view type, const LabelResolver* resolver) {
  return coerce_for_import(raw, type, type_rule(type), resolver);
}

Outcome coerce_for_import(std::string_view raw, std::string_view type, TypeRule rule, const LabelResolver* resolver) {
  // The checks use the trimmed view, but `raw` is kept for text fields. A text cell of nothing but
  // whitespace is still refused as empty.
  std::string_view cell = wire::trim_view(raw);
  if (cell.empty()) return std::unexpected(std::string("empty cell"));
  if (rule.list) return coerce_list(cell, rule.value, resolver);
  switch (rule.value) {
    case ValueRule::Json:
      // The JSON is checked but not rewritten, so its key order and inner spacing stay as the user
      // typed them.
      if (wire::is_json(cell)) return std::string(cell);
      return std::unexpected(fmt::format("not valid JSON for {}", type));
    case ValueRule::Boolean: {
      // Case is ignored on the way in and lower case is written: "TRUE" becomes "true".
      std::string lower = wire::to_lower(cell);
      if (lower == "true" || lower == "false") return lower;
      return std::unexpected(fmt::format("not a boolean: {}", cell));
    }
    case ValueRule::Integer:
      if (is_integer_str(cell)) return std::string(cell);
      return std::unexpected(fmt::format("not an integer: {}", cell));
    case ValueRule::Decimal:
      // The text goes on as typed, never through a floating-point number, so "1.50" keeps its last
      // zero.
      if (is_decimal_str(cell)) return std::string(cell);
      return std::unexpected(fmt::format("not a decimal: {}", cell));
    case ValueRule::Reference:
      if (cell.starts_with(kGidPrefix)) return std::string(cell);
      return std::unexpected(fmt::format("not a gid: {}", shorten(cell)));
    case ValueRule::Metaobject: return metaobject_reference(cell, resolver);
    // Indentation, padding and a final newline are part of what the user wrote.
    case ValueRule::Text: return text_value(raw);
    case ValueRule::Any: break;
  }
  return std::string(cell);
}

std::optional<std::vector<SortedJson>> parse_list_cell(std::string_view raw) {
  std::string_view v = wire::trim_view(raw);
  if (v.empty()) return std::vector<SortedJson>{};
  if (v.starts_with("[")) {
    // Text that starts with "[" but is not a JSON array, such as [red, blue] without quotes, falls
    // through to the comma split.
    if (auto items = array_elements(v)) return items;
  }
  if (v.size() >= 4 && v.starts_with("'[") && v.ends_with("]'")) {
    // Drops only the outer single quotes: '[1,2]' is read as [1,2].
    if (auto items = array_elements(v.substr(1, v.size() - 2))) return items;
  }
  std::vector<SortedJson> out;
  std::size_t start = 0;
  // `<=` lets a trailing comma yield one last empty piece, which is dropped; `start` then passes
  // the end and stops the loop before substr could throw. Every comma splits, so a label that
  // contains one has to be given in a JSON array.
  while (start <= v.size()) {
    std::size_t comma = v.find(',', start);
    if (comma == std::string_view::npos) comma = v.size();
    std::string piece = strip_list_piece(v.substr(start, comma - start));
    if (!piece.empty()) out.emplace_back(std::move(piece));
    start = comma + 1;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::string shorten(std::string_view text) { return std::string(wire::utf8_prefix(text, 40)); }

std::optional<std::string> numeric_repr(const SortedJson& v) {
  if (v.is_number()) return wire::write_json(v);
  if (v.is_string()) return v.get<std::string>();
  return std::nullopt;
}

std::string value_to_plain(const SortedJson& v) {
  if (v.is_string()) return v.get<std::string>();
  return wire::write_json(v);
}

bool is_integer_str(std::string_view s) {
  // At most one sign is taken off and "+" is not accepted. Only the form is tested, not the range.
  if (s.starts_with('-')) s.remove_prefix(1);
  return all_digits(s);
}

bool is_decimal_str(std::string_view s) {
  if (s.starts_with('-')) s.remove_prefix(1);
  std::size_t dot = s.find('.');
  if (dot == std::string_view::npos) return all_digits(s);
  // Both halves need digits, so ".5" and "1." are refused, and "1.2.3" fails because its second
  // half is "2.3".
  return all_digits(s.substr(0, dot)) && all_digits(s.substr(dot + 1));
}

}  // namespace velmorada::import_plan
