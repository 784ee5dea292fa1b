/*
 * Renders errors as display text and records failures in the log; chained contexts join outermost
 * first, as in "context: cause".
 */
#include "error.hpp"

#include "log/log.hpp"

namespace velmorada {

std::string ChainedError::display() const {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ": ";
    out += texts[i];
  }
  return out;
}

std::string AppError::display() const {
  return std::visit([](const auto& e) -> std::string {
    using T = std::decay_t<decltype(e)>;
    if constexpr (std::is_same_v<T, ShopifyError>) return e.display();
    else if constexpr (std::is_same_v<T, Other>) return e.message;
    else return e.text;
  }, kind_);
}

void log_error_event(std::string_view context, const std::string& error_text) {
  log::error("velmorada_lib::error", context, {{"error", error_text}});
}

}  // namespace velmorada
