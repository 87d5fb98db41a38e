#!/usr/bin/env bash
set -euo pipefail
node "$(dirname "$0")/run.mjs" "${1:-build}"
