#include "translations/rows.hpp"

#include <nlohmann/json.hpp>

#include "text.hpp"

namespace velmorada::translations {
namespace {

// Cache lines are read with the plain (map-backed) value type: only a few members are looked up
// by name, and nothing is written back.
using LineJson = nlohmann::json;

const LineJson* member(const LineJson& v, const char* key) {
  if (!v.is_object()) return nullptr;
  auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

const std::string* text_member(const LineJson& v, const char* key) {
  const LineJson* m = member(v, key);
  return m && m->is_string() ? &m->get_ref<const std::string&>() : nullptr;
}

std::optional<std::string> optional_text(const LineJson& v, const char* key) {
  if (const std::string* s = text_member(v, key)) return *s;
  return std::nullopt;
}

std::vector<ParsedContent> read_contents(const LineJson& line) {
  std::vector<ParsedContent> out;
  const LineJson* list = member(line, "translatableContent");
  if (!list || !list->is_array()) return out;
  out.reserve(list->size());
  for (const auto& e : *list) {
    const std::string* key = text_member(e, "key");
    if (!key) continue;
    out.push_back({*key, optional_text(e, "value")});
  }
  return out;
}

std::vector<ParsedTranslation> read_translations(const LineJson& line) {
  std::vector<ParsedTranslation> out;
  const LineJson* list = member(line, "translations");
  if (!list || !list->is_array()) return out;
  out.reserve(list->size());
  for (const auto& e : *list) {
    const std::string* key = text_member(e, "key");
    const std::string* value = text_member(e, "value");
    if (!key || !value) continue;
    ParsedTranslation t{*key, *value, std::nullopt, false};
    if (const LineJson* outdated = member(e, "outdated"); outdated && outdated->is_boolean()) t.outdated = outdated->get<bool>();
    if (const LineJson* market = member(e, "market")) t.market_name = optional_text(*market, "name");
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace

std::optional<ParsedResource> parse_resource_line(std::string_view raw) {
  std::string line = text::trim(raw);
  if (line.empty()) return std::nullopt;
  LineJson v = LineJson::parse(line, nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded()) return std::nullopt;
  const std::string* id = text_member(v, "resourceId");
  if (!id) return std::nullopt;
  return ParsedResource{*id, read_contents(v), read_translations(v)};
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
  return digits ? "'" + std::string(last) : std::string(last);
}

}  // namespace velmorada::translations
