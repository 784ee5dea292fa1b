#!/usr/bin/env bash
# Writes ui/src/lib/generated/records.ts from the native record tables, and
# ui/src/lib/generated/commands.ts (where the configuration's typegen settings say) from the command
# table's signatures. Run it after changing a record table or a command; the records and command
# table tests fail while a checked-in file differs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
[ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C "$build" -j3 velmorada-records-ts velmorada-commands-ts
mkdir -p "$top/ui/src/lib/generated"
"$build/tests/velmorada-records-ts" "$top/ui/src/lib/generated/records.ts"
"$build/tests/velmorada-commands-ts" "$top/manifest/velmorada.conf.json"
