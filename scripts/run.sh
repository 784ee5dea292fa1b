#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
exec "${VELMORADA_BUILD_DIR:-$top/build}/src/shell/velmorada" "$@"
