#!/usr/bin/env bash
# The web withdrawal end to end against the real service on loopback: the crypto panel
# makes a framework and hands its page to the desktop's opener (a stand-in program that
# writes the address down), headless Chromium completes the withdrawal on that page,
# and back in the game a focus change takes exactly that amount off the stored
# balance, once, and acknowledges it, so that the service hands it out no more: a
# second focus change takes nothing. The operator first credits the service's ledger
# with the player's balance (the service pays only what its ledger holds).
set -euo pipefail
# shellcheck source=lib/loopback-service.sh
. "$(dirname "$0")/lib/loopback-service.sh"

# Chromium through playwright-core, installed beside the page test's.
web="$build/web-test"
mkdir -p "$web"
cp "$root/tests/server/web/package.json" "$root/tests/server/web/complete-withdrawal.mjs" \
  "$root/tests/server/web/page-harness.mjs" "$web/"
if [ ! -d "$web/node_modules/playwright-core" ]; then
  (cd "$web" && npm install --no-audit --no-fund --loglevel=error >/dev/null)
fi

start_service
prepare_game
before="0.00200000"
start_with_balance "$before" --scene Crypto
# The service pays only what its ledger holds.
credit_ledger "$before"

# The panel's web withdrawal: the framework is made and its page handed to the opener.
printf 'wait 3\ntap 360 680\nwait 3\nshot crypto-panel\nwait 1\nquit\n' >"$work/withdraw.script"
timeout 120 "${game[@]}" --scene Crypto --script "$work/withdraw.script" --shots "$work/shots" \
  >"$work/run1.out" 2>&1 || fail "the panel run failed"
[ -f "$work/opened.txt" ] || fail "no page was handed to the opener"
[ "$(sed -n 1p "$work/opened.txt")" = 1 ] || fail "the opener got $(sed -n 1p "$work/opened.txt") arguments, not 1"
page=$(sed -n 2p "$work/opened.txt")
case "$page" in
  "$base/withdraws.html?id="?*"&game=Fizzmarrow&unityId="[0-9]*) ;;
  *) fail "the opened page is $page" ;;
esac
[ "$(balance)" = "$before" ] || fail "the balance moved before any withdrawal: $(balance)"

amount="0.0015"
node "$web/complete-withdrawal.mjs" "$page" "$amount" "$work/shots/page.png" >"$work/page.out" 2>&1 ||
  fail "the page did not take the withdrawal: $(cat "$work/page.out")"

# Back in the game: a focus change reconciles, then a second one.
printf 'wait 3\nfocus off\nwait 2\nfocus on\nwait 2\nquit\n' >"$work/focus.script"
timeout 120 "${game[@]}" --scene Crypto --script "$work/focus.script" >"$work/run2.out" 2>&1 ||
  fail "the first return failed"
expected=$(awk -v a="$before" -v b="$amount" 'BEGIN { printf "%.8f", a - b }')
[ "$(balance)" = "$expected" ] || fail "the balance went from $before to $(balance), not to $expected"
[ "$(grep -c "^Web withdrawals: 1 applied" "$work/run2.out")" = 1 ] || fail "not exactly one pass applied the withdrawal"
grep -q "^Web withdrawals: 0 applied" "$work/run2.out" || fail "the second focus change did not reconcile"
grep -q "^Hand-outs acknowledged: 1" "$work/run2.out" || fail "the applied withdrawal was not acknowledged"

timeout 120 "${game[@]}" --scene Crypto --script "$work/focus.script" >"$work/run3.out" 2>&1 ||
  fail "the second return failed"
[ "$(balance)" = "$expected" ] || fail "a later focus change moved the balance to $(balance)"
grep -q "Web withdrawals: 0 applied" "$work/run3.out" || fail "the later passes did not run"
if grep -q "Web withdrawals: [1-9]" "$work/run3.out"; then fail "a later pass applied something"; fi
# Acknowledged, so no longer handed out.
if grep -q "Web withdrawals: 0 applied, [1-9]" "$work/run3.out"; then fail "the service still hands the withdrawal out"; fi
ledger_left=$(awk -v a="$before" -v b="$amount" 'BEGIN { printf "%.8f", a - b }')
[ "$(ledger_balance)" = "$ledger_left" ] || fail "the service's ledger holds $(ledger_balance), not $ledger_left"
if [ -n "${SHOTS_DIR:-}" ]; then mkdir -p "$SHOTS_DIR" && cp "$work"/shots/*.png "$SHOTS_DIR"/; fi
echo "61-crypto-web-e2e: web withdrawal of $amount LTC taken once, balance $before -> $expected"
