#!/usr/bin/env bash
# Level 1 autoplayed to its end against the real service on loopback: the won panel
# shows a reward, the balance in the game's store grows by exactly that amount, and
# the screenshot of the panel is written.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-build-test}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "60-endlevel-e2e: $*" >&2
  if [ -f "$work/game.out" ]; then tail -n 30 "$work/game.out" >&2; fi
  exit 1
}

# The service on a free port (a few tries, in case another test took the one drawn).
for _ in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 20000))
  ASAN_OPTIONS=detect_leaks=0 "$build/server/fizzmarrow-server" --listen "127.0.0.1:$port" \
    --db "sqlite://$work/service.db" >"$work/server.log" 2>&1 &
  server_pid=$!
  up=""
  for _ in $(seq 50); do
    if curl -fs -o /dev/null "http://127.0.0.1:$port/generate_204"; then up=1; break; fi
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$up" ] && break
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
done
[ -n "$server_pid" ] || fail "the service did not start: $(tail -n 5 "$work/server.log")"

base="http://127.0.0.1:$port"
export FIZZMARROW_HOST="$base" FIZZMARROW_FRONTEND_WEB="$base" FIZZMARROW_REACHABILITY_URL="$base/generate_204"
export FIZZMARROW_DATA="$work/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# SDL's offscreen driver keeps its window surfaces to the end; leaks at exit are not
# this check's business (the sanitizers still stop the run on any memory error).
export ASAN_OPTIONS=detect_leaks=0
game=("$build/game/fizzmarrow" --headless --assets "$build/assets")
store="$work/data/prefs.db"

# Stored values are Triple DES (two-key, ECB, PKCS#7) under the MD5 of the key the
# service hands out, in Base64.
key=$(curl -fs "$base/stats" | sed -n 's/.*"dynamic_key":"\([^"\\]*\)".*/\1/p')
[ -n "$key" ] || fail "the service's stats carry no key"
hex=$(printf %s "$key" | md5sum | cut -c1-32)
encrypt() { printf %s "$1" | openssl enc -des-ede-ecb -K "$hex" | base64 -w0; }
decrypt() { printf %s "$1" | base64 -d | openssl enc -d -des-ede-ecb -K "$hex"; }

# A first short run makes the store (and runs the first start's wipe); then the
# player already holds a balance.
"${game[@]}" --level 1 --frames 2 >"$work/first.out" 2>&1 || fail "the first start failed: $(tail -n 5 "$work/first.out")"
[ -f "$store" ] || fail "no store at $store"
before="0.00000100"
sqlite3 "$store" "INSERT OR REPLACE INTO prefs VALUES ('LTC_AMOUNT', 2, '$(encrypt "$before")');
                  INSERT OR REPLACE INTO prefs VALUES ('SELECTED_CHAIN', 2, 'LTC');"

timeout 240 "${game[@]}" --level 1 --autoplay --seed 1 --shots "$work/shots" >"$work/game.out" 2>&1 ||
  fail "the level run failed"
grep -q "^Level 1 ended: won" "$work/game.out" || fail "level 1 was not won"
reward=$(sed -n 's/^End panel: .* | reward +\(.*\)$/\1/p' "$work/game.out" | tail -n 1)
[ -n "$reward" ] || fail "the won panel shows no reward"
# 100 / 10^8 of a coin a level on the service's LTC, x 1.25 on medium.
[ "$reward" = "0.00000125" ] || fail "the panel shows +$reward, not +0.00000125"
after=$(decrypt "$(sqlite3 "$store" "SELECT value FROM prefs WHERE key = 'LTC_AMOUNT'")")
expected=$(awk -v a="$before" -v b="$reward" 'BEGIN { printf "%.8f", a + b }')
[ "$after" = "$expected" ] || fail "the balance went from $before to $after, not to $expected"
[ -s "$work/shots/5-end.png" ] || fail "no screenshot of the end panel"
[ "$(grep -c '^Showing Ad: Interstitial_Android' "$work/game.out")" = 1 ] || fail "not exactly one ad asked for"
echo "60-endlevel-e2e: won level 1, +$reward LTC, balance $before -> $after"
