#!/usr/bin/env bash
# Level 1 played by the bot, headless: how often the art was rasterised (a debug
# counter the game prints with --stats), and the spread of the frames' CPU time while
# the board is live; and the size of the asset folder the game ships.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-build-release}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
game="$build/game/fizzmarrow"
[ -x "$game" ] || { echo "no $game" >&2; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

line=$(HOME="$home" XDG_DATA_HOME="$home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  timeout 600 "$game" --assets "$build/assets" --headless --level 1 --autoplay --seed 1 --stats 2>/dev/null |
  grep '^stats:')
field() { awk -v k="$1" '{for (i = 2; i < NF; i += 2) if ($i == k) print $(i + 1)}' <<<"$line"; }
echo "== level 1 played by the bot, headless"
echo "$line"
awk -v r="$(field rasterisations)" -v p50="$(field play_p50_ms)" -v p99="$(field play_p99_ms)" 'BEGIN {
  printf "rasterisations in level 1: %d (target at most 50) %s\n", r, (r <= 50 ? "MET" : "NOT MET")
  printf "frame CPU time while playing: p50 %.3f ms, p99 %.3f ms, p99/p50 %.2f (target at most 1.5) %s\n",
         p50, p99, p99 / p50, (p99 <= 1.5 * p50 ? "MET" : "NOT MET")
}'

# What the install carries: the build's asset folder.
kb=$(du -sk "$build/assets" | cut -f1)
music=$(du -ck "$build"/assets/sound/*.ogg 2>/dev/null | tail -1 | cut -f1)
awk -v kb="$kb" -v m="${music:-0}" 'BEGIN {
  printf "asset folder: %.1f MB, of it %.1f MB Ogg Vorbis sound (target at most 6 MB) %s\n", kb / 1024, m / 1024,
         (kb <= 6 * 1024 ? "MET" : "NOT MET")
}'

# Memory: the game's peak beside the bare SDL floor's, same driver, window and renderer.
floor="$build/bench/floor_sdl_window_loop"
if [ -x "$floor" ]; then
  read -r floor_kb _ < <(SDL_VIDEODRIVER=offscreen "$floor" 720 1280 600)
  awk -v g="$(field peak_rss_kb)" -v f="$floor_kb" 'BEGIN {
    printf "peak memory: game %.1f MB, bare SDL floor %.1f MB, the game'"'"'s own %.1f MB (target at most 30 MB) %s\n",
           g / 1024, f / 1024, (g - f) / 1024, ((g - f) <= 30 * 1024 ? "MET" : "NOT MET")
  }'
fi
