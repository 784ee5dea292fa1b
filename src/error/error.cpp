/*
 * Joins an error's texts in stored order, outermost first, and logs failures; a single text comes
 * out unchanged, without a separator.
 */
#include "error/error.hpp"

#include "log/log.hpp"

namespace velmorada::error {
namespace {

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ": ";
    out += texts[i];
  }
  return out;
}

}  // namespace

std::string AppError::display() const { return joined(texts_); }

void log_error_event(std::string_view context, const std::string& error_text) {
  log::error("velmorada_lib::error", context, {{"error", error_text}});
}

}  // namespace velmorada::error
