#!/usr/bin/env bash
# The browser build: tools/web/build.sh ASSET_FOLDER [BUILD_DIR]
# The libraries from Debian's sources (tools/web/deps.sh, cached outside the
# checkout), the game compiled with emcc into BUILD_DIR (build-web), the served folder
# in BUILD_DIR/dist. The asset folder is a desktop build's (the sound clips are made by
# a program of the build machine, whose Ogg encoder also makes the music's silent
# stand-ins: tools/web/page-assets.py). Prints how long the libraries and the whole took.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
assets=$(cd "$1" && pwd)
build=${2:-$root/build-web}
mkdir -p "$build"
build=$(cd "$build" && pwd)  # the packed folder is named to emcc, which links in build/game
jobs=${FZ_WEB_JOBS:-8}
log() { printf '[web] %s\n' "$*" >&2; }
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs} EM_FROZEN_CACHE=1
t0=$(date +%s)
prefixes=$(bash "$root/tools/web/deps.sh" | paste -sd ';' -)
t1=$(date +%s)
python3 "$root/tools/web/page-assets.py" "$assets" "$build" "$(dirname "$assets")/assets-build/fz_oggenc"
# Libraries built anew live in new folders: the configuration is made again for them.
if [ "$(cat "$build/.prefixes" 2>/dev/null)" != "$prefixes" ]; then rm -f "$build/CMakeCache.txt"; fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFZ_TESTS=OFF -DFZ_BENCH=OFF \
    "-DCMAKE_PREFIX_PATH=$prefixes" "-DFZ_WEB_ASSETS=$build/page-assets" >/dev/null
else
  cmake "$build" "-DFZ_WEB_ASSETS=$build/page-assets" >/dev/null
fi
cmake --build "$build" -j "$jobs" --target fizzmarrow 2>&1 | grep -E 'error|warning: ' >&2 || true
cmake --build "$build" -j "$jobs" --target fizzmarrow >/dev/null
printf '%s' "$prefixes" >"$build/.prefixes"
bash "$root/tools/web/dist.sh" "$build" >/dev/null
log "libraries ready in $((t1 - t0)) s, the page built in $(($(date +%s) - t1)) s: $build/dist"
