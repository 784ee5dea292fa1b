#pragma once
// The one place a lower layer's failure becomes an AppError: error::from(e), one overload per
// layer's error. Each keeps the text the user has always read for that failure; a caller adds its
// context with wrap().
#include "error/error.hpp"
#include "http/error.hpp"
#include "wire/error.hpp"

namespace velmorada::error {

// The reader's message: "missing field `shop`".
AppError from(const wire::Error& e);
// The Admin API failure as the user reads it (ShopifyError::display).
AppError from(const ShopifyError& e);
// The HTTP client's text: "Could not resolve host: example.invalid".
AppError from(const http::Error& e);

}  // namespace velmorada::error
