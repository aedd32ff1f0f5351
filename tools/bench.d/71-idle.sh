#!/usr/bin/env bash
# What a window costs while nobody plays: the game in a real window on a virtual X
# server, beside floor programs with the same window size and renderer, in the same
# run. CPU is read from outside (every thread's run time, /proc/PID/task/*/schedstat)
# over a window of seconds after the scene has settled, and every process's peak memory
# (VmHWM) at the end of that window. No sound device, so the
# figures are the drawing's and the loop's, not the music mixer's.
#   still map  the map, scrolled to rest after Play   beside an SDL loop that waits on events
#   menu       the title with its pulsing Play button beside an SDL loop that redraws at 60 fps
#   play       level 1 played by the bot               frames drawn a second (60 is the target),
#                                                      and its peak memory beside the idle loop's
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
# How often the process's threads went to sleep of their own accord: each is a wake
# later (the loop's waits and frame pauses, the window system's threads).
sleeps() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s + 0}'; }

# measure NAME COMMAND...: the command's CPU over the window, in ms, into $work/NAME,
# and its wakes over the window into $work/NAME.wakes.
measure() {
  local name=$1
  shift
  "$@" >"$work/$name.out" 2>"$work/$name.err" &
  local pid=$!
  sleep "$settle"
  local a b wa wb
  a=$(cpu_ns "$pid")
  wa=$(sleeps "$pid")
  sleep "$span"
  b=$(cpu_ns "$pid")
  wb=$(sleeps "$pid")
  awk '/^VmHWM:/ {print $2}' /proc/"$pid"/status >"$work/$name.peak_kb" 2>/dev/null || true
  wait "$pid" || true
  awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f\n", (b - a) / 1e6}' >"$work/$name"
  echo $((wb - wa)) >"$work/$name.wakes"
}

run_game() {
  HOME="$work/home-$1" XDG_DATA_HOME="$work/home-$1" exec "$game" --assets "$build/assets" --seconds $((settle + span + 1)) \
    --stats "${@:2}"
}
mkdir -p "$work"/home-map "$work"/home-menu "$work"/home-play
# Play on the title, then let the map's scroll come to rest.
printf 'at 1 tap 360 680\n' >"$work/map.script"

measure map run_game map --scene Map --script "$work/map.script"
# The floors draw with the renderer the game chose (it takes SDL's own software
# renderer where GL is drawn by the CPU), so each pair is the same renderer.
renderer=$(awk '/^stats:/ {for (i = 2; i < NF; i += 2) if ($i == "renderer") print $(i + 1)}' "$work/map.out")
renderer=${renderer:-unknown}
floor_env=()
case "$renderer" in
  software) floor_env=(env SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0) ;;
  unknown | none) ;;
  *) floor_env=(env SDL_RENDER_DRIVER="$renderer") ;;
esac
measure floor_idle "${floor_env[@]}" "$floor" idle "$width" "$height" $((settle + span + 1))
measure floor_redraw "${floor_env[@]}" "$floor" redraw "$width" "$height" $((settle + span + 1))
measure menu run_game menu --scene Map
measure play run_game play --level 1 --autoplay --seed 1

echo "== idle cost in a window (Xvfb, ${width} x ${height}, CPU over ${span} s after ${settle} s; renderer: $renderer, game and floors)"
field() { awk -v k="$2" '/^stats:/ {for (i = 2; i < NF; i += 2) if ($i == k) print $(i + 1)}' "$work/$1.out"; }
# Below this many ms over the window two readings are not told apart: a process that
# sleeps on events still runs a little now and then (the window system's timers, the
# reading itself), and a ratio of two such slivers says nothing.
resolution_ms=${IDLE_RESOLUTION_MS:-1}
awk -v f="$(cat "$work/floor_idle")" -v g="$(cat "$work/map")" -v s="$span" -v r="$resolution_ms" \
    -v fw="$(cat "$work/floor_idle.wakes")" -v gw="$(cat "$work/map.wakes")" 'BEGIN {
  # A floor that blocks on events uses next to no CPU: the ratio is given only when
  # both readings stand above the resolution; otherwise the game matches the floor
  # when it is within the resolution of it.
  if (f >= r && g >= r) {
    verdict = sprintf("%.2fx (target at most 2x)", g / f)
    met = g <= 2 * f
  } else {
    verdict = sprintf("no ratio below the %g ms resolution; within it of the floor: %s", r, (g - f < r ? "yes" : "no"))
    met = g - f < r || g <= 2 * f
  }
  printf "still map: %.1f ms CPU (%.3f %% of a core), %d wakes; idle SDL loop waiting on events %.1f ms (%.3f %%), %d wakes: %s %s\n",
         g, g / s / 10, gw, f, f / s / 10, fw, verdict, (met ? "MET" : "NOT MET")
}'
# The pulse's frames drawn a second over the whole run, so a cheap figure cannot come
# from a pulse that stalls (it is drawn at the ambient 30 fps).
awk -v f="$(cat "$work/floor_redraw")" -v g="$(cat "$work/menu")" -v s="$span" \
    -v d="$(field menu frames_drawn)" -v t="$((settle + span + 1))" 'BEGIN {
  r = f > 0 ? g / f : 1e9
  printf "menu with its pulsing button: %.0f ms CPU (%.1f %% of a core), %.1f frames drawn a second; SDL loop redrawing at 60 fps %.0f ms (%.1f %%): %.2fx (target at most 0.1x) %s\n",
         g, g / s / 10, d / t, f, f / s / 10, r, (r <= 0.1 ? "MET" : "NOT MET")
}'
awk -v d="$(field play play_drawn)" -v t="$(field play play_seconds)" -v g="$(cat "$work/play")" -v s="$span" 'BEGIN {
  fps = t > 0 ? d / t : 0
  printf "play (level 1 by the bot): %.1f frames drawn a second while the board is live, %.0f ms CPU (%.1f %% of a core) (target 60 fps, at least 55) %s\n",
         fps, g, g / s / 10, (fps >= 55 ? "MET" : "NOT MET")
}'
# The game's own memory in a window: level 1 in play beside the SDL loop that waits
# on events with the same renderer (what SDL, the X client and the renderer cost).
awk -v g="$(cat "$work/play.peak_kb" 2>/dev/null)" -v f="$(cat "$work/floor_idle.peak_kb" 2>/dev/null)" \
    -v r="$renderer" 'BEGIN {
  own = (g - f) / 1024
  printf "windowed memory (level 1 by the bot, renderer %s): game peak %.1f MB, idle SDL loop %.1f MB, the game'"'"'s own %.1f MB (target at most 30 MB) %s\n",
         r, g / 1024, f / 1024, own, (g > 0 && f > 0 && own <= 30 ? "MET" : "NOT MET")
}'
