#include "shell/held_answers.hpp"

#include "wire/random_token.hpp"

namespace velmorada::shell {

std::uint64_t HeldAnswers::page(const void* view) const {
  auto it = pages_.find(view);
  return it == pages_.end() ? 0 : it->second;
}

void HeldAnswers::page_left(const void* view) {
  ++pages_[view];
  std::erase_if(held_, [view](const auto& h) { return h.second.view == view; });
}

std::optional<std::string> HeldAnswers::hold(const void* view, std::uint64_t page_number, std::string& text) {
  if (page(view) != page_number) return std::nullopt;
  auto token = wire::random_token();
  if (!token) return std::nullopt;
  std::string path = std::string(kHeldAnswerPath) + *token;
  held_.insert_or_assign(std::move(*token), Held{view, std::move(text)});
  return path;
}

std::optional<std::string> HeldAnswers::take(std::string_view raw_path, const void* view) {
  if (!is_held_answer_path(raw_path)) return std::nullopt;
  auto it = held_.find(raw_path.substr(kHeldAnswerPath.size()));
  if (it == held_.end() || it->second.view != view) return std::nullopt;
  std::string text = std::move(it->second.text);
  held_.erase(it);
  return text;
}

}  // namespace velmorada::shell
