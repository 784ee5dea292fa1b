#pragma once
// The resources of a cached translations export and the translation rows made from them: one row
// per translatable field of a resource, with its status and market. The facets, the filter and
// the CSV all take their rows from translation_row, so the counts offered equal the rows written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorada::translations {

struct ParsedContent {
  std::string key;
  std::optional<std::string> value;
  bool operator==(const ParsedContent&) const = default;
};

struct ParsedTranslation {
  std::string key;
  std::string value;
  std::optional<std::string> market_name;
  bool outdated = false;
  bool operator==(const ParsedTranslation&) const = default;
};

struct ParsedResource {
  std::string resource_id;
  std::vector<ParsedContent> contents;
  std::vector<ParsedTranslation> translations;
  bool operator==(const ParsedResource&) const = default;
};

inline constexpr std::string_view kAllMarkets = "(all markets)";
inline constexpr std::string_view kStatusMissing = "missing";
inline constexpr std::string_view kStatusNotApplicable = "n/a";
inline constexpr std::string_view kStatusOutdated = "outdated";
inline constexpr std::string_view kStatusUpToDate = "up_to_date";

// One result line as a resource; none for a blank line, a line that is not JSON, or one without a
// text "resourceId". Elements lacking a required member are dropped.
std::optional<ParsedResource> parse_resource_line(std::string_view line);
// The same into `out`, whose strings keep their memory for the new texts (a reader of many lines
// reuses one resource); false where parse_resource_line answers none, `out` then unspecified.
// With `utf8_checked` the line is known to be valid UTF-8 and is not checked again.
bool read_resource_line(std::string_view line, ParsedResource& out, bool utf8_checked);

// One row; the views point into the resource, the content and `market_name`.
struct TranslationRow {
  std::string_view field;
  std::string_view status;
  std::string_view market;
  std::string_view default_content;
  std::string_view translated_content;
};

// The row of `content`: its first translation by exact key, the status from it (or from the
// content's value when there is none), and the market: the translation's own, else the
// operation's `market_name`, else "(all markets)".
TranslationRow translation_row(const ParsedResource& resource, const ParsedContent& content,
                               const std::optional<std::string>& market_name);

// The "Identification" cell: the id without "gid://shopify/", its part after the last "/", with an
// apostrophe in front when that part is all digits (so a spreadsheet keeps it as text).
std::string short_gid(std::string_view id);

}  // namespace velmorada::translations
