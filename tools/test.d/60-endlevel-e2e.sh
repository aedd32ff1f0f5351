#!/usr/bin/env bash
# Level 1 autoplayed to its end against the real service on loopback: the run asks
# for its level ticket, the won panel shows a reward, the balance in the game's store
# grows by exactly that amount, the win is reported with the ticket and the service's
# ledger credits the same amount, and the screenshot of the panel is written. The
# service holds level 1 to a clock of one second (its level-table setting): the
# headless run plays its ninety seconds faster than the wall clock.
set -euo pipefail
# shellcheck source=lib/loopback-service.sh
. "$(dirname "$0")/lib/loopback-service.sh"

printf '{"levels": [{"number": 1, "seconds": 1}]}\n' >"$work/levels.json"
start_service --level-table "$work/levels.json"
prepare_game
before="0.00000100"
start_with_balance "$before" --level 1

timeout 240 "${game[@]}" --level 1 --autoplay --seed 1 --shots "$work/shots" >"$work/game.out" 2>&1 ||
  fail "the level run failed"
grep -q "^Level 1 ended: won" "$work/game.out" || fail "level 1 was not won"
reward=$(sed -n 's/^End panel: .* | reward +\(.*\)$/\1/p' "$work/game.out" | tail -n 1)
[ -n "$reward" ] || fail "the won panel shows no reward"
# 100 / 10^8 of a coin a level on the service's LTC, x 1.25 on medium.
[ "$reward" = "0.00000125" ] || fail "the panel shows +$reward, not +0.00000125"
after=$(balance)
expected=$(awk -v a="$before" -v b="$reward" 'BEGIN { printf "%.8f", a + b }')
[ "$after" = "$expected" ] || fail "the balance went from $before to $after, not to $expected"
[ -s "$work/shots/5-end.png" ] || fail "no screenshot of the end panel"
[ "$(grep -c '^Showing Ad: Interstitial_Android' "$work/game.out")" = 1 ] || fail "not exactly one ad asked for"
grep -q "^Level ticket for level 1: " "$work/game.out" || fail "no level ticket came for the run"
[ "$(grep -c "^Win report of level 1: credited $reward LTC" "$work/game.out")" = 1 ] ||
  fail "the win was not reported once with +$reward"
[ "$(ledger_balance)" = "$reward" ] || fail "the service's ledger holds $(ledger_balance), not $reward"
[ -z "$(sqlite3 "$store" "SELECT value FROM prefs WHERE key = 'PENDING_WIN_REPORTS'")" ] ||
  fail "a win report is still waiting in the store"
echo "60-endlevel-e2e: won level 1, +$reward LTC, balance $before -> $after, the service's ledger $(ledger_balance)"
