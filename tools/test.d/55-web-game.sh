#!/usr/bin/env bash
# The browser build of the game, made from this build's assets (tools/web/build.sh:
# the libraries come from the cache outside the checkout once built), served at /play/
# by this build's service and played in headless Chromium (Debian's) through
# playwright-core from npm: tests/web/game-page.test.mjs. Its screenshots stay in
# web-game-test/shots of the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-build-test}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
work="$build/web-game-test"
mkdir -p "$work"
t0=$(date +%s)
FZ_WEB_JOBS=${FZ_WEB_JOBS:-$(nproc)} bash "$root/tools/web/build.sh" "$build/assets" "$root/build-web"
t1=$(date +%s)
cp "$root/tests/server/web/package.json" "$root/tests/web/game-page.test.mjs" "$work/"
if [ ! -d "$work/node_modules/playwright-core" ]; then
  (cd "$work" && npm install --no-audit --no-fund --loglevel=error >/dev/null)
fi
# The service was built with the sanitizers; leaks at a SIGTERM exit are not this test's business.
ASAN_OPTIONS=detect_leaks=0 timeout 1200 node "$work/game-page.test.mjs" "$build/server/fizzmarrow-server" \
  "$root/build-web/dist" "$work/shots"
echo "55-web-game: the page built in $((t1 - t0)) s, played in $(($(date +%s) - t1)) s"
