#!/usr/bin/env bash
# Lays out the native code with the repository's .clang-format and the interface with its
# Prettier configuration (ui/.prettierrc.json; the interface's npm packages must be installed,
# which the build does).
# With --check it changes nothing and fails, naming the files, when any file is not laid out.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}"
  (cd ui && npx --no-install prettier --check --log-level warn .)
else
  clang-format -i "${files[@]}"
  (cd ui && npx --no-install prettier --write --log-level warn .)
fi
