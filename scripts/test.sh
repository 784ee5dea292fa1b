#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test (C++, schema check,
# interface, real window, install).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
VELMORADA_CMAKE_ARGS="-DVELMORADA_WERROR=ON ${VELMORADA_CMAKE_ARGS:-}" "$top/scripts/build.sh"
# The native code keeps the layout of .clang-format, the interface that of Prettier; the interface
# is linted by its own build.
"$top/scripts/format.sh" --check
build="${VELMORADA_BUILD_DIR:-$top/build}"
# The benchmarks are not part of the program, but they must keep building against it.
ninja -C "$build" bench_programs
# Each test runs once: a test that fails under load is a fault to fix, not to retry.
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 900
