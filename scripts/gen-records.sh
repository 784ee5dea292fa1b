#!/usr/bin/env bash
# Writes ui/src/lib/generated/records.ts from the native record tables. Run it after changing a
# record table; the records test fails while the checked-in file differs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
[ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C "$build" -j3 velmorada-records-ts
mkdir -p "$top/ui/src/lib/generated"
"$build/tests/velmorada-records-ts" "$top/ui/src/lib/generated/records.ts"
