#!/usr/bin/env bash
# Plays one scripted walk-through against the real service on loopback and checks
# where it ends: the scene open at the end and the level records in the game's store.
# The script names its own expectations in comment lines:
#   # run: OPTIONS                   more options for the game (--autoplay --seed 3)
#   # ends in scene: NAME             the scene open when the script has run out
#   # level records: KEY=VALUE ...    every "LEVEL<n>" and "BEST" in the store, or "none"
#   walkthrough.sh SCRIPT BUILD_DIR
set -euo pipefail
script=$1
build=$2
root=$(cd "$(dirname "$0")/../../.." && pwd)
name=$(basename "$script" .script)
fail() {
  echo "walkthrough $name: $*" >&2
  if [ -f "$work/game.out" ]; then tail -n 30 "$work/game.out" >&2; fi
  exit 1
}
# shellcheck source=../../../tools/test.d/lib/loopback-service.sh
. "$root/tools/test.d/lib/loopback-service.sh"

expect() { sed -n "s/^# $1: *//p" "$script" | head -n 1; }
options=$(expect run)
scene=$(expect "ends in scene")
records=$(expect "level records")
[ -n "$scene" ] || fail "the script does not say where it ends (# ends in scene: NAME)"
[ -n "$records" ] || fail "the script does not name its level records (# level records: ...)"

start_service
export FIZZMARROW_DATA="$work/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
# shellcheck disable=SC2086
timeout 600 "$build/game/fizzmarrow" --headless --assets "$build/assets" --script "$script" --shots "$work/shots" \
  $options >"$work/game.out" 2>&1 || fail "the run failed"

# WALKTHROUGH_SHOTS=DIR keeps the screenshots for a look.
if [ -n "${WALKTHROUGH_SHOTS:-}" ] && [ -d "$work/shots" ]; then
  mkdir -p "$WALKTHROUGH_SHOTS/$name" && cp "$work/shots"/*.png "$WALKTHROUGH_SHOTS/$name/"
fi
ended=$(sed -n 's/^Run ended in scene //p' "$work/game.out" | tail -n 1)
[ "$ended" = "$scene" ] || fail "ended in scene \"$ended\", not \"$scene\""
store="$work/data/prefs.db"
[ -f "$store" ] || fail "no store at $store"
found=$(sqlite3 "$store" "SELECT key || '=' || value FROM prefs WHERE key GLOB 'LEVEL[0-9]*' OR key = 'BEST' ORDER BY key" |
  tr '\n' ' ' | sed 's/ $//')
[ -n "$found" ] || found=none
[ "$found" = "$records" ] || fail "the store holds \"$found\", not \"$records\""
echo "walkthrough $name: ended in $ended with $found"
