#!/usr/bin/env bash
# Installs what is missing, builds the application (not the tests), and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" velmorada
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Without a desktop, run it on a virtual one: xvfb-run ./scripts/run.sh" >&2
  exit 1
fi
exec "${VELMORADA_BUILD_DIR:-$top/build}/src/shell/velmorada" "$@"
