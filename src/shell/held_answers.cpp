/*
 * Keeps texts for web views under random tokens, in separate maps for answers, posted messages and
 * lines. add makes the token and address for the first two, while lines bring their own token;
 * find accepts an address only for the view it was made for, and take_from removes what it gives
 * out. page_left drops a view's entries and raises its page number, which hold and hold_lines
 * compare so that work begun for an earlier page is not stored for the next.
 */
#include "shell/held_answers.hpp"

#include "wire/random_token.hpp"

namespace velmorada::shell {

std::uint64_t HeldAnswers::page(const void* view) const {
  auto it = pages_.find(view);
  return it == pages_.end() ? 0 : it->second;
}

void HeldAnswers::page_left(const void* view) {
  // The number stays in the map even after a window closes. An answer begun on page 0 then meets
  // page 1 and is refused; a removed entry would read as 0 again and let it in.
  ++pages_[view];
  std::erase_if(held_, [view](const auto& h) { return h.second.view == view; });
  std::erase_if(posts_, [view](const auto& h) { return h.second.view == view; });
  std::erase_if(lines_, [view](const auto& h) { return h.second.view == view; });
}

std::optional<std::string> HeldAnswers::add(ByToken& into, std::string_view path, const void* view,
                                            HeldAnswer& answer) {
  auto token = wire::random_token();
  if (!token) return std::nullopt;
  std::string address = std::string(path) + *token;
  into.insert_or_assign(std::move(*token), Held{view, std::move(answer)});
  return address;
}

HeldAnswers::ByToken::iterator HeldAnswers::find(ByToken& in, std::string_view prefix, std::string_view raw_path,
                                                 const void* view) {
  if (!raw_path.starts_with(prefix)) return in.end();
  auto it = in.find(raw_path.substr(prefix.size()));
  // Another view's token gives the same result as an unknown one. All text after the prefix is the
  // key, so a path with anything following the token finds nothing.
  return it != in.end() && it->second.view == view ? it : in.end();
}

std::optional<HeldAnswer> HeldAnswers::take_from(ByToken& from, std::string_view prefix, std::string_view raw_path,
                                                 const void* view) {
  auto it = find(from, prefix, raw_path, view);
  if (it == from.end()) return std::nullopt;
  HeldAnswer answer = std::move(it->second.answer);
  from.erase(it);
  return answer;
}

std::optional<std::string> HeldAnswers::hold(const void* view, std::uint64_t page_number, HeldAnswer& answer) {
  if (page(view) != page_number) return std::nullopt;
  return add(held_, kHeldAnswerPath, view, answer);
}

std::optional<HeldAnswer> HeldAnswers::take(std::string_view raw_path, const void* view) {
  return take_from(held_, kHeldAnswerPath, raw_path, view);
}

std::optional<std::string> HeldAnswers::open_post(const void* view, std::string first_part) {
  HeldAnswer first{std::move(first_part)};
  return add(posts_, kPostPath, view, first);
}

bool HeldAnswers::add_to_post(std::string_view raw_path, const void* view, std::string_view part) {
  auto it = find(posts_, kPostPath, raw_path, view);
  if (it == posts_.end()) return false;
  it->second.answer.text += part;
  return true;
}

std::optional<std::string> HeldAnswers::take_post(std::string_view raw_path, const void* view) {
  auto taken = take_from(posts_, kPostPath, raw_path, view);
  if (!taken) return std::nullopt;
  return std::move(taken->text);
}

bool HeldAnswers::hold_lines(const void* view, std::uint64_t page_number, std::string token, std::string lines) {
  if (page(view) != page_number) return false;
  lines_.insert_or_assign(std::move(token), Held{view, HeldAnswer{std::move(lines)}});
  return true;
}

// The pointer leads into the map entry. Holding other tokens leaves it valid, but release_lines or
// page_left can remove the entry under it.
const std::string* HeldAnswers::lines(std::string_view raw_path, const void* view) {
  auto it = find(lines_, kHeldLinesPath, raw_path, view);
  return it == lines_.end() ? nullptr : &it->second.answer.text;
}

bool HeldAnswers::release_lines(std::string_view raw_path, const void* view) {
  auto it = find(lines_, kHeldLinesPath, raw_path, view);
  if (it == lines_.end()) return false;
  lines_.erase(it);
  return true;
}

}  // namespace velmorada::shell
