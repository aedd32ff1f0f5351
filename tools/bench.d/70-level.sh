#!/usr/bin/env bash
# Levels played by the bot, headless (1, a score level; 25 and 50, collection levels,
# whose goal counters change as the board is played): how often the art was
# rasterised in level 1 (a debug counter the game prints with --stats), and the spread
# of the frames' CPU time while the board is live, on each level; the game's own peak
# memory beside a bare SDL program's; and the size of the asset folder the game ships.
# Each level is played three times (a shared machine's speed moves within seconds):
# each round's figures are printed and the verdicts are on their medians. Before each
# round a bare SDL program draws one same frame as many times as the round has frames;
# its p99/p50 is the machine's own spread at that moment, printed beside the game's.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-build-release}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
game="$build/game/fizzmarrow"
[ -x "$game" ] || { echo "no $game" >&2; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

rounds=${LEVEL_ROUNDS:-3}
levels=${BENCH_LEVELS:-1 25 50}
floor="$build/bench/floor_sdl_window_loop"
spread="$build/bench/floor_sdl_frame_spread"
rasters=() own=()
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
for level in $levels; do
  ratios=() machine=()
  echo "== level $level played by the bot, headless ($rounds rounds)"
  for ((round = 1; round <= rounds; round++)); do
    rm -rf "$home"/* "$home"/.[!.]* 2>/dev/null || true
    if [ -x "$spread" ]; then
      read -r floor_p50 floor_p99 < <(SDL_VIDEODRIVER=offscreen "$spread" 720 1280 5400)
      machine+=("$(awk -v a="$floor_p50" -v b="$floor_p99" 'BEGIN {printf "%.3f", b / a}')")
      echo "round $round: the same frame drawn 5400 times by a bare SDL program: p50 $floor_p50 ms, p99 $floor_p99 ms, p99/p50 ${machine[-1]}"
    fi
    line=$(HOME="$home" XDG_DATA_HOME="$home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      timeout 600 "$game" --assets "$build/assets" --headless --level "$level" --autoplay --seed 1 --stats 2>/dev/null |
      grep '^stats:')
    field() { awk -v k="$1" '{for (i = 2; i < NF; i += 2) if ($i == k) print $(i + 1)}' <<<"$line"; }
    echo "$line"
    [ "$level" = 1 ] && rasters+=("$(field rasterisations)")
    ratios+=("$(awk -v a="$(field play_p50_ms)" -v b="$(field play_p99_ms)" 'BEGIN {printf "%.3f", b / a}')")
    # Memory: the game's peak beside the bare SDL floor's, same driver, window and renderer.
    if [ -x "$floor" ]; then
      read -r floor_kb _ < <(SDL_VIDEODRIVER=offscreen "$floor" 720 1280 600)
      mine=$(awk -v g="$(field peak_rss_kb)" -v f="$floor_kb" 'BEGIN {printf "%.1f", (g - f) / 1024}')
      # The memory verdict stays on level 1, as it always was; the others are printed.
      [ "$level" = 1 ] && own+=("$mine")
      echo "round $round: frame p99/p50 ${ratios[-1]}, game peak $(field peak_rss_kb) kB, floor $floor_kb kB, the game's own $mine MB"
    else
      echo "round $round: frame p99/p50 ${ratios[-1]}"
    fi
  done
  if [ "$level" = 1 ]; then
    awk -v r="$(median "${rasters[@]}")" 'BEGIN {
      printf "rasterisations in level 1: %d (target at most 50) %s\n", r, (r <= 50 ? "MET" : "NOT MET")
    }'
  fi
  awk -v l="$level" -v q="$(median "${ratios[@]}")" -v all="${ratios[*]}" 'BEGIN {
    printf "frame CPU time while playing level %s: p99/p50 median %.2f of %s (target at most 1.5) %s\n", l, q, all,
           (q <= 1.5 ? "MET" : "NOT MET")
  }'
  if [ "${#machine[@]}" -gt 0 ]; then
    awk -v m="$(median "${machine[@]}")" -v all="${machine[*]}" 'BEGIN {
      printf "  beside it, the bare SDL program redrawing one same frame: p99/p50 median %.2f of %s\n", m, all
    }'
  fi
done

# What the install carries: the build's asset folder.
kb=$(du -sk "$build/assets" | cut -f1)
music=$(du -ck "$build"/assets/sound/*.ogg 2>/dev/null | tail -1 | cut -f1)
awk -v kb="$kb" -v m="${music:-0}" 'BEGIN {
  printf "asset folder: %.1f MB, of it %.1f MB Ogg Vorbis sound (target at most 6 MB) %s\n", kb / 1024, m / 1024,
         (kb <= 6 * 1024 ? "MET" : "NOT MET")
}'

if [ "${#own[@]}" -gt 0 ]; then
  awk -v m="$(median "${own[@]}")" -v all="${own[*]}" 'BEGIN {
    printf "peak memory in level 1: the game'"'"'s own (game - bare SDL floor) median %.1f MB of %s (target at most 30 MB) %s\n", m, all,
           (m <= 30 ? "MET" : "NOT MET")
  }'
fi
