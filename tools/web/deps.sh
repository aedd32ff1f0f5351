#!/usr/bin/env bash
# The libraries of the browser build, from Debian's own source packages, built with
# Debian's emscripten into a cache folder outside the checkout:
#   ${FZ_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fizzmarrow-web}/<package>-<version>-<flagshash>
# Each package's folder is its own install prefix, made once and reused by every
# later build and checkout; the hash covers the compiler's version, the flags and the
# recipe below, so a change to any of them builds that package again.
# Prints the prefixes, one a line, on stdout (the build adds them to its search path).
# Nothing is fetched but Debian's sources (apt-get source); emscripten's own
# downloads of libraries are never asked for.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${FZ_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fizzmarrow-web}
jobs=${FZ_WEB_JOBS:-8}
mkdir -p "$cache"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # Debian's acorn, which emcc's optimiser needs
export EM_FROZEN_CACHE=1
CFLAGS_WEB="-O2"
log() { printf '[web-deps] %s\n' "$*" >&2; }

sudo_cmd() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# A deb-src entry beside every deb entry the machine has, same addresses and suites.
ensure_deb_src() {
  if apt-get source --print-uris -qq libogg >/dev/null 2>&1; then return 0; fi
  local out=/etc/apt/sources.list.d/fizzmarrow-deb-src.sources tmp
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    [ "$f" = "$out" ] && continue
    # Stanzas of type deb, rewritten as deb-src; everything else as it is.
    python3 - "$f" >>"$tmp" <<'PY'
import re, sys
for stanza in re.split(r"\n\s*\n", open(sys.argv[1]).read()):
    m = re.search(r"^Types:(.*)$", stanza, re.M)
    if not m or "deb" not in m.group(1).split() or re.search(r"^Enabled:\s*no", stanza, re.M | re.I):
        continue
    print(re.sub(r"^Types:.*$", "Types: deb-src", stanza, flags=re.M).strip() + "\n")
PY
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >/tmp/fizzmarrow-deb-src.list || true
    if [ -s /tmp/fizzmarrow-deb-src.list ]; then
      sudo_cmd cp /tmp/fizzmarrow-deb-src.list /etc/apt/sources.list.d/fizzmarrow-deb-src.list
    fi
  fi
  if [ -s "$tmp" ]; then sudo_cmd cp "$tmp" "$out"; sudo_cmd chmod 644 "$out"; fi
  rm -f "$tmp"
  log "added deb-src entries; updating the package lists"
  local i
  for i in 1 2 3 4 5 6; do
    sudo_cmd apt-get update -qq >/dev/null 2>&1 && return 0
    sleep 10  # another apt may hold the lock
  done
  sudo_cmd apt-get update -qq >/dev/null
}

src_version() { apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/{print $2; exit}'; }

# fetch SOURCE -> the unpacked source folder under $cache/src
fetch_source() {
  local pkg=$1 ver dir
  ver=$(src_version "$pkg")
  [ -n "$ver" ] || { log "no source package $pkg"; exit 1; }
  dir="$cache/src/$pkg-$ver"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir"; mkdir -p "$dir"
    log "apt-get source $pkg=$ver"
    (cd "$dir" && apt-get source -qq --download-only "$pkg=$ver" >/dev/null 2>&1 &&
      dpkg-source -x --no-check ./*.dsc tree >/dev/null 2>&1)
    touch "$dir/.unpacked"
  fi
  echo "$dir/tree"
}

emcc_version() { emcc --version 2>/dev/null | head -1; }

# build PKG RECIPE-FUNCTION: runs the recipe once into the package's prefix.
PREFIXES=()
build() {
  local pkg=$1 recipe=$2 ver hash prefix srcdir t0
  ver=$(src_version "$pkg")
  hash=$( { emcc_version; echo "$CFLAGS_WEB"; declare -f "$recipe"; printf '%s\n' "${PREFIXES[@]}"; } |
    sha256sum | cut -c1-12)
  prefix="$cache/$pkg-$ver-$hash"
  if [ ! -f "$prefix/.done" ]; then
    t0=$(date +%s)
    srcdir=$(fetch_source "$pkg")
    rm -rf "$prefix" "$cache/work/$pkg"
    mkdir -p "$cache/work"
    cp -a "$srcdir" "$cache/work/$pkg"
    log "building $pkg $ver"
    local rc=0
    set +e
    (set -e; cd "$cache/work/$pkg"; "$recipe" "$prefix") >"$cache/work/$pkg.log" 2>&1
    rc=$?
    set -e
    if [ "$rc" -ne 0 ]; then
      log "building $pkg failed; its log: $cache/work/$pkg.log"
      tail -20 "$cache/work/$pkg.log" >&2
      exit 1
    fi
    touch "$prefix/.done"
    rm -rf "$cache/work/$pkg"
    log "built $pkg in $(( $(date +%s) - t0 )) s"
  fi
  PREFIXES+=("$prefix")
}

include_flags() { local p; for p in "${PREFIXES[@]}"; do printf -- '-I%s/include ' "$p"; done; }
search_path() { local IFS=';'; echo "${PREFIXES[*]}"; }
pc_path() { local p out=""; for p in "${PREFIXES[@]}"; do out+="$p/lib/pkgconfig:"; done; echo "${out%:}"; }

cmake_lib() {  # prefix [cmake options...]
  local prefix=$1; shift
  emcmake cmake -S . -B _build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="$CFLAGS_WEB" -DBUILD_SHARED_LIBS=OFF -DCMAKE_PREFIX_PATH="$(search_path)" \
    -DCMAKE_FIND_ROOT_PATH="$(search_path)" "$@"
  cmake --build _build -j "$jobs"
  cmake --install _build
}

recipe_sdl2() { cmake_lib "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF; }
recipe_ogg() {
  # Its size checks read a native binary's text, which WebAssembly output does not
  # hold; the sizes are WebAssembly's own.
  local sizes=(INT16_SIZE=2 UINT16_SIZE=2 U_INT16_SIZE=2 INT32_SIZE=4 UINT32_SIZE=4 U_INT32_SIZE=4 INT64_SIZE=8
               SHORT_SIZE=2 INT_SIZE=4 LONG_SIZE=4 LONG_LONG_SIZE=8) args=() s
  for s in "${sizes[@]}"; do args+=("-D${s}" "-DHAVE_${s%%=*}=TRUE"); done
  cmake_lib "$1" -DINSTALL_DOCS=OFF "${args[@]}"
}
recipe_vorbis() { cmake_lib "$1"; }
recipe_freetype() {
  cmake_lib "$1" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
}
recipe_sdl2_image() {
  cmake_lib "$1" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SAMPLES=OFF
}
recipe_sdl2_ttf() {
  cmake_lib "$1" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
}
recipe_sdl2_mixer() {
  cmake_lib "$1" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF -DCMAKE_C_FLAGS="$CFLAGS_WEB $(include_flags)"
}
recipe_sqlite() {
  # The amalgamation is made by the source tree's own native tools, then compiled alone.
  ./configure --disable-tcl >/dev/null
  make sqlite3.c sqlite3.h
  # One connection a page, and no shared memory for the write-ahead log's index. No
  # fsync: the files live in the page's memory, and what makes them last is the copy
  # into IndexedDB after each commit (platform/store/DurableFolder.h).
  emcc $CFLAGS_WEB -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_LOCKING_MODE=1 -DSQLITE_NO_SYNC -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c sqlite3.c -o sqlite3.o
  mkdir -p "$1/lib" "$1/include"
  emar rcs "$1/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$1/include/" 2>/dev/null || cp sqlite3.h "$1/include/"
}
recipe_openssl() {
  # libcrypto alone, no assembler, no threads, no sockets: the cipher and digests only.
  CC=emcc AR=emar RANLIB=emranlib ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine \
    no-tests no-sock no-afalgeng no-ui-console no-stdio no-async no-secure-memory --prefix="$1" --libdir=lib \
    -DOPENSSL_NO_SECURE_MEMORY $CFLAGS_WEB
  make -j "$jobs" build_generated
  make -j "$jobs" libcrypto.a
  mkdir -p "$1/lib" "$1/include"
  cp libcrypto.a "$1/lib/"
  cp -r include/openssl "$1/include/"
}

command -v emcc >/dev/null || { log "emcc is missing (Debian's emscripten package)"; exit 1; }
ensure_deb_src
build libsdl2 recipe_sdl2
build libogg recipe_ogg
build libvorbis recipe_vorbis
build freetype recipe_freetype
build libsdl2-image recipe_sdl2_image
build libsdl2-ttf recipe_sdl2_ttf
build libsdl2-mixer recipe_sdl2_mixer
build sqlite3 recipe_sqlite
build openssl recipe_openssl
printf '%s\n' "${PREFIXES[@]}"
