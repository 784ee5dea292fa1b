#include "translations/rows.hpp"

#include "wire/arena.hpp"
#include "wire/json_parser.hpp"
#include "wire/trim.hpp"
#include "wire/utf8.hpp"

namespace velmorada::translations {
namespace {

// Cache lines are parsed with the download's own line parser into an arena reused from line to
// line: only a few members are looked up by name, and nothing is written back. As with a map, the
// last of repeated keys counts.
using wire::JValue;

const JValue* member(const JValue& v, std::string_view key) { return v.find(key); }

const JValue* text_member(const JValue& v, std::string_view key) {
  const JValue* m = v.find(key);
  return m && m->is_string() ? m : nullptr;
}

// Sets `out` to the member's text when it is a string, else to none; a text already held keeps
// its memory for the new one.
void assign_optional_text(std::optional<std::string>& out, const JValue& v, std::string_view key) {
  const JValue* s = text_member(v, key);
  if (!s) {
    out.reset();
    return;
  }
  if (!out) out.emplace();
  out->assign(s->string());
}

// The list's elements are written over those `out` holds from an earlier line, so their strings
// keep their memory: the facet workers read a resource per line and would otherwise allocate every
// text of every line anew.
void read_contents(const JValue& line, std::vector<ParsedContent>& out) {
  std::size_t n = 0;
  const JValue* list = member(line, "translatableContent");
  if (list && list->is_array())
    for (const JValue& e : list->array()) {
      const JValue* key = text_member(e, "key");
      if (!key) continue;
      if (n == out.size()) out.emplace_back();
      ParsedContent& c = out[n++];
      c.key.assign(key->string());
      assign_optional_text(c.value, e, "value");
    }
  out.resize(n);
}

void read_translations(const JValue& line, std::vector<ParsedTranslation>& out) {
  std::size_t n = 0;
  const JValue* list = member(line, "translations");
  if (list && list->is_array())
    for (const JValue& e : list->array()) {
      const JValue* key = text_member(e, "key");
      const JValue* value = text_member(e, "value");
      if (!key || !value) continue;
      if (n == out.size()) out.emplace_back();
      ParsedTranslation& t = out[n++];
      t.key.assign(key->string());
      t.value.assign(value->string());
      t.outdated = false;
      if (const JValue* outdated = member(e, "outdated"); outdated && outdated->is_bool())
        t.outdated = outdated->is_true();
      if (const JValue* market = member(e, "market")) assign_optional_text(t.market_name, *market, "name");
      else t.market_name.reset();
    }
  out.resize(n);
}

// A row's status: from its translation when it has one, else from whether its content has a
// default text.
std::string_view row_status(bool translated, bool outdated, bool has_default) {
  if (translated) return outdated ? kStatusOutdated : kStatusUpToDate;
  return has_default ? kStatusMissing : kStatusNotApplicable;
}

// A row's market: its translation's own, else the operation's, else all of them.
std::string_view row_market(std::optional<std::string_view> own, const std::optional<std::string>& market_name) {
  if (own) return *own;
  if (market_name) return *market_name;
  return kAllMarkets;
}

}  // namespace

std::optional<ParsedResource> parse_resource_line(std::string_view raw) {
  ParsedResource resource;
  if (!read_resource_line(raw, resource, false)) return std::nullopt;
  return resource;
}

bool read_resource_line(std::string_view raw, ParsedResource& out, bool utf8_checked) {
  std::string_view line = wire::trim_view(raw);
  if (line.empty()) return false;
  // The parser takes valid UTF-8 only; a line that is not is no resource, as for any JSON reader.
  if (!utf8_checked && !wire::is_utf8(line)) return false;
  thread_local wire::JsonParser parser;
  thread_local wire::Arena arena;
  arena.reset();
  auto v = parser.parse(line, arena);
  if (!v) return false;
  const JValue* id = text_member(**v, "resourceId");
  if (!id) return false;
  out.resource_id.assign(id->string());
  read_contents(**v, out.contents);
  read_translations(**v, out.translations);
  return true;
}

TranslationRow translation_row(const ParsedResource& resource, const ParsedContent& content,
                               const std::optional<std::string>& market_name) {
  const ParsedTranslation* found = nullptr;
  for (const auto& t : resource.translations)
    if (t.key == content.key) {
      found = &t;
      break;
    }
  TranslationRow row;
  row.field = content.key;
  row.default_content = content.value ? std::string_view(*content.value) : std::string_view();
  if (found) row.translated_content = found->value;
  row.status = row_status(found != nullptr, found && found->outdated, content.value && !content.value->empty());
  row.market = row_market(
      found && found->market_name ? std::optional<std::string_view>(*found->market_name) : std::nullopt, market_name);
  return row;
}

bool RowFacetReader::read(std::string_view raw, const std::optional<std::string>& market_name,
                          std::vector<RowFacet>& rows) {
  rows.clear();
  std::string_view line = wire::trim_view(raw);
  if (line.empty()) return false;
  arena_.reset();
  auto v = parser_.parse_as_written(line, arena_);
  if (!v) return false;
  if (!text_member(**v, "resourceId")) return false;
  // The same elements read_translations keeps, in the same order, so the first by key is the same.
  translations_.clear();
  if (const JValue* list = member(**v, "translations"); list && list->is_array())
    for (const JValue& e : list->array()) {
      if (!e.is_object()) continue;
      // One pass over the members instead of a lookup each; the last of a repeated key counts.
      const JValue *key = nullptr, *value = nullptr, *outdated = nullptr, *market = nullptr;
      for (const wire::JMember& m : e.object()) {
        if (m.key == "key") key = &m.value;
        else if (m.key == "value") value = &m.value;
        else if (m.key == "outdated") outdated = &m.value;
        else if (m.key == "market") market = &m.value;
      }
      if (!key || !key->is_string() || !value || !value->is_string()) continue;
      Translation& t = translations_.emplace_back();
      t.key = parser_.unescaped(*key, arena_);
      if (outdated && outdated->is_bool()) t.outdated = outdated->is_true();
      if (market)
        if (const JValue* name = text_member(*market, "name")) t.market = parser_.unescaped(*name, arena_);
    }
  const JValue* list = member(**v, "translatableContent");
  if (!list || !list->is_array()) return true;
  for (const JValue& e : list->array()) {
    if (!e.is_object()) continue;
    const JValue *key = nullptr, *value = nullptr;
    for (const wire::JMember& m : e.object()) {
      if (m.key == "key") key = &m.value;
      else if (m.key == "value") value = &m.value;
    }
    if (!key || !key->is_string()) continue;
    const std::string_view field = parser_.unescaped(*key, arena_);
    const Translation* found = nullptr;
    for (const Translation& t : translations_)
      if (t.key == field) {
        found = &t;
        break;
      }
    // A text with escapes is never empty, so a default is there when the text as written is.
    const bool has_default = value && value->is_string() && value->size > 0;
    rows.push_back({field, row_status(found != nullptr, found && found->outdated, has_default),
                    row_market(found ? found->market : std::nullopt, market_name)});
  }
  return true;
}

std::string short_gid(std::string_view id) {
  constexpr std::string_view kPrefix = "gid://shopify/";
  if (id.starts_with(kPrefix)) id.remove_prefix(kPrefix.size());
  auto slash = id.rfind('/');
  std::string_view last = slash == std::string_view::npos ? id : id.substr(slash + 1);
  bool digits = !last.empty();
  for (char c : last) digits = digits && c >= '0' && c <= '9';
  // Appended rather than `"'" + std::string(...)`, which GCC 12 at -O3 takes for an overlapping copy.
  std::string out;
  out.reserve(last.size() + 1);
  if (digits) out += '\'';
  out += last;
  return out;
}

}  // namespace velmorada::translations
