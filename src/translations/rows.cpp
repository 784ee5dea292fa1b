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

std::optional<std::string> optional_text(const JValue& v, std::string_view key) {
  if (const JValue* s = text_member(v, key)) return std::string(s->string());
  return std::nullopt;
}

std::vector<ParsedContent> read_contents(const JValue& line) {
  std::vector<ParsedContent> out;
  const JValue* list = member(line, "translatableContent");
  if (!list || !list->is_array()) return out;
  out.reserve(list->size);
  for (const JValue& e : list->array()) {
    const JValue* key = text_member(e, "key");
    if (!key) continue;
    out.push_back({std::string(key->string()), optional_text(e, "value")});
  }
  return out;
}

std::vector<ParsedTranslation> read_translations(const JValue& line) {
  std::vector<ParsedTranslation> out;
  const JValue* list = member(line, "translations");
  if (!list || !list->is_array()) return out;
  out.reserve(list->size);
  for (const JValue& e : list->array()) {
    const JValue* key = text_member(e, "key");
    const JValue* value = text_member(e, "value");
    if (!key || !value) continue;
    ParsedTranslation t{std::string(key->string()), std::string(value->string()), std::nullopt, false};
    if (const JValue* outdated = member(e, "outdated"); outdated && outdated->is_bool())
      t.outdated = outdated->is_true();
    if (const JValue* market = member(e, "market")) t.market_name = optional_text(*market, "name");
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace

std::optional<ParsedResource> parse_resource_line(std::string_view raw) {
  std::string_view line = wire::trim_view(raw);
  if (line.empty()) return std::nullopt;
  // The parser takes valid UTF-8 only; a line that is not is no resource, as for any JSON reader.
  if (!wire::is_utf8(line)) return std::nullopt;
  thread_local wire::JsonParser parser;
  thread_local wire::Arena arena;
  arena.reset();
  auto v = parser.parse(line, arena);
  if (!v) return std::nullopt;
  const JValue* id = text_member(**v, "resourceId");
  if (!id) return std::nullopt;
  return ParsedResource{std::string(id->string()), read_contents(**v), read_translations(**v)};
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
  if (found) {
    row.status = found->outdated ? kStatusOutdated : kStatusUpToDate;
    row.translated_content = found->value;
  } else {
    row.status = (content.value && !content.value->empty()) ? kStatusMissing : kStatusNotApplicable;
  }
  if (found && found->market_name) row.market = *found->market_name;
  else if (market_name) row.market = *market_name;
  else row.market = kAllMarkets;
  return row;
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
