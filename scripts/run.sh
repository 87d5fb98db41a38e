#!/usr/bin/env bash
# Starts the local cloud service with its demo organisation, then opens the program.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
server=$BUILD/server/quilby-server
if [ -x "$server" ]; then
  "$server" --port "${QUILBY_SERVER_PORT:-8080}" &
  server_pid=$!
  trap 'kill $server_pid 2>/dev/null || true' EXIT
  sleep 0.5
fi
"$BUILD/src/quilby" "$@"
