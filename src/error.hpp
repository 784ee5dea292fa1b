#pragma once
// AppError: the one error every command returns. At the command boundary it becomes its display
// text, which the interface receives as a plain JSON string.
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "shopify_error.hpp"

namespace velmorada {

// A context text wrapped around a cause, possibly several levels deep (outermost first).
struct ChainedError {
  std::vector<std::string> texts;
  static ChainedError of(std::string context, std::string cause) { return {{std::move(context), std::move(cause)}}; }
  ChainedError wrap(std::string context) && {
    texts.insert(texts.begin(), std::move(context));
    return std::move(*this);
  }
  std::string display() const;
};

struct IoError { std::string text; };
struct JsonError { std::string text; };
struct HttpError { std::string text; };

class AppError {
 public:
  struct Other { std::string message; };
  using Kind = std::variant<ShopifyError, IoError, JsonError, HttpError, Other>;

  AppError(ShopifyError e) : kind_(std::move(e)) {}
  AppError(IoError e) : kind_(std::move(e)) {}
  AppError(JsonError e) : kind_(std::move(e)) {}
  AppError(HttpError e) : kind_(std::move(e)) {}
  AppError(const ChainedError& e) : kind_(Other{e.display()}) {}
  static AppError other(std::string message) { return AppError(Other{std::move(message)}); }

  std::string display() const;
  const Kind& kind() const { return kind_; }

 private:
  explicit AppError(Other o) : kind_(std::move(o)) {}
  Kind kind_;
};

template <class T>
using Result = std::expected<T, AppError>;

inline std::unexpected<AppError> fail(std::string message) { return std::unexpected(AppError::other(std::move(message))); }

// Records an ERROR event (target velmorada_lib::error) with the caller's context when `r` failed,
// and hands the result back unchanged either way.
void log_error_event(std::string_view context, const std::string& error_text);

template <class E>
std::string error_text(const E& e) {
  if constexpr (requires { e.display(); }) return e.display();
  else if constexpr (requires { e.text; }) return e.text;
  else return std::string(e);
}

template <class T, class E>
std::expected<T, E> log_err(std::expected<T, E> r, std::string_view context) {
  if (!r) log_error_event(context, error_text(r.error()));
  return r;
}

}  // namespace velmorada
