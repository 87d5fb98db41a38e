#!/usr/bin/env bash
# Requests per second of an authenticated GET /api/v1/users/me with keep-alive, against a bare
# Beast handler answering a fixed body, both measured here with wrk on loopback.
# Target: at least 0.5x the bare handler. Reports only; never fails a build.
set -uo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
THREADS=${BENCH_THREADS:-4}
DURATION=${BENCH_DURATION:-5s}
CONNECTIONS=${BENCH_CONNECTIONS:-32}
server=$BUILD/server/quilby-server
bare=$BUILD/server/bench_bare_handler
if ! command -v wrk >/dev/null || [ ! -x "$server" ] || [ ! -x "$bare" ]; then
  echo "server bench: wrk, $server or $bare missing; skipped"
  exit 0
fi

tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT

# Waits for a program's first line "... listening on http://HOST:PORT"; echoes the address.
address_of() {
  for _ in $(seq 100); do
    local line
    line=$(head -n1 "$1" 2>/dev/null)
    if [[ $line == *"listening on http://"* ]]; then echo "${line##* }"; return 0; fi
    sleep 0.05
  done
  echo "server bench: $1 shows no listening line" >&2
  return 1
}

rps() { wrk -t2 -c"$CONNECTIONS" -d"$DURATION" "$@" | awk '/Requests\/sec/ {print $2}'; }

# Started here, not in a command substitution, so the clean-up knows their ids.
"$server" --port 0 --db "$tmp/server.db" --threads "$THREADS" >"$tmp/server.out" 2>&1 &
pids+=($!)
"$bare" "$THREADS" >"$tmp/bare.out" 2>&1 &
pids+=($!)
server_url=$(address_of "$tmp/server.out") || exit 0
bare_url=$(address_of "$tmp/bare.out") || exit 0

# The demo owner's sign-in details, as the server prints them.
read -r email password < <(awk '$1 == "Owner" {print $2, $4; exit}' "$tmp/server.out")
token=$(curl -s -X POST "$server_url/api/v1/auth/login" -H 'Content-Type: application/json' \
  -d "{\"email\":\"$email\",\"password\":\"$password\"}" | sed -n 's/.*"access_token":"\([^"]*\)".*/\1/p')
if [ -z "$token" ]; then
  echo "server bench: could not sign in to the demo organisation; skipped"
  exit 0
fi

server_rps=$(rps -H "Authorization: Bearer $token" "$server_url/api/v1/users/me")
bare_rps=$(rps "$bare_url/")
awk -v s="$server_rps" -v b="$bare_rps" -v t="$THREADS" 'BEGIN {
  printf "GET /users/me (authenticated): %10.0f req/s\n", s
  printf "bare Beast handler:            %10.0f req/s\n", b
  printf "ratio: %.2fx (target >= 0.50x, %d server threads each)\n", s / b, t
}'
