/*
 * Converts lower-layer errors into a single-text AppError, ready for wrap() to prepend context.
 */
#include "error/error.hpp"

namespace velmorada::error {

AppError from(const wire::Error& e) { return AppError(e.text); }
AppError from(const ShopifyError& e) { return AppError(e.display()); }
AppError from(const http::Error& e) { return AppError(e.text); }

}  // namespace velmorada::error
