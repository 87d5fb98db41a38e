#!/usr/bin/env bash
# Every test: native (ctest), web (vitest), end to end (the real program under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
export QUILBY_BUILD_DIR=$PWD/$BUILD

echo "== C++ formatting"
bash scripts/check_format.sh

echo "== native tests"
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"

echo "== web lint"
(cd web && npx eslint . && npx prettier --check .)

echo "== web tests"
(cd web && npx vitest run)

echo "== end-to-end tests"
xvfb-run -a -s "-screen 0 1600x1000x24" node e2e/run.mjs
