#pragma once
// The setup step, run once on the event-loop thread before any command is served: logging, the
// first event, then the sweep of stale temporary files (translation caches, and the part files of
// downloads a killed process left in the folders written into). Ends the process on a fatal
// failure.
#include "app/app.hpp"

namespace velmorada::dispatch {

void setup(app::App& app);

}  // namespace velmorada::dispatch
