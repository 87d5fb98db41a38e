#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the repository's .clang-format; `clang-format -i` mends it.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h')
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "C++ formatting differs from .clang-format: run clang-format -i on the files above" >&2
  exit 1
fi
