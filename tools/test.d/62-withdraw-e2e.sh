#!/usr/bin/env bash
# The in-game withdrawal end to end against the real service on loopback: from the
# main menu the player opens the withdrawal screen, types the form and sends it; the
# service stores the request, the stored balance loses exactly that amount and the
# screen lists the request as pending. The operator pays it; in a later run the
# history shows it completed and its search button hands the explorer's page of the
# payout to the desktop's opener. Nothing comes off twice, and the service's ledger
# (credited by the operator with the player's balance first) ends where the device does.
set -euo pipefail
# shellcheck source=lib/loopback-service.sh
. "$(dirname "$0")/lib/loopback-service.sh"

start_service
export FIZZMARROW_BLOCK_EXPLORER="https://explorer.example"
prepare_game
before="0.01000000"
start_with_balance "$before" --scene Map
# The service pays only what its ledger holds.
credit_ledger "$before"

# The menu's Withdraw button, the three fields (Tab between them) and Send.
cat >"$work/form.script" <<'SCRIPT'
wait 2
tap 360 850
wait 1.5
tap 360 457
type ana+fizz@example.com
key tab
type 0.002
key tab
type ltc1qendtoendaddress0042
wait 0.3
shot 1-form
frames 1
tap 360 1015
wait 0.8
shot 2-sent
wait 2.5
shot 3-history
frames 1
quit
SCRIPT
timeout 120 "${game[@]}" --scene Map --script "$work/form.script" --shots "$work/shots" >"$work/run1.out" 2>&1 ||
  fail "the form run failed"
grep -q "^Withdraw screen: Your withdrawal request is on its way!" "$work/run1.out" || fail "no success was shown"
grep -q "^Withdrawal history: 1 requests" "$work/run1.out" || fail "the history did not list the request"
expected=$(awk -v a="$before" 'BEGIN { printf "%.8f", a - 0.002 }')
[ "$(balance)" = "$expected" ] || fail "the balance went from $before to $(balance), not to $expected"
pending=$(admin requests pending)
[ "$(printf '%s\n' "$pending" | grep -c .)" = 1 ] || fail "the service holds $(printf '%s\n' "$pending" | grep -c .) pending requests"
case "$pending" in *" 0.002 LTC  to ltc1qendtoendaddress0042 "*"ana+fizz@example.com"*) ;; *) fail "stored: $pending" ;; esac

hash="9c1d2e3f4a5b6c7d8e9f00112233445566778899aabbccddeeff001122334455"
id=${pending%% *}
admin complete "$id" "$hash" >/dev/null || fail "the operator could not complete $id"

# A later visit: the History tab, then the paid request's search button.
cat >"$work/history.script" <<'SCRIPT'
wait 2
tap 525 300
wait 1.5
shot 4-completed
frames 1
tap 612 479
wait 0.5
quit
SCRIPT
timeout 120 "${game[@]}" --scene Withdraw --script "$work/history.script" --shots "$work/shots" \
  >"$work/run2.out" 2>&1 || fail "the history run failed"
[ -f "$work/opened.txt" ] || fail "nothing was handed to the opener"
[ "$(sed -n 2p "$work/opened.txt")" = "https://explorer.example/tx/$hash" ] || fail "opened $(sed -n 2p "$work/opened.txt")"
[ "$(balance)" = "$expected" ] || fail "a later visit moved the balance to $(balance)"
[ "$(ledger_balance)" = "$expected" ] || fail "the service's ledger holds $(ledger_balance), not $expected"
for shot in 1-form 2-sent 3-history 4-completed; do [ -s "$work/shots/$shot.png" ] || fail "no screenshot $shot"; done
if [ -n "${SHOTS_DIR:-}" ]; then mkdir -p "$SHOTS_DIR" && cp "$work"/shots/*.png "$SHOTS_DIR"/; fi
echo "62-withdraw-e2e: 0.002 LTC requested from the menu, balance $before -> $expected, paid request opens its explorer page"
