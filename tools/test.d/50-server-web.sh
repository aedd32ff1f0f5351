#!/usr/bin/env bash
# The web pages (withdrawal, leaderboard) in headless Chromium (Debian's), driven by playwright-core from npm.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-build-test}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
work="$build/web-test"
mkdir -p "$work"
cp "$root/tests/server/web/package.json" "$root/tests/server/web/"*.test.mjs \
  "$root/tests/server/web/page-harness.mjs" "$work/"
if [ ! -d "$work/node_modules/playwright-core" ]; then
  (cd "$work" && npm install --no-audit --no-fund --loglevel=error >/dev/null)
fi
# The service was built with the sanitizers; leaks at a SIGTERM exit are not this test's business.
for page in withdraw-page leaderboard-page; do
  ASAN_OPTIONS=detect_leaks=0 timeout 60 node "$work/$page.test.mjs" "$build/server/fizzmarrow-server" "$work"
done
