#!/usr/bin/env bash
set -euo pipefail
xvfb-run -a -s "-screen 0 1600x1000x24" node "$(dirname "$0")/run.mjs" "${1:-build}"
