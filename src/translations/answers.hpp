#pragma once
// The log form of an optional argument, shared by the translation commands.
#include <optional>
#include <string>

#include "log/log.hpp"

namespace velmorada::translations {

// Some("text") or None.
inline std::string optional_field(const std::optional<std::string>& v) {
  return v ? "Some(" + log::quoted(*v) + ")" : std::string("None");
}

}  // namespace velmorada::translations
