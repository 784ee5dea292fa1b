#pragma once
// Large bridge answers the page fetches from the application's own origin instead of receiving them
// through the bridge. Handing a reply of tens of megabytes to the page through the bridge copies it
// on the window's main thread, which meanwhile paints nothing; a fetch is read in small parts and
// lands on the page's worker, which parses it there.
//
// Each answer is held under an address with 128 random bits (GET velmorada://app/_answer/<32 hex>),
// for the one page that asked (a web view, and which of its loads), and is given out once.
//
// The other way, a large message comes in parts: the page posts the first part to
// velmorada://app/_post/ and is answered with an address of 128 random bits of its own
// (velmorada://app/_post/<32 hex>), posts the other parts there in order, and then sends the bridge
// message {"posted": address}, which takes the whole text once. As one script message, a plan's
// rows of tens of megabytes would be held whole in the page more than once and cross the window's
// main thread in one go.
//
// An answer may be held in gzip form (gzip_text.hpp), which its response's type then says.
//
// A plan's lines (the `jsonl` of each of its parts, most of a plan's answer) can stay here instead
// of going to the page, which needs them only to send them back when the plan is applied: the page
// gets the address velmorada://app/_lines/<32 hex> in their place (held_lines.hpp). Such lines are
// held for the page until it lets them go (DELETE at the address), and read any number of times:
// the bridge puts them in place of the address in a message that names it, and a GET with
// ?n=3,7 answers those lines, numbered from 1, as a JSON list (null past the end).
//
// Everything held for a view is dropped when its page loads again or its window closes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velmorada::shell {

// Answers at least this long are held when the page's message asks for that (`fetchLarge`).
inline constexpr std::size_t kHeldAnswerMin = std::size_t{1} << 20;
inline constexpr std::string_view kHeldAnswerPath = "/_answer/";
inline constexpr std::string_view kPostPath = "/_post/";
inline constexpr std::string_view kHeldLinesPath = "/_lines/";

// Whether a request path on our origin names a held answer (whether or not one is held there).
inline bool is_held_answer_path(std::string_view raw_path) { return raw_path.starts_with(kHeldAnswerPath); }
// Whether it is where a message is posted in parts: kPostPath itself opens one.
inline bool is_post_path(std::string_view raw_path) { return raw_path.starts_with(kPostPath); }

// Whether it names lines held for a page (whether or not any are held there).
inline bool is_held_lines_path(std::string_view raw_path) { return raw_path.starts_with(kHeldLinesPath); }

// An answer as held: its text, in gzip form or not.
struct HeldAnswer {
  std::string text;
  bool gzipped = false;
};

// Used on the event-loop thread only. Views are only compared, never followed.
class HeldAnswers {
 public:
  // Which page `view` shows now: a number that changes with each page it loads.
  std::uint64_t page(const void* view) const;
  // The page of `view` has gone (another loads, or the window closed): what it was given is dropped.
  void page_left(const void* view);

  // Takes `answer` to hold for `page` of `view` and answers its address (a path on our origin). None,
  // with `answer` left as it was, when that page has gone or the system gives no random bits.
  std::optional<std::string> hold(const void* view, std::uint64_t page, HeldAnswer& answer);
  // The answer held at `raw_path` for `view`, given out once; none when no such answer is held for
  // that view (given out already, another view's, or never held). Another view's answer stays held.
  std::optional<HeldAnswer> take(std::string_view raw_path, const void* view);

  // A message posted in parts for the page `view` shows, opened with its first part (a request
  // of that page, served as it comes): its address (a path on our origin). None when the system
  // gives no random bits.
  std::optional<std::string> open_post(const void* view, std::string first_part);
  // Adds the next part to the message posted at `raw_path` for `view`; false when there is none.
  bool add_to_post(std::string_view raw_path, const void* view, std::string_view part);
  // The whole message posted at `raw_path` for `view`, taken once; none as for `take`.
  std::optional<std::string> take_post(std::string_view raw_path, const void* view);

  // Holds `lines` for `page` of `view` under `token` (from wire::random_token, made where the
  // lines were taken out of their answer). False, and nothing held, when that page has gone.
  bool hold_lines(const void* view, std::uint64_t page, std::string token, std::string lines);
  // The lines held at `raw_path` for `view`, which stay held; none as for `take`.
  const std::string* lines(std::string_view raw_path, const void* view);
  // Lets go of the lines held at `raw_path` for `view`; false when none are held there for it.
  bool release_lines(std::string_view raw_path, const void* view);

  // Answers, posted messages and lines held.
  std::size_t size() const { return held_.size() + posts_.size() + lines_.size(); }

 private:
  struct Held {
    const void* view;
    HeldAnswer answer;  // a posted message is never in gzip form
  };
  using ByToken = std::map<std::string, Held, std::less<>>;
  // Takes `answer` under a new token; none, with `answer` left as it was, without random bits.
  static std::optional<std::string> add(ByToken& into, std::string_view path, const void* view, HeldAnswer& answer);
  // The entry at `raw_path` (`prefix` and a token) held for `view`, else the end.
  static ByToken::iterator find(ByToken& in, std::string_view prefix, std::string_view raw_path, const void* view);
  static std::optional<HeldAnswer> take_from(ByToken& from, std::string_view prefix, std::string_view raw_path,
                                             const void* view);

  ByToken held_;   // answers
  ByToken posts_;  // messages posted in parts
  ByToken lines_;  // plans' lines, never in gzip form
  std::map<const void*, std::uint64_t> pages_;
};

}  // namespace velmorada::shell
