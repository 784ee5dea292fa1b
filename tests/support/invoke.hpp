#pragma once
// Runs one command through the real dispatcher and waits for its answer (tests only).
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "dispatch/dispatcher.hpp"

namespace velmorada::testing {

struct Invocation {
  bool handled = false;
  bool ok = false;
  std::string json;  // the result's JSON text, or the error as a JSON string
  Json value() const { return Json::parse(json); }
  std::string error() const { return ok ? std::string() : Json::parse(json).get<std::string>(); }
};

// `args` is handed to the dispatcher as the shell hands over a parsed message: moved, not copied.
Invocation invoke(std::string_view name, Json args, std::shared_ptr<app::App> app,
                  std::chrono::seconds timeout = std::chrono::seconds(60), bool bytes = false);

}  // namespace velmorada::testing
