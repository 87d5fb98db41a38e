#!/usr/bin/env bash
# Requests per second of an authenticated GET /api/v1/users/me with keep-alive, against a bare
# Beast handler answering a fixed body (shaped like the server: one io_context per thread, the
# same thread count), both measured here with wrk on loopback in interleaved rounds, so a busy
# machine weighs on both alike. Target: at least 0.5x the bare handler, as the median of the
# rounds' ratios. Reports only; never fails a build.
set -uo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
THREADS=${BENCH_THREADS:-4}
DURATION=${BENCH_DURATION:-5s}
ROUNDS=${BENCH_ROUNDS:-3}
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

ratios=()
for round in $(seq "$ROUNDS"); do
  # Alternate which goes first, so neither always meets a warmer or cooler machine.
  if (( round % 2 )); then
    bare_rps=$(rps "$bare_url/")
    server_rps=$(rps -H "Authorization: Bearer $token" "$server_url/api/v1/users/me")
  else
    server_rps=$(rps -H "Authorization: Bearer $token" "$server_url/api/v1/users/me")
    bare_rps=$(rps "$bare_url/")
  fi
  ratio=$(awk -v s="$server_rps" -v b="$bare_rps" 'BEGIN { printf "%.2f", s / b }')
  ratios+=("$ratio")
  printf "round %d: GET /users/me %8.0f req/s, bare handler %8.0f req/s, ratio %sx\n" \
    "$round" "$server_rps" "$bare_rps" "$ratio"
done
median=$(printf "%s\n" "${ratios[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
echo "ratio: ${median}x median of $ROUNDS rounds (target >= 0.50x, $THREADS server threads each)"
