#pragma once
// Large bridge answers the page fetches from the application's own origin instead of receiving them
// through the bridge. Handing a reply of tens of megabytes to the page through the bridge copies it
// on the window's main thread, which meanwhile paints nothing; a fetch is read in small parts and
// lands on the page's worker, which parses it there.
//
// Each answer is held under an address with 128 random bits (GET velmorada://app/_answer/<32 hex>),
// for the one page that asked (a web view, and which of its loads), and is given out once.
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

// Whether a request path on our origin names a held answer (whether or not one is held there).
inline bool is_held_answer_path(std::string_view raw_path) { return raw_path.starts_with(kHeldAnswerPath); }

// Used on the event-loop thread only. Views are only compared, never followed.
class HeldAnswers {
 public:
  // Which page `view` shows now: a number that changes with each page it loads.
  std::uint64_t page(const void* view) const;
  // The page of `view` has gone (another loads, or the window closed): what it was given is dropped.
  void page_left(const void* view);

  // Takes `text` to hold for `page` of `view` and answers its address (a path on our origin). None,
  // with `text` left as it was, when that page has gone or the system gives no random bits.
  std::optional<std::string> hold(const void* view, std::uint64_t page, std::string& text);
  // The text held at `raw_path` for `view`, given out once; none when no such answer is held for that
  // view (given out already, another view's, or never held). Another view's answer stays held.
  std::optional<std::string> take(std::string_view raw_path, const void* view);

  std::size_t size() const { return held_.size(); }

 private:
  struct Held {
    const void* view;
    std::string text;
  };
  std::map<std::string, Held, std::less<>> held_;  // by token
  std::map<const void*, std::uint64_t> pages_;
};

}  // namespace velmorada::shell
