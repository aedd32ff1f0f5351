#!/usr/bin/env bash
# The browser build's budgets, each beside its floor in the same run: the game's page
# (tools/web/build.sh, from this build's assets) and a bare SDL2 page built by the same
# emcc from the same cached SDL2 (bench/web/PageFloor.cpp), both served by this build's
# service at /play/ and measured in headless Chromium on loopback through
# playwright-core: bench/web/page-bench.mjs says what each figure is.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-build-release}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
service="$build/server/fizzmarrow-server"
[ -x "$service" ] || { echo "no $service" >&2; exit 1; }
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs} EM_FROZEN_CACHE=1
FZ_WEB_JOBS=${FZ_WEB_JOBS:-$(nproc)} bash "$root/tools/web/build.sh" "$build/assets" "$root/build-web"

# The floor's page: the game's page shell (its style and page code) around the bare program.
work="$build/web-bench"
floor="$work/floor"
rm -rf "$floor"
mkdir -p "$floor"
sdl=$(bash "$root/tools/web/deps.sh" | grep '/libsdl2-[0-9]')
em++ -O2 -std=c++20 -I"$sdl/include/SDL2" "$root/bench/web/PageFloor.cpp" "$sdl/lib/libSDL2.a" \
  -sUSE_SDL=0 -sENVIRONMENT=web -sMIN_WEBGL_VERSION=1 -sALLOW_MEMORY_GROWTH=1 -o "$floor/floor.js"
cp "$root/web/page.css" "$floor/page.css"
{
  printf 'window.fzPage = {};\nwindow.Module = {canvas: document.getElementById("canvas")};\n'
  cat "$root/web/page.js"
} >"$floor/page.js"
sed -e '/@MANIFEST@/d; /@ICON192@/d; s|@STYLE@|page.css|; s|@PAGE@|page.js|; s|@GAME@|floor.js|' \
  "$root/web/index.html" >"$floor/index.html"
for f in "$floor"/*; do
  gzip -9 -n -k "$f"
  brotli -q 11 -k "$f"
done

cp "$root/tests/server/web/package.json" "$root/bench/web/page-bench.mjs" "$work/"
if [ ! -d "$work/node_modules/playwright-core" ]; then
  (cd "$work" && npm install --no-audit --no-fund --loglevel=error >/dev/null)
fi
timeout 900 node "$work/page-bench.mjs" "$service" "$root/build-web/dist" "$floor"
