/*
 * Streams a bulk operation's result file and sums it up line by line. The command passes each
 * chunk to ResultScanner, which cuts it into lines, parses each line and files it as success,
 * error or unparseable. A line is an error when collect_request_errors or collect_user_errors
 * finds a message in it. The scanner keeps its state between chunks, so finish must run after the
 * last chunk and before the summary is read.
 */
#include "commands/inspect.hpp"

#include "http/http.hpp"
#include "log/log.hpp"
#include "wire/json_write.hpp"
#include "wire/trim.hpp"
#include "wire/utf8.hpp"

namespace velmorada::commands::inspect {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::inspect";
constexpr std::string_view kGidPrefix = "gid://shopify/";
constexpr std::string_view kMessageSeparator = " \xC2\xB7 ";  // blank, middle dot, blank

// The walks are iterative: a result line may nest deeper than the call stack would allow.
// Children are pushed in reverse so they are visited in order, depth first.
void push_children(const LineValue& v, std::vector<const LineValue*>& stack) {
  // The type check also keeps the walks finite: iterating over a string or number in this library
  // yields the value itself, which would be pushed again for ever. The stack holds pointers into
  // the parsed value, so it must not change during a walk.
  if (v.is_array() || v.is_object())
    for (auto it = v.crbegin(); it != v.crend(); ++it) stack.push_back(&*it);
}

}  // namespace

void collect_user_errors(const LineValue& value, std::vector<std::string>& out) {
  std::vector<const LineValue*> stack{&value};
  while (!stack.empty()) {
    const LineValue& v = *stack.back();
    stack.pop_back();
    if (v.is_object()) {
      auto errs = v.find("userErrors");
      if (errs != v.end() && errs->is_array())
        for (const auto& e : *errs) {
          if (!e.is_object()) continue;
          auto m = e.find("message");
          if (m != e.end() && m->is_string()) out.push_back(m->get<std::string>());
        }
    }
    // The walk goes on below an object that had its own messages, so one line can yield messages
    // from several depths.
    push_children(v, stack);
  }
}

void collect_request_errors(const LineValue& value, std::vector<std::string>& out) {
  if (!value.is_object()) return;
  auto errs = value.find("errors");
  if (errs == value.end() || errs->is_null()) return;
  // The caller's list may already hold messages, so growth is measured from here and not from
  // empty. An envelope with no readable message, even an empty array, adds its own JSON text.
  std::size_t before = out.size();
  if (errs->is_array())
    for (const auto& e : *errs) {
      if (!e.is_object()) continue;
      auto m = e.find("message");
      if (m != e.end() && m->is_string()) out.push_back(m->get<std::string>());
    }
  // An envelope without a readable message still means the line was refused.
  if (out.size() == before) out.push_back(wire::write_json(*errs));
}

// Only values are compared, not member names. Members are visited in name order, so an id under
// "a" is returned before one under "b", whichever came first in the line.
std::string find_target_id(const LineValue& value) {
  std::vector<const LineValue*> stack{&value};
  while (!stack.empty()) {
    const LineValue& v = *stack.back();
    stack.pop_back();
    if (v.is_string()) {
      const auto& s = v.get_ref<const std::string&>();
      if (s.starts_with(kGidPrefix)) return s;
    }
    push_children(v, stack);
  }
  return {};
}

void ResultScanner::feed(std::string_view chunk) {
  lines_.feed(chunk, [this](std::string_view line) {
    handle_line(line);
    return true;
  });
}

void ResultScanner::finish() {
  if (!lines_.rest().empty()) handle_line(lines_.rest());
  // A fresh cutter drops the leftover text, so a second call does not count the last line twice.
  lines_ = wire::LineCutter();
}

void ResultScanner::handle_line(std::string_view bytes) {
  if (!wire::is_utf8(bytes)) return;
  std::string line = wire::trim(bytes);
  if (line.empty()) return;
  std::uint64_t number = ++summary_.total_lines;
  // The library's parser, not wire::parse: a result line may nest deeper than the one reader's
  // limit and is still counted, walked without recursion.
  LineValue value;
  try {
    value = LineValue::parse(line);
  } catch (const LineValue::exception& e) {
    log::warn(kTarget, "unparseable result line", {{"line", std::to_string(number)}, {"error", log::quoted(e.what())}});
    ++summary_.unparseable_count;
    return;
  }
  std::vector<std::string> messages;
  collect_request_errors(value, messages);
  collect_user_errors(value, messages);
  if (messages.empty()) {
    ++summary_.success_count;
    return;
  }
  ++summary_.error_count;
  // The error is already counted, so past 25 failing lines error_count goes on growing while the
  // list stays as it is.
  if (summary_.first_errors.size() >= kMaxListedErrors) return;
  std::string joined;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (i) joined += kMessageSeparator;
    joined += messages[i];
  }
  std::optional<std::uint64_t> upload_line;
  if (value.is_object())
    if (auto n = value.find("__lineNumber"); n != value.end() && n->is_number_unsigned())
      upload_line = n->get<std::uint64_t>() + 1;
  summary_.first_errors.push_back({number, find_target_id(value), std::move(joined), upload_line});
}

Result<Json> inspect_bulk_result(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("url"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [url] = std::move(*read);
  log::SpanFields span("inspect_bulk_result",
                       {{"url", log::quoted(http::redact_url(url))}, {"url_len", std::to_string(url.size())}});
  if (url.empty()) return fail("bulk operation has no result URL (still pending or no output)");

  http::Request req = http::result_file_request(url);
  ResultScanner scanner;
  // Set once a status arrives, which tells a connection that never answered from a body that broke
  // off; only the latter gets the stream error wording.
  bool answered = false;
  auto done = http::perform_streaming(
      req,
      [&](long status) {
        answered = true;
        return status >= 200 && status <= 299;
      },
      [&](std::string_view chunk) {
        scanner.feed(chunk);
        return true;
      });
  // A body that broke off (or stalled) after the answer began says so, like the other result readers.
  if (!done) {
    AppError e = error::from(done.error());
    return std::unexpected(answered ? std::move(e).wrap("Stream read error") : std::move(e));
  }
  if (*done < 200 || *done > 299)
    return fail("result URL returned HTTP " + status_with_reason(static_cast<std::uint16_t>(*done)));
  // Without this, a last line that has no line feed after it would be missing from the counts.
  scanner.finish();

  const auto& s = scanner.summary();
  log::debug(kTarget, "bulk result inspected",
             {{"total_lines", std::to_string(s.total_lines)},
              {"success_count", std::to_string(s.success_count)},
              {"error_count", std::to_string(s.error_count)},
              {"unparseable_count", std::to_string(s.unparseable_count)}});
  log::info(kTarget, "bulk result summary",
            {{"total_lines", std::to_string(s.total_lines)},
             {"success_count", std::to_string(s.success_count)},
             {"error_count", std::to_string(s.error_count)}});
  return wire::to_json(s);
}

}  // namespace velmorada::commands::inspect
