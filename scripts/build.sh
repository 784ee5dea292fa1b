#!/usr/bin/env bash
# Installs what is missing, then builds: the native program and, inside the same build, the
# interface (again only when one of its sources or its lockfile changed). Arguments are ninja
# targets (default: everything). VELMORADA_CMAKE_ARGS adds options to the configure step.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
# shellcheck source=use-node.sh
. "$top/scripts/use-node.sh"
build="${VELMORADA_BUILD_DIR:-$top/build}"
# A configured build tree reconfigures itself when a CMake file changes; configure it here only
# the first time or when options are given.
read -r -a cmake_args <<<"${VELMORADA_CMAKE_ARGS:-}"
if [ ! -f "$build/build.ninja" ] || [ ${#cmake_args[@]} -gt 0 ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_args[@]}" >/dev/null
fi
ninja -C "$build" "$@"
