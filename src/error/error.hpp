#pragma once
// AppError: the one error of every failure that reaches the interface. It is the failure's text
// with the contexts it passed through in front of it, outermost first; at the command boundary it
// becomes its display text (the texts joined by ": "), which the interface receives as a plain
// JSON string.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error/shopify_error.hpp"
#include "http/error.hpp"
#include "wire/error.hpp"

namespace velmorada::error {

class AppError {
 public:
  explicit AppError(std::string text) : texts_{std::move(text)} {}

  // `context` in front of this failure: "context: cause".
  AppError wrap(std::string context) && {
    texts_.insert(texts_.begin(), std::move(context));
    return std::move(*this);
  }

  // The same failure under another outermost text, for a caller that knows better what failed
  // (e.g. which line of a file).
  AppError reworded(std::string outermost) && {
    texts_.front() = std::move(outermost);
    return std::move(*this);
  }

  std::string display() const;
  // The outermost text alone, for where a failure is named one level deep, without its causes.
  const std::string& outermost() const { return texts_.front(); }

 private:
  std::vector<std::string> texts_;  // outermost first
};

template <class T>
using Result = std::expected<T, AppError>;

// The one way a lower layer's failure becomes an AppError: error::from(e), one overload per layer's
// error. Each keeps the text the user has always read for that failure; a caller puts its context
// in front with wrap().
// The reader's message: "missing field `shop`".
AppError from(const wire::Error& e);
// The HTTP client's text: "Could not resolve host: example.invalid".
AppError from(const http::Error& e);
// The Admin API failure as the user reads it (ShopifyError::display).
AppError from(const ShopifyError& e);

inline std::unexpected<AppError> fail(std::string message) { return std::unexpected(AppError(std::move(message))); }

// `message`, caused by the failure whose text is `cause` when there is one: "message: cause".
inline AppError with_cause(std::string message, std::optional<std::string> cause = std::nullopt) {
  if (!cause) return AppError(std::move(message));
  return AppError(std::move(*cause)).wrap(std::move(message));
}

// Records an ERROR event (target velmorada_lib::error) with the caller's context text.
void log_error_event(std::string_view context, const std::string& error_text);

template <class E>
std::string error_text(const E& e) {
  if constexpr (requires { e.display(); }) return e.display();
  else if constexpr (requires { e.text; }) return e.text;
  else return std::string(e);
}

// Records a failed result as an ERROR event with the caller's context, and hands the result back
// unchanged either way.
template <class T, class E>
std::expected<T, E> log_err(std::expected<T, E> r, std::string_view context) {
  if (!r) log_error_event(context, error_text(r.error()));
  return r;
}

}  // namespace velmorada::error

// Every layer names these without the folder's prefix.
namespace velmorada {
using error::AppError;
using error::error_text;
using error::fail;
using error::log_err;
using error::log_error_event;
using error::with_cause;
template <class T>
using Result = error::Result<T>;
}  // namespace velmorada
