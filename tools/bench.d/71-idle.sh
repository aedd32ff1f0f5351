#!/usr/bin/env bash
# What a window costs while nobody plays: the game in a real window on a virtual X
# server, beside floor programs with the same window size and renderer, in the same
# run. CPU is read from outside (every thread's run time, /proc/PID/task/*/schedstat)
# over a window of seconds after the scene has settled. No sound device, so the
# figures are the drawing's and the loop's, not the music mixer's.
#   still map  the map, scrolled to rest after Play   beside an SDL loop that waits on events
#   menu       the title with its pulsing Play button beside an SDL loop that redraws at 60 fps
#   play       level 1 played by the bot               frames drawn a second (60 is the target)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-build-release}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
game="$build/game/fizzmarrow"
floor="$build/bench/floor_sdl_event_loop"
[ -x "$game" ] && [ -x "$floor" ] || { echo "no $game or $floor" >&2; exit 1; }
if ! command -v Xvfb >/dev/null; then
  echo "== idle cost in a window: skipped (no Xvfb; it is in tools/packages/bench.list)"
  exit 0
fi
settle=${IDLE_SETTLE_SECONDS:-6}
span=${IDLE_WINDOW_SECONDS:-10}
width=450 height=800  # the windowed game's size

work=$(mktemp -d)
xpid=""
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A display number nobody uses.
for n in $(seq 70 130); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
done
Xvfb ":$n" -screen 0 1024x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$n" ] && break
  sleep 0.1
done
export DISPLAY=":$n" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=none

# Nanoseconds every thread of a process has run.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f\n", s}'; }

# measure NAME COMMAND...: the command's CPU over the window, in ms, into $work/NAME.
measure() {
  local name=$1
  shift
  "$@" >"$work/$name.out" 2>"$work/$name.err" &
  local pid=$!
  sleep "$settle"
  local a b
  a=$(cpu_ns "$pid")
  sleep "$span"
  b=$(cpu_ns "$pid")
  wait "$pid" || true
  awk -v a="$a" -v b="$b" 'BEGIN {printf "%.1f\n", (b - a) / 1e6}' >"$work/$name"
}

run_game() {
  HOME="$work/home-$1" XDG_DATA_HOME="$work/home-$1" exec "$game" --assets "$build/assets" --seconds $((settle + span + 1)) \
    --stats "${@:2}"
}
mkdir -p "$work"/home-map "$work"/home-menu "$work"/home-play
# Play on the title, then let the map's scroll come to rest.
printf 'at 1 tap 360 680\n' >"$work/map.script"

measure floor_idle "$floor" idle "$width" "$height" $((settle + span + 1))
measure floor_redraw "$floor" redraw "$width" "$height" $((settle + span + 1))
measure map run_game map --scene Map --script "$work/map.script"
measure menu run_game menu --scene Map
measure play run_game play --level 1 --autoplay --seed 1

echo "== idle cost in a window (Xvfb, ${width} x ${height}, CPU over ${span} s after ${settle} s)"
field() { awk -v k="$2" '/^stats:/ {for (i = 2; i < NF; i += 2) if ($i == k) print $(i + 1)}' "$work/$1.out"; }
awk -v f="$(cat "$work/floor_idle")" -v g="$(cat "$work/map")" -v s="$span" 'BEGIN {
  # A floor that blocks on events may use no measurable CPU at all: then only a game
  # that never wakes matches it, and the ratio is left out rather than made up.
  ratio = f > 0 ? sprintf("%.2fx", g / f) : "no ratio (the floor used no measurable CPU)"
  met = f > 0 ? g <= 2 * f : g <= 0
  printf "still map: %.0f ms CPU (%.2f %% of a core), idle SDL loop waiting on events %.0f ms (%.2f %%): %s (target at most 2x) %s\n",
         g, g / s / 10, f, f / s / 10, ratio, (met ? "MET" : "NOT MET")
}'
awk -v f="$(cat "$work/floor_redraw")" -v g="$(cat "$work/menu")" -v s="$span" 'BEGIN {
  r = f > 0 ? g / f : 1e9
  printf "menu with its pulsing button: %.0f ms CPU (%.1f %% of a core), SDL loop redrawing at 60 fps %.0f ms (%.1f %%): %.2fx (target at most 0.5x) %s\n",
         g, g / s / 10, f, f / s / 10, r, (r <= 0.5 ? "MET" : "NOT MET")
}'
awk -v d="$(field play play_drawn)" -v t="$(field play play_seconds)" -v g="$(cat "$work/play")" -v s="$span" 'BEGIN {
  fps = t > 0 ? d / t : 0
  printf "play (level 1 by the bot): %.1f frames drawn a second while the board is live, %.0f ms CPU (%.1f %% of a core) (target 60 fps, at least 55) %s\n",
         fps, g, g / s / 10, (fps >= 55 ? "MET" : "NOT MET")
}'
