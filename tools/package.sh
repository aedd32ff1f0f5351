#!/usr/bin/env bash
# ./run package: the Debian packages fizzmarrow (the game) and fizzmarrow-server (the
# service) into build-package/, with the metainfo's screenshots in
# build-package/screenshots/. The programs are built in build-package/build with the
# flags Debian builds its own packages with; dpkg-buildpackage then packs them
# (packaging/debian). The version is the project's, in CMakeLists.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-package
build=$out/build
src=$out/src
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# Hardening (PIE, stack protector, fortified functions, read-only relocations, bind now),
# as lintian expects of a Debian binary.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS.
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
# The browser game, when it was built beside this checkout, goes into the service's package.
play=""
[ -f "$root/build-web/dist/index.html" ] && play=$root/build-web/dist

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFZ_TESTS=OFF -DFZ_BENCH=OFF -DFZ_PACKAGE=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DFZ_PLAY_FOLDER="$play" >/dev/null
cmake --build "$build" -j "$jobs" 2>&1 | grep -v -E '^\[ *[0-9]+%\]|^Consolidate|^Scanning|^Built target|^-- ' || true
cmake --build "$build" -j "$jobs" >/dev/null

# The metainfo's pictures, taken by the headless game from this build.
shots=$out/screenshots
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rm -rf "$shots"
mkdir -p "$shots"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy FIZZMARROW_DATA=$scratch/data
game=("$build/game/fizzmarrow" --headless --assets "$build/assets")
"${game[@]}" --seed 3 --script "$root/packaging/screenshots.script" --shots "$scratch/map" >"$scratch/map.out" 2>&1 ||
  { cat "$scratch/map.out" >&2; exit 1; }
"${game[@]}" --level 1 --autoplay --seed 1 --shots "$scratch/level" >"$scratch/level.out" 2>&1 ||
  { cat "$scratch/level.out" >&2; exit 1; }
cp "$scratch/map/map.png" "$shots/map.png"
cp "$scratch/level/4-playing.png" "$shots/playing.png"
cp "$scratch/level/5-end.png" "$shots/won.png"

# The tree dpkg-buildpackage packs from: the packages' files and this build's changelog.
rm -rf "$src"
mkdir -p "$src"
cp -r "$root/packaging/debian" "$src/debian"
rm "$src/debian/changelog.in"
cp "$build/packaging/changelog" "$src/debian/changelog"
cp "$root/packaging/fizzmarrow-server.service" "$src/debian/fizzmarrow-server.service"
rm -f "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo
(cd "$src" && FZ_BUILD=$build dpkg-buildpackage --build=binary --no-sign -j1 >"$out/dpkg-buildpackage.log" 2>&1) ||
  { tail -n 40 "$out/dpkg-buildpackage.log" >&2; exit 1; }
ls "$out"/*.deb
