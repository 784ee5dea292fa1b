#!/usr/bin/env bash
# Lays out the native code with the repository's .clang-format.
# With --check it changes nothing and fails, naming the files, when any file is not laid out.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
