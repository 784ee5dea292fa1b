#!/usr/bin/env bash
# Installs what is missing, then runs every check in four stages, each timed:
#   build      the program, the tests and the benchmarks with warnings as errors (the strict ones
#              too), and the layout check of the native code;
#   tests      every test of that build once (C++, schema check, interface, real window, install);
#   sanitizers the native C++ tests again, built with the address and undefined-behaviour
#              sanitizers in build-asan (with the placeholder page: no interface, no window);
#   fuzz       each fuzz target for VELMORADA_FUZZ_SECONDS (30) in build-fuzz, built with clang,
#              and the CSV reader's generated-input properties for as long.
# The build trees are kept, so a second run rebuilds only what changed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMORADA_BUILD_DIR:-$top/build}"
asan="$top/build-asan"
fuzz="$top/build-fuzz"
fuzz_seconds="${VELMORADA_FUZZ_SECONDS:-30}"
jobs=$(nproc)
stages=()
stage_start=$SECONDS
stage_done() {
  stages+=("$(printf '%-10s %4d s' "$1" $((SECONDS - stage_start)))")
  stage_start=$SECONDS
}
report() {
  if [ ${#stages[@]} -gt 0 ]; then
    printf 'Stage times:\n'
    printf '  %s\n' "${stages[@]}"
  fi
}
trap report EXIT

# Configures a build tree the first time, or again when its options differ from last time's.
configure() {
  local dir=$1
  shift
  local wanted="$*"
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir/.velmorada-options" 2>/dev/null)" != "$wanted" ]; then
    cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    printf '%s' "$wanted" >"$dir/.velmorada-options"
  fi
}

VELMORADA_CMAKE_ARGS="-DVELMORADA_WERROR=ON -DVELMORADA_STRICT_WARNINGS=ON ${VELMORADA_CMAKE_ARGS:-}" \
  "$top/scripts/build.sh"
# The native code keeps the layout of .clang-format, the interface that of Prettier; the interface
# is linted by its own build.
"$top/scripts/format.sh" --check
# The benchmarks are not part of the program, but they must keep building against it.
ninja -C "$build" bench_programs
stage_done build

# Each test runs once: a test that fails under load is a fault to fix, not to retry.
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 900
stage_done tests

# The sanitizer and fuzz builds: -O1 with assertions, quicker to build and still fast enough to
# run, and line tables only (-g1), enough for the sanitizers' reports, which keeps the tree a few
# GB smaller. Warnings are the first build's job; these only look for faults at run time.
checked=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1"
  "-DVELMORADA_SANITIZERS=address;undefined" -DVELMORADA_PLACEHOLDER_UI=ON)
configure "$asan" "${checked[@]}"
ninja -C "$asan" native_tests
ctest --test-dir "$asan" -L native --no-tests=error --output-on-failure -j"$jobs" --timeout 900
stage_done sanitizers

configure "$fuzz" "${checked[@]}" -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 -DVELMORADA_FUZZ=ON \
  -DBUILD_TESTING=OFF -DVELMORADA_FUZZ_SECONDS="$fuzz_seconds"
ninja -C "$fuzz" fuzz_targets
# The CSV reader lives in the interface: its properties run beside the native targets.
# shellcheck source=use-node.sh
. "$top/scripts/use-node.sh"
(cd "$top/ui" && VELMORADA_FUZZ_SECONDS="$fuzz_seconds" npm run --silent fuzz) &
csv_fuzz=$!
ctest --test-dir "$fuzz" -L fuzz --no-tests=error --output-on-failure -j"$jobs"
wait "$csv_fuzz"
stage_done fuzz
