#!/usr/bin/env bash
# Timed changes in a real window with nobody at the controls: the loop sleeps while
# nothing changes, so a screen whose next step asks for no wake would sit there until
# the mouse moved. Each scene with timers is opened in a focused window on a virtual
# X server, against the real service (so nothing else wakes the loop), left alone,
# and must reach what its timers say within their own time:
#   the splash      fades in, stays, fades out and opens the menu (about 4 s)
#   a level         waits, counts 3-2-1 and puts the board in play (about 4 s)
#   windowed_timers.sh BUILD_DIR
set -euo pipefail
export BUILD_DIR=$1
# shellcheck source=../../../tools/test.d/lib/loopback-service.sh
. "$(cd "$(dirname "$0")/../../.." && pwd)/tools/test.d/lib/loopback-service.sh"
hook=windowed_timers
xpid="" wmpid=""
cleanup_all() {
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  cleanup
}
trap cleanup_all EXIT
command -v Xvfb >/dev/null || fail "Xvfb is missing (tools/packages/test.list)"
command -v matchbox-window-manager >/dev/null || fail "matchbox-window-manager is missing (tools/packages/test.list)"
# A display number nobody uses.
for n in $(seq 140 200); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
done
Xvfb ":$n" -screen 0 1024x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$n" ] && break
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X$n" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$n" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
# A window manager gives the window the focus, as on a desktop: a window in the
# background steps on its own and would hide the fault.
matchbox-window-manager -use_titlebar no >"$work/wm.log" 2>&1 &
wmpid=$!
sleep 0.5
start_service

# run NAME OPTIONS...: the game in a window for a while, its output in $work/NAME.out.
run() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  FIZZMARROW_DATA="$work/$name" timeout 120 "$build/game/fizzmarrow" --assets "$build/assets" "$@" \
    >"$work/$name.out" 2>&1 || fail "$name: the run failed: $(tail -n 5 "$work/$name.out")"
}

run splash --seconds 8
ended=$(sed -n 's/^Run ended in scene //p' "$work/splash.out" | tail -n 1)
[ "$ended" = "Map" ] || fail "the splash left alone for 8 s ended in scene \"$ended\", not the menu"

run level --level 1 --seconds 9 --stats
live=$(awk '/^stats:/ {for (i = 2; i < NF; i += 2) if ($i == "play_seconds") print $(i + 1)}' "$work/level.out")
awk -v s="${live:-0}" 'BEGIN {exit !(s >= 2.0)}' ||
  fail "a level left alone for 9 s had its board in play for ${live:-0} s, not the 4 s its countdown leaves"

echo "windowed_timers: the splash and a level's countdown run on their own timers"
