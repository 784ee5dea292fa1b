#pragma once
// A plan's lines kept in the shell in place of sending them to the page (held_answers.hpp): a
// product plan of 100,000 rows answers some 46 million characters, nearly all of them the lines
// of its parts, which the page only sends back when the plan is applied. Carried to the page and
// back they were fetched, inflated, parsed and copied between the page's threads, hundreds of
// milliseconds and over 200 MB of the web process. The page gets their address instead, and the
// bridge puts them back in place of that address in the message that applies them; the commands
// see the same texts as ever.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorada::shell {

// Lines taken out of an answer, under the token of the address the answer now names.
struct TakenLines {
  std::string token;
  std::string text;
};

struct AnswerWithoutLines {
  std::string value;  // the answer's JSON text, every part's lines replaced by their address
  std::vector<TakenLines> lines;
};

// Takes the `jsonl` text of each part of a plan answered as `value` (a member of the top-level
// object that is an object with a text `jsonl`) and puts an address of a new token in its place;
// the rest of the text stays as it was, byte for byte. None when `value` is no such plan or the
// system gives no random bits: the answer then goes as it is.
std::optional<AnswerWithoutLines> take_out_lines(std::string_view value);

// The JSON list of the lines numbered (from 1) in `query` ("n=3,7,12") of `text`, each a text or
// null past its end. None for a query of any other form or asking for more than a page shows.
std::optional<std::string> numbered_lines(const std::string& text, std::string_view query);

}  // namespace velmorada::shell
