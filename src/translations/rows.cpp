#include "translations/rows.hpp"

#include "wire/arena.hpp"
#include "wire/json_parser.hpp"
#include "wire/trim.hpp"
#include "wire/utf8.hpp"

namespace velmorada::translations {
namespace {

using wire::JValue;

// Sets `out` to `text`, or to none without it; a text already held keeps its memory for the new
// one.
void assign_optional(std::optional<std::string>& out, std::optional<std::string_view> text) {
  if (!text) {
    out.reset();
    return;
  }
  if (!out) out.emplace();
  out->assign(*text);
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

bool ResourceLineReader::read(std::string_view raw, bool utf8_checked, bool all_texts) {
  contents_.clear();
  translations_.clear();
  std::string_view line = wire::trim_view(raw);
  if (line.empty()) return false;
  // The parser takes valid UTF-8 only; a line that is not is no resource, as for any JSON reader.
  if (!utf8_checked && !wire::is_utf8(line)) return false;
  arena_.reset();
  auto v = all_texts ? parser_.parse(line, arena_) : parser_.parse_as_written(line, arena_);
  if (!v) return false;
  resource_id_ = (*v)->find("resourceId");
  if (!resource_id_ || !resource_id_->is_string()) return false;
  if (const JValue* list = (*v)->find("translatableContent"); list && list->is_array())
    for (const JValue& e : list->array()) {
      if (!e.is_object()) continue;
      // One pass over the members instead of a lookup each; the last of a repeated key counts.
      const JValue *key = nullptr, *value = nullptr;
      for (const wire::JMember& m : e.object()) {
        if (m.key == "key") key = &m.value;
        else if (m.key == "value") value = &m.value;
      }
      if (key && key->is_string()) contents_.push_back({key, value});
    }
  if (const JValue* list = (*v)->find("translations"); list && list->is_array())
    for (const JValue& e : list->array()) {
      if (!e.is_object()) continue;
      const JValue *key = nullptr, *value = nullptr, *outdated = nullptr, *market = nullptr;
      for (const wire::JMember& m : e.object()) {
        if (m.key == "key") key = &m.value;
        else if (m.key == "value") value = &m.value;
        else if (m.key == "outdated") outdated = &m.value;
        else if (m.key == "market") market = &m.value;
      }
      if (!key || !key->is_string() || !value || !value->is_string()) continue;
      const JValue* name = market ? market->find("name") : nullptr;
      translations_.push_back(
          {key, value, outdated && outdated->is_true(), name && name->is_string() ? name : nullptr});
    }
  return true;
}

// The elements are written over those `out` holds from an earlier line, so their strings keep
// their memory: a reader of many lines would otherwise allocate every text of every line anew.
bool read_resource_line(std::string_view raw, ParsedResource& out, bool utf8_checked) {
  thread_local ResourceLineReader reader;
  if (!reader.read(raw, utf8_checked, true)) return false;
  out.resource_id.assign(reader.text(reader.resource_id()));
  out.contents.resize(reader.contents().size());
  for (std::size_t n = 0; n < out.contents.size(); ++n) {
    const auto& read = reader.contents()[n];
    ParsedContent& c = out.contents[n];
    c.key.assign(reader.text(*read.key));
    assign_optional(c.value,
                    read.value && read.value->is_string() ? std::optional(reader.text(*read.value)) : std::nullopt);
  }
  out.translations.resize(reader.translations().size());
  for (std::size_t n = 0; n < out.translations.size(); ++n) {
    const auto& read = reader.translations()[n];
    ParsedTranslation& t = out.translations[n];
    t.key.assign(reader.text(*read.key));
    t.value.assign(reader.text(*read.value));
    t.outdated = read.outdated;
    assign_optional(t.market_name, read.market_name ? std::optional(reader.text(*read.market_name)) : std::nullopt);
  }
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

bool RowFacetReader::read(std::string_view line, const std::optional<std::string>& market_name,
                          std::vector<RowFacet>& rows) {
  rows.clear();
  if (!line_.read(line, true, false)) return false;
  translations_.clear();
  for (const auto& t : line_.translations())
    translations_.push_back(
        {line_.text(*t.key), t.outdated, t.market_name ? std::optional(line_.text(*t.market_name)) : std::nullopt});
  for (const auto& c : line_.contents()) {
    const std::string_view field = line_.text(*c.key);
    const Translation* found = nullptr;
    for (const Translation& t : translations_)
      if (t.key == field) {
        found = &t;
        break;
      }
    // A text with escapes is never empty, so a default is there when the text as written is.
    const bool has_default = c.value && c.value->is_string() && c.value->size > 0;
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
