/*
 * Converts job metadata between three written forms: a compact JSON line placed on top of a query
 * text, a JSON object with long keys, and a debug text for the log. prepend writes the compact
 * line, and extract finds it again and reads it back through compact_spec. Both JSON writers leave
 * out absent options, empty column lists and false flags, which the matching specs list as
 * optional or defaulted. A key therefore has to change in its writer and its spec together. The
 * filter query travels in the long form and the log form, but not in the compact line.
 */
#include "job_meta.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "wire/trim.hpp"

namespace velmorada::job_meta {
namespace {

// An indent of -1 keeps the JSON on one line, which extract depends on because it reads a single
// line; line breaks inside strings come out escaped. Invalid UTF-8 is replaced instead of making
// the dump throw.
std::string dump(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Shared by the compact and the long form, so a key renamed here changes both, and job_market_spec
// has to follow.
Json market_json(const JobMarket& m) {
  Json j = Json::object();
  j["id"] = m.id;
  j["name"] = m.name;
  return j;
}

// The line's form: one- or two-letter keys, each written only when it says something.
Json compact(const JobMeta& m) {
  // A job of kind "x" with variants and nothing else set becomes {"k":"x","v":true}.
  Json j = Json::object();
  j["k"] = m.kind;
  if (m.resource_type) j["rt"] = *m.resource_type;
  if (m.target_locale) j["tl"] = *m.target_locale;
  if (m.market) j["mk"] = market_json(*m.market);
  if (m.label) j["l"] = *m.label;
  if (!m.columns.empty()) j["c"] = m.columns;
  if (m.include_variants) j["v"] = true;
  if (m.include_row_hash) j["h"] = true;
  return j;
}

// Reads the line's JSON straight into a JobMeta; filter_query stays absent.
const wire::RecordSpec<JobMeta>& compact_spec() {
  // Built on the first call and kept for the life of the process. Being local to the function, it
  // can call job_market_spec() without depending on the order in which globals are initialised.
  static const auto spec = wire::RecordSpec<JobMeta>("CompactMeta")
                               .required("k", &JobMeta::kind, wire::read_string)
                               .optional("rt", &JobMeta::resource_type, wire::read_string)
                               .optional("tl", &JobMeta::target_locale, wire::read_string)
                               .optional("mk", &JobMeta::market, job_market_spec().reader())
                               .optional("l", &JobMeta::label, wire::read_string)
                               .defaulted("c", &JobMeta::columns, wire::read_string_list)
                               .defaulted("v", &JobMeta::include_variants, wire::read_bool)
                               .defaulted("h", &JobMeta::include_row_hash, wire::read_bool)
                               .array_may_end_after(1);
  return spec;
}

bool is_blank(std::string_view line) { return wire::trim(line).empty(); }

// The first line that is neither empty nor white space only; a CR before the LF is part of the break.
std::optional<std::string_view> first_non_blank_line(std::string_view s) {
  std::size_t pos = 0;
  // The bound includes s.size(), so the empty piece after a final line break is still looked at
  // and then ends the loop. For "\n  \r\nabc" the positions are 0, 1 and 5, and "abc" is returned.
  // The result is a view into s and must not outlive that text.
  while (pos <= s.size()) {
    std::size_t nl = s.find('\n', pos);
    std::string_view line = s.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (!is_blank(line)) return line;
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return std::nullopt;
}

// A text the way the log's debug form writes it: double quotes, escapes for quotes, backslashes
// and control characters.
std::string debug_text(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{{{:x}}}", c);
        else out += ch;
    }
  }
  out += '"';
  return out;
}

std::string debug_opt_text(const std::optional<std::string>& v) {
  return v ? "Some(" + debug_text(*v) + ")" : std::string("None");
}

}  // namespace

std::string compact_json(const JobMeta& meta) { return dump(compact(meta)); }

// A metadata line already in the query is not removed. The new one goes above it, and extract then
// reads the new one because it looks at the first non-blank line only.
std::string prepend(std::string_view query, const JobMeta& meta) {
  std::string out(kLinePrefix);
  out += compact_json(meta);
  out += '\n';
  out += wire::trim_start(query);
  return out;
}

std::optional<JobMeta> extract(std::string_view query) {
  auto line = first_non_blank_line(query);
  // The line is compared untrimmed, so the prefix has to stand at its very start. No line, no
  // prefix, unreadable JSON and a record the spec rejects all give the same empty result, so
  // callers cannot tell them apart.
  if (!line || !line->starts_with(kLinePrefix)) return std::nullopt;
  std::string rest = wire::trim(line->substr(kLinePrefix.size()));
  auto parsed = wire::parse(rest);
  if (!parsed) return std::nullopt;
  auto meta = compact_spec().read(*parsed);
  if (!meta) return std::nullopt;
  return std::move(*meta);
}

Json to_json(const JobMarket& market) { return market_json(market); }

Json to_json(const JobMeta& m) {
  // The keys here are the ones job_meta_spec reads. Unlike the compact line, this form carries the
  // filter query.
  Json j = Json::object();
  j["kind"] = m.kind;
  if (m.resource_type) j["resourceType"] = *m.resource_type;
  if (m.target_locale) j["targetLocale"] = *m.target_locale;
  if (m.market) j["market"] = market_json(*m.market);
  if (m.filter_query) j["filterQuery"] = *m.filter_query;
  if (m.label) j["label"] = *m.label;
  if (!m.columns.empty()) j["columns"] = m.columns;
  if (m.include_variants) j["includeVariants"] = true;
  if (m.include_row_hash) j["includeRowHash"] = true;
  return j;
}

const wire::RecordSpec<JobMarket>& job_market_spec() {
  static const auto spec = wire::RecordSpec<JobMarket>("JobMarket")
                               .required("id", &JobMarket::id, wire::read_string)
                               .required("name", &JobMarket::name, wire::read_string);
  return spec;
}

const wire::RecordSpec<JobMeta>& job_meta_spec() {
  static const auto spec = wire::RecordSpec<JobMeta>("JobMeta")
                               .required("kind", &JobMeta::kind, wire::read_string)
                               .optional("resourceType", &JobMeta::resource_type, wire::read_string)
                               .optional("targetLocale", &JobMeta::target_locale, wire::read_string)
                               .optional("market", &JobMeta::market, job_market_spec().reader())
                               .optional("filterQuery", &JobMeta::filter_query, wire::read_string)
                               .optional("label", &JobMeta::label, wire::read_string)
                               .defaulted("columns", &JobMeta::columns, wire::read_string_list)
                               .defaulted("includeVariants", &JobMeta::include_variants, wire::read_bool)
                               .defaulted("includeRowHash", &JobMeta::include_row_hash, wire::read_bool)
                               .array_may_end_after(6);
  return spec;
}

wire::R<JobMeta> read_meta(const Json& v) { return job_meta_spec().read(v); }

wire::R<std::optional<JobMeta>> read_meta_arg(const Json& v) { return wire::read_optional(v, read_meta); }

std::string log_form(const std::optional<JobMeta>& meta) {
  if (!meta) return "None";
  const JobMeta& m = *meta;
  // The market is rendered first because it nests two quoted texts inside its own Some(...).
  // Absent values are written as None here, not left out as in the JSON forms, and doubled braces
  // print as single ones.
  std::string market = m.market ? fmt::format("Some(JobMarket {{ id: {}, name: {} }})", debug_text(m.market->id),
                                              debug_text(m.market->name))
                                : std::string("None");
  std::vector<std::string> cols;
  for (const auto& c : m.columns) cols.push_back(debug_text(c));
  return fmt::format(
      "Some(JobMeta {{ kind: {}, resource_type: {}, target_locale: {}, market: {}, filter_query: {}, label: {}, "
      "columns: [{}], include_variants: {}, include_row_hash: {} }})",
      debug_text(m.kind), debug_opt_text(m.resource_type), debug_opt_text(m.target_locale), market,
      debug_opt_text(m.filter_query), debug_opt_text(m.label), fmt::join(cols, ", "), m.include_variants,
      m.include_row_hash);
}

}  // namespace velmorada::job_meta
