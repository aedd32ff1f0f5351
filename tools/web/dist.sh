#!/usr/bin/env bash
# The served folder of the browser build: tools/web/dist.sh BUILD_DIR
# Every file but the entry page (index.html) and the service worker (sw.js) gets its
# content's hash in its name, so the service can let browsers keep it for a year; the
# entry page names this version's files. Each text or binary file that shrinks gets
# Brotli and gzip copies beside it, chosen by the service from Accept-Encoding.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-build-web}" && pwd)
dist="$build/dist"
stage="$build/dist-stage"
rm -rf "$stage"
mkdir -p "$stage"

hashed() {  # FILE NAME EXT -> copies FILE as NAME.<hash>.EXT into the stage, prints the name
  local h
  h=$(sha256sum "$1" | cut -c1-16)
  cp "$1" "$stage/$2.$h.$3"
  echo "$2.$h.$3"
}

# The icons, from the game's logo: plain, and maskable (the logo inside the safe circle
# on the theme's colour).
logo="$root/assets/art/logo/fizzmarrow.svg"
rsvg-convert -w 192 -h 192 "$logo" -o "$stage/icon192.png"
rsvg-convert -w 512 -h 512 "$logo" -o "$stage/icon512.png"
cat >"$stage/mask.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="512" height="512">
<rect width="512" height="512" fill="#3b1d5e"/><image x="76" y="76" width="360" height="360" xlink:href="file://$logo"/></svg>
SVG
rsvg-convert -w 512 -h 512 "$stage/mask.svg" -o "$stage/iconmask.png" 2>/dev/null ||
  cp "$stage/icon512.png" "$stage/iconmask.png"
rm -f "$stage/mask.svg"
icon192=$(hashed "$stage/icon192.png" icon-192 png)
icon512=$(hashed "$stage/icon512.png" icon-512 png)
iconmask=$(hashed "$stage/iconmask.png" icon-maskable png)
rm -f "$stage/icon192.png" "$stage/icon512.png" "$stage/iconmask.png"

wasm=$(hashed "$build/game/fizzmarrow.wasm" fizzmarrow wasm)
data=$(hashed "$build/game/fizzmarrow.data" fizzmarrow data)
game=$(hashed "$build/game/fizzmarrow.js" fizzmarrow js)
style=$(hashed "$root/web/page.css" page css)
# The music the page fetches after its first frame (tools/web/page-assets.py): the
# packed folder's path of each track and its served name.
later=""
for f in "$build"/later/*.ogg; do
  [ -e "$f" ] || continue
  name=$(basename "$f" .ogg)
  later="$later${later:+, }\"/assets/sound/$name.ogg\": \"$(hashed "$f" "$name" ogg)\""
done
sed -e "s|@ICON192@|$icon192|; s|@ICON512@|$icon512|; s|@ICONMASK@|$iconmask|" "$root/web/manifest.webmanifest" \
  >"$stage/manifest.tmp"
manifest=$(hashed "$stage/manifest.tmp" manifest webmanifest)
rm -f "$stage/manifest.tmp"
# The page's code learns this version's file names first.
{
  printf 'window.fzPage = {files: {"fizzmarrow.wasm": "%s", "fizzmarrow.data": "%s"}, later: {%s}, worker: "sw.js"};\n' \
    "$wasm" "$data" "$later"
  printf 'window.Module = {locateFile: function (p) { return window.fzPage.files[p] || p; }};\n'
  cat "$root/web/page.js"
} >"$stage/page.tmp"
pagejs=$(hashed "$stage/page.tmp" page js)
rm -f "$stage/page.tmp"
sed -e "s|@MANIFEST@|$manifest|; s|@ICON192@|$icon192|; s|@STYLE@|$style|; s|@PAGE@|$pagejs|; s|@GAME@|$game|" \
  "$root/web/index.html" >"$stage/index.html"
files=$(cd "$stage" && ls | grep -v '^index.html$' | sed 's/.*/"&"/' | paste -sd, -)
version=$(cat "$stage"/* | sha256sum | cut -c1-16)
sed -e "s|@VERSION@|$version|; s|@FILES@|[$files]|" "$root/web/sw.js" >"$stage/sw.js"

for f in "$stage"/*; do
  case "$f" in *.png | *.ogg) continue ;; esac
  gzip -9 -n -k "$f"
  brotli -q 11 -k "$f"
  # A copy that does not shrink is not worth choosing.
  for c in "$f.gz" "$f.br"; do
    [ "$(stat -c %s "$c")" -lt "$(stat -c %s "$f")" ] || rm -f "$c"
  done
done
rm -rf "$dist"
mv "$stage" "$dist"
echo "$dist"
