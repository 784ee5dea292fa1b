#pragma once
// The job description line: every bulk export, and every bulk import started with a description,
// carries "# @meta: " and a compact JSON form of its JobMeta as the first line of its query or
// mutation text. The platform keeps that text, so the line is how a later listing or download
// learns what the job was without any state of our own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/record.hpp"

namespace velmorada::records::job_meta {

// The market a translations job is for.
struct JobMarket {
  std::string id{};
  std::string name{};
  bool operator==(const JobMarket&) const = default;
};

constexpr auto record_table(wire::Tag<JobMarket>) {
  using R = JobMarket;
  return wire::table<R>("JobMarket", wire::field("id", &R::id), wire::field("name", &R::name));
}

// The job description. `filter_query` never reaches the line, so a description read back from
// one never has it.
struct JobMeta {
  std::string kind{};
  std::optional<std::string> resource_type{};
  std::optional<std::string> target_locale{};
  std::optional<JobMarket> market{};
  std::optional<std::string> filter_query{};
  std::optional<std::string> label{};
  std::vector<std::string> columns{};
  bool include_variants = false;
  bool include_row_hash = false;
  bool operator==(const JobMeta&) const = default;
};

// The long-key form, written as `meta` of a bulk operation record and read as the `meta` argument
// of start_bulk_import: kind always, the optional texts and market when present, columns when not
// empty, the flags when true. The array form may end after the label.
constexpr auto record_table(wire::Tag<JobMeta>) {
  using R = JobMeta;
  using wire::Absent;
  return wire::table<R>(
             "JobMeta", wire::field("kind", &R::kind), wire::field("resourceType", &R::resource_type, Absent::Omit),
             wire::field("targetLocale", &R::target_locale, Absent::Omit),
             wire::field("market", &R::market, Absent::Omit),
             wire::field("filterQuery", &R::filter_query, Absent::Omit), wire::field("label", &R::label, Absent::Omit),
             wire::field("columns", &R::columns, Absent::OmitEmpty),
             wire::field("includeVariants", &R::include_variants, Absent::OmitFalse),
             wire::field("includeRowHash", &R::include_row_hash, Absent::OmitFalse))
      .may_end_after(6);
}

inline constexpr std::string_view kLinePrefix = "# @meta: ";

// The job line ("# @meta: " + compact JSON + "\n") followed by `query` without its leading
// white space. Never fails.
std::string prepend(std::string_view query, const JobMeta& meta);

// The description on the first non-blank line of `query`, or none for any problem.
std::optional<JobMeta> extract(std::string_view query);

// The compact JSON text of the line (keys k, rt, tl, mk, l, c, v, h).
std::string compact_json(const JobMeta& meta);

// The optional `meta` argument: null gives none; an object or array gives a JobMeta; anything else,
// or a value that does not read, fails with the reader's message.
wire::R<std::optional<JobMeta>> read_meta_arg(const Json& v);
// The same as a reader for Args::opt (absent/null is handled there): Json -> wire::R<JobMeta>.
wire::R<JobMeta> read_meta(const Json& v);

// The log form of a description, for span fields:
// Some(JobMeta { kind: "…", resource_type: None, …, include_row_hash: false }) or None.
std::string log_form(const std::optional<JobMeta>& meta);

}  // namespace velmorada::records::job_meta
