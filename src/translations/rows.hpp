#pragma once
// The resources of a cached translations export and the translation rows made from them: one row
// per translatable field of a resource, with its status and market. The facets, the filter and
// the CSV all take their rows from translation_row, so the counts offered equal the rows written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/arena.hpp"
#include "wire/json_parser.hpp"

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

// What the facets count of one row: its field, status and market.
struct RowFacet {
  std::string_view field;
  std::string_view status;
  std::string_view market;
  bool operator==(const RowFacet&) const = default;
};

// One result line read for what a resource is made of, in one pass over each element: the
// resource's id, each content with a text "key" and each translation with a text "key" and "value",
// in order (elements lacking them dropped; the last of a repeated member counts, as in a map). The
// texts stay as written until text() is asked for them, so a reader that only tests most of them
// copies none. The cache reader's resources and the facets' rows are both read here, so they cannot
// tell a line apart. One reader per thread, reused from line to line; what it holds stays valid
// until the next line.
class ResourceLineReader {
 public:
  struct Content {
    const wire::JValue* key;    // a string
    const wire::JValue* value;  // of any kind, or none
  };
  struct Translation {
    const wire::JValue* key;          // a string
    const wire::JValue* value;        // a string
    bool outdated;                    // a true "outdated"
    const wire::JValue* market_name;  // a string, or none
  };

  // False where parse_resource_line answers none. With `utf8_checked` the line is known to be valid
  // UTF-8 and is not checked again. A reader that wants every text (`all_texts`) has them unescaped
  // in the same pass, instead of each escaped one being read again when asked for.
  bool read(std::string_view line, bool utf8_checked, bool all_texts);
  const wire::JValue& resource_id() const { return *resource_id_; }
  const std::vector<Content>& contents() const { return contents_; }
  const std::vector<Translation>& translations() const { return translations_; }
  // The text of one of the line's strings, unescaped when it needs it.
  std::string_view text(const wire::JValue& v) { return parser_.unescaped(v, arena_); }

 private:
  wire::JsonParser parser_;
  wire::Arena arena_;
  const wire::JValue* resource_id_ = nullptr;
  std::vector<Content> contents_;
  std::vector<Translation> translations_;
};

// Reads result lines for what the facets count of their rows, and no more: a line gives the rows
// translation_row makes of parse_resource_line's resource, or none where that answers none, but no
// text is copied out of the line, and only the keys and market names a row names are unescaped
// (default texts, most of a line's bytes, are only tested for emptiness). One reader per thread,
// reused from line to line.
class RowFacetReader {
 public:
  // The rows of `line`, in order, into `rows`; false where parse_resource_line answers none. The
  // line must be valid UTF-8 (the cache reader's check); the views hold until the next line.
  bool read(std::string_view line, const std::optional<std::string>& market_name, std::vector<RowFacet>& rows);

 private:
  struct Translation {
    std::string_view key;
    bool outdated = false;
    std::optional<std::string_view> market;
  };
  ResourceLineReader line_;
  std::vector<Translation> translations_;
};

// The "Identification" cell: the id without "gid://shopify/", its part after the last "/", with an
// apostrophe in front when that part is all digits (so a spreadsheet keeps it as text).
std::string short_gid(std::string_view id);

}  // namespace velmorada::translations
