#!/usr/bin/env bash
# Level 1 autoplayed to its end against the real service on loopback: the won panel
# shows a reward, the balance in the game's store grows by exactly that amount, and
# the screenshot of the panel is written.
set -euo pipefail
# shellcheck source=lib/loopback-service.sh
. "$(dirname "$0")/lib/loopback-service.sh"

start_service
export FIZZMARROW_DATA="$work/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# SDL's offscreen driver keeps its window surfaces to the end; leaks at exit are not
# this check's business (the sanitizers still stop the run on any memory error).
export ASAN_OPTIONS=detect_leaks=0
game=("$build/game/fizzmarrow" --headless --assets "$build/assets")
store="$work/data/prefs.db"

load_service_key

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
