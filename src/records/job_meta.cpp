/*
 * Carries a job description inside query text and gets it back: prepend writes it as the first
 * line, and extract finds that line and parses it. Both go through one compact key table, so the
 * written and accepted keys change together. The long-key readers serve command arguments instead,
 * and log_form renders a description as text for logs.
 */
#include "records/job_meta.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "wire/json_write.hpp"
#include "wire/quoted.hpp"
#include "wire/trim.hpp"

namespace velmorada::records::job_meta {
namespace {

// The line's form: one- or two-letter keys, each written only when it says something. Read back,
// filter_query stays absent.
constexpr auto compact_table() {
  using R = JobMeta;
  using wire::Absent;
  // Texts stored earlier still carry these keys, so a renamed key would no longer be recognised in
  // them. The array form may stop after k, leaving the later members at their defaults.
  return wire::table<R>("CompactMeta", wire::field("k", &R::kind), wire::field("rt", &R::resource_type, Absent::Omit),
                        wire::field("tl", &R::target_locale, Absent::Omit), wire::field("mk", &R::market, Absent::Omit),
                        wire::field("l", &R::label, Absent::Omit), wire::field("c", &R::columns, Absent::OmitEmpty),
                        wire::field("v", &R::include_variants, Absent::OmitFalse),
                        wire::field("h", &R::include_row_hash, Absent::OmitFalse))
      .may_end_after(1);
}

// Built on the first call and kept for the program's life, so the returned reference stays valid.
const wire::RecordSpec<JobMeta>& compact_spec() {
  static const auto spec = wire::spec_from<JobMeta>(compact_table());
  return spec;
}

bool is_blank(std::string_view line) { return wire::trim(line).empty(); }

// The first line that is neither empty nor white space only; a CR before the LF is part of the break.
std::optional<std::string_view> first_non_blank_line(std::string_view s) {
  std::size_t pos = 0;
  // The bound includes s.size(), a position substr accepts, so empty input and the text after a
  // final LF count as one empty line. For "\r\n  \nabc" the first two lines are blank and "abc" is
  // returned.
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

std::string debug_opt_text(const std::optional<std::string>& v) {
  return v ? "Some(" + wire::quoted(*v) + ")" : std::string("None");
}

}  // namespace

std::string compact_json(const JobMeta& meta) { return wire::write_json(wire::write_with(compact_table(), meta)); }

std::string prepend(std::string_view query, const JobMeta& meta) {
  std::string out(kLinePrefix);
  // JSON escapes line breaks inside strings, so a label containing one cannot split the job line.
  out += compact_json(meta);
  out += '\n';
  out += wire::trim_start(query);
  return out;
}

std::optional<JobMeta> extract(std::string_view query) {
  auto line = first_non_blank_line(query);
  // The line comes back untrimmed, so an indented prefix does not match and gives none.
  if (!line || !line->starts_with(kLinePrefix)) return std::nullopt;
  std::string rest = wire::trim(line->substr(kLinePrefix.size()));
  auto parsed = wire::parse(rest);
  if (!parsed) return std::nullopt;
  auto meta = compact_spec().read(*parsed);
  if (!meta) return std::nullopt;
  return std::move(*meta);
}

wire::R<JobMeta> read_meta(const Json& v) { return wire::read<JobMeta>(v); }

wire::R<std::optional<JobMeta>> read_meta_arg(const Json& v) { return wire::read_optional(v, read_meta); }

std::string log_form(const std::optional<JobMeta>& meta) {
  if (!meta) return "None";
  const JobMeta& m = *meta;
  // Doubled braces in a fmt format string print as single ones.
  std::string market = m.market ? fmt::format("Some(JobMarket {{ id: {}, name: {} }})", wire::quoted(m.market->id),
                                              wire::quoted(m.market->name))
                                : std::string("None");
  std::vector<std::string> cols;
  for (const auto& c : m.columns) cols.push_back(wire::quoted(c));
  return fmt::format(
      "Some(JobMeta {{ kind: {}, resource_type: {}, target_locale: {}, market: {}, filter_query: {}, label: {}, "
      "columns: [{}], include_variants: {}, include_row_hash: {} }})",
      wire::quoted(m.kind), debug_opt_text(m.resource_type), debug_opt_text(m.target_locale), market,
      debug_opt_text(m.filter_query), debug_opt_text(m.label), fmt::join(cols, ", "), m.include_variants,
      m.include_row_hash);
}

}  // namespace velmorada::records::job_meta
