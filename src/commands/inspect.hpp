#pragma once
// The summary of a finished bulk mutation's result file: counts of successful, failing and
// unreadable lines and the first failing lines with their messages. The file is read as a stream,
// one line at a time, so its size does not matter.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "wire/line_cutter.hpp"
#include "wire/record.hpp"

namespace velmorada::commands::inspect {

inline constexpr std::size_t kMaxListedErrors = 25;

struct BulkResultError {
  std::uint64_t line = 0;
  std::string target_id;
  std::string message;
  // The uploaded line this result answers, from 1 (the platform's "__lineNumber" plus one); none
  // when the result line does not say.
  std::optional<std::uint64_t> upload_line;
};

constexpr auto record_table(wire::Tag<BulkResultError>) {
  using R = BulkResultError;
  return wire::table<R>("BulkResultError", wire::field("line", &R::line), wire::field("targetId", &R::target_id),
                        wire::field("message", &R::message),
                        wire::field("uploadLine", &R::upload_line, wire::Absent::Omit));
}

struct BulkResultSummary {
  std::uint64_t total_lines = 0;
  std::uint64_t success_count = 0;
  std::uint64_t error_count = 0;
  std::uint64_t unparseable_count = 0;
  std::vector<BulkResultError> first_errors;
};

constexpr auto record_table(wire::Tag<BulkResultSummary>) {
  using R = BulkResultSummary;
  return wire::table<R>("BulkResultSummary", wire::field("totalLines", &R::total_lines),
                        wire::field("successCount", &R::success_count), wire::field("errorCount", &R::error_count),
                        wire::field("unparseableCount", &R::unparseable_count),
                        wire::field("firstErrors", &R::first_errors));
}

// A result line's value, with object members in ascending byte order of their names (a repeated
// name keeps its last value), which is the order the walks below visit them in.
using LineValue = nlohmann::json;

// Appends every user-error message in the value: depth first, an object's own "userErrors"
// messages before those found under its members.
void collect_user_errors(const LineValue& value, std::vector<std::string>& out);

// Appends the messages of a line's top-level "errors" envelope, the platform's answer to a line
// whose variables it refused (no "data" then); the envelope's JSON text when no message is readable.
void collect_request_errors(const LineValue& value, std::vector<std::string>& out);

// The first text (depth first) that starts with "gid://shopify/", or the empty text.
std::string find_target_id(const LineValue& value);

// Counts result lines fed to it in pieces of any size.
class ResultScanner {
 public:
  void feed(std::string_view chunk);
  // Handles what is left after the last line feed as the last line.
  void finish();
  const BulkResultSummary& summary() const { return summary_; }

 private:
  void handle_line(std::string_view bytes);
  wire::LineCutter lines_;
  BulkResultSummary summary_;
};

// Command {url} -> BulkResultSummary.
Result<Json> inspect_bulk_result(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::inspect
