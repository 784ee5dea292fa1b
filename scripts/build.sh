#!/usr/bin/env bash
# Installs what is missing, builds the interface (when present) and the native program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
if [ -f "$top/ui/package.json" ]; then
  (cd "$top/ui" && npm run --silent build)
fi
build="${VELMORADA_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build"
