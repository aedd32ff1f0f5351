#!/usr/bin/env bash
# The game's command line: --help lists every option and succeeds, an unknown option
# prints the same list to stderr and fails with 2, and a machine without a sound
# device plays on after one line that says so.
#   command_line.sh GAME ASSETS
set -euo pipefail
game=$1
assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "command_line: $*" >&2; exit 1; }
export ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen

status=0
"$game" --help >"$work/help.out" 2>"$work/help.err" || status=$?
[ "$status" = 0 ] || fail "--help exits $status"
[ ! -s "$work/help.err" ] || fail "--help writes to stderr: $(cat "$work/help.err")"
for option in --help --headless --frames --seconds --fps --seed --assets --scene --script --shots --level --autoplay --keys --gold --stats; do
  [ "$(grep -c -- "^  $option " "$work/help.out")" = 1 ] || fail "--help has no line for $option"
done

status=0
"$game" --no-such-option >"$work/bad.out" 2>"$work/bad.err" || status=$?
[ "$status" = 2 ] || fail "an unknown option exits $status, not 2"
[ ! -s "$work/bad.out" ] || fail "an unknown option writes to stdout"
grep -q "^unknown option --no-such-option$" "$work/bad.err" || fail "the unknown option is not named"
tail -n +2 "$work/bad.err" | cmp -s - "$work/help.out" || fail "an unknown option does not print the usage"

# No sound device: one line, no warnings or errors about sound, and the run goes on.
status=0
FIZZMARROW_DATA="$work/data" SDL_AUDIODRIVER=no-such-driver \
  "$game" --headless --assets "$assets" --scene Map --frames 90 >"$work/silent.out" 2>&1 || status=$?
[ "$status" = 0 ] || fail "a run without sound exits $status: $(tail -n 5 "$work/silent.out")"
[ "$(grep -c "^no sound device: playing silently$" "$work/silent.out")" = 1 ] || fail "not one line about the missing sound device"
if grep -i "sound\|audio\|mixer" "$work/silent.out" | grep -v "^no sound device: playing silently$"; then
  fail "more lines about the missing sound device"
fi
if grep "^ERROR" "$work/silent.out"; then fail "errors in a run without sound"; fi
# One game per data folder: while another holds it, a second start says so in one
# line and exits without touching the folder's store or log.
mkdir -p "$work/held"
exec 9>"$work/held/fizzmarrow.lock"
flock -n 9 || fail "the test could not take the lock itself"
status=0
FIZZMARROW_DATA="$work/held" "$game" --headless --assets "$assets" --scene Map --frames 30 >"$work/second.out" 2>"$work/second.err" || status=$?
exec 9>&-
[ "$status" = 1 ] || fail "a second game on one data folder exits $status, not 1"
[ "$(wc -l <"$work/second.err")" = 1 ] || fail "a second game says more than one line: $(cat "$work/second.err")"
grep -q "already running" "$work/second.err" || fail "a second game does not say another is running: $(cat "$work/second.err")"
[ ! -e "$work/held/fizzmarrow.log" ] || fail "a second game wrote the log"
# Once the first has gone, a start plays.
FIZZMARROW_DATA="$work/held" "$game" --headless --assets "$assets" --scene Map --frames 30 >/dev/null 2>&1 ||
  fail "a start after the first game ended fails"

echo "command_line: help, an unknown option and a run without sound are as they should be"
