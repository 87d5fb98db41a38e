#!/usr/bin/env bash
# The server's creation of a full session, then the page's count tab and typed counts; the page's
# part takes its turn on the cloud's port with the end-to-end runs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-build}" && pwd)
"$BUILD/bench/opname_creation"
lock=$(QUILBY_BUILD_DIR="$BUILD" node -e "import('$here/../../e2e/lib/cloud.mjs').then((m) => console.log(require('node:os').tmpdir() + '/quilby-e2e-port-' + m.cloudPort() + '.lock'))")
flock "$lock" xvfb-run -a -s "-screen 0 1600x1000x24" node "$here/run.mjs" "$BUILD"
