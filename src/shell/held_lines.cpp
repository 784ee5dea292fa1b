/*
 * Swaps the `jsonl` texts in a plan's JSON for addresses, and answers single lines out of such a
 * text as a JSON list. take_out_lines copies the input around the values it replaces and hands
 * back each decoded text with its token, for the caller to hold; numbered_lines works on one text
 * alone. Neither stores anything, and both return none instead of a partial result.
 */
#include "shell/held_lines.hpp"

#include <charconv>

#include "shell/asset_path.hpp"
#include "shell/held_answers.hpp"
#include "wire/arena.hpp"
#include "wire/json_parser.hpp"
#include "wire/json_write.hpp"
#include "wire/random_token.hpp"

namespace velmorada::shell {
namespace {

// The most lines one request asks for: the failed lines a result shows.
constexpr std::size_t kMostLinesAsked = 1000;

// Where a member's value lies in the text it was read from.
std::size_t offset_in(std::string_view text, std::string_view part) {
  // Holds only while `part` is a view into `text` itself; for a copy the two pointers would be
  // unrelated.
  return static_cast<std::size_t>(part.data() - text.data());
}

}  // namespace

std::optional<AnswerWithoutLines> take_out_lines(std::string_view value) {
  wire::Arena arena;
  wire::JsonParser parser;
  auto plan = parser.outline(value, arena);
  if (!plan || !plan->object) return std::nullopt;
  AnswerWithoutLines out;
  std::size_t copied = 0;  // of `value`, into out.value
  for (const auto& part : plan->members) {
    if (!part.value.starts_with('{')) continue;
    auto members = parser.outline(part.value, arena);
    if (!members || !members->object) continue;
    for (const auto& m : members->members) {
      if (m.key != "jsonl" || !m.value.starts_with('"')) continue;
      auto text = parser.parse(m.value, arena);
      auto token = wire::random_token();
      if (!text || !token) return std::nullopt;
      // In {"a":{"jsonl":"x"}} the value starts at 14 and is 3 long with its quotes: the first 14
      // characters are copied, the address follows, and `copied` becomes 17, where the tail
      // starts.
      const std::size_t at = offset_in(value, m.value);
      out.value.append(value.substr(copied, at - copied));
      out.value += wire::json_quoted(std::string(kAppOrigin) + std::string(kHeldLinesPath) + *token);
      copied = at + m.value.size();
      out.lines.push_back({std::move(*token), std::string((*text)->string())});
    }
  }
  if (out.lines.empty()) return std::nullopt;
  out.value.append(value.substr(copied));
  return out;
}

std::optional<std::string> numbered_lines(const std::string& text, std::string_view query) {
  if (!query.starts_with("n=")) return std::nullopt;
  std::vector<std::size_t> asked;
  for (std::string_view rest = query.substr(2);;) {
    const auto comma = rest.find(',');
    const std::string_view digits = rest.substr(0, comma);
    std::size_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Refuses 0, a sign, stray characters and overflow, and also the empty piece left by "n=" or
    // "n=3,".
    if (ec != std::errc() || end != digits.data() + digits.size() || n == 0) return std::nullopt;
    asked.push_back(n);
    if (asked.size() > kMostLinesAsked) return std::nullopt;
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  // Where each line begins, found once for the lines asked.
  std::vector<std::size_t> starts{0};
  std::size_t last = 0;
  for (std::size_t n : asked) last = std::max(last, n);
  // Stops at the highest line asked for, so the rest of a long text is not searched.
  for (std::size_t at = 0; starts.size() < last;) {
    at = text.find('\n', at);
    if (at == std::string::npos) break;
    starts.push_back(++at);
  }
  std::string out = "[";
  for (std::size_t i = 0; i < asked.size(); ++i) {
    if (i > 0) out += ',';
    const std::size_t n = asked[i];
    // For "a\nb" and n=3, `starts` is {0, 2}, so the third line is null. With a closing newline,
    // as in "a\nb\n", there is a third start at 4 and the answer is an empty text.
    if (n > starts.size()) {
      out += "null";
      continue;
    }
    const std::size_t from = starts[n - 1];
    const std::size_t to = text.find('\n', from);
    wire::append_json_string(out, std::string_view(text).substr(from, to == std::string::npos ? to : to - from));
  }
  out += ']';
  return out;
}

}  // namespace velmorada::shell
