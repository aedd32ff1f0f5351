#!/usr/bin/env bash
# Builds the network layer's libFuzzer targets (and the service's HTTP front's) with clang
# and runs each for a while.
# FUZZ_SECONDS sets how long (15 by default); FUZZ_SECONDS=0 only builds them.
set -euo pipefail
cd "$(dirname "$0")/../.."
out="${BUILD_DIR:-build-test}/fuzz-net"
seconds="${FUZZ_SECONDS:-15}"
mkdir -p "$out"
if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: install the test packages (./run test does)" >&2
  exit 1
fi
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I.)

build() {  # build NAME SOURCES...
  local name=$1; shift
  clang++ "${flags[@]}" "$@" -o "$out/$name"
}

build fuzz_json_record tests/fuzz/net/JsonRecordFuzz.cpp platform/base/JsonValue.cpp platform/net/JsonRecord.cpp platform/text/Decimal.cpp platform/text/ScientificNumber.cpp
targets=(fuzz_json_record)
if [ -f tests/fuzz/net/I18nFuzz.cpp ]; then
  build fuzz_i18n tests/fuzz/net/I18nFuzz.cpp game/ui/I18nParser.cpp
  targets+=(fuzz_i18n)
fi

# The HTTP front, driven over loopback. clang 14 cannot emit its coroutines under
# -fsanitize=function ("a difference across sections"); every other check stays on.
front=(-std=c++20 -g -O1 -fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined -I.)
if [ ! -f "$out/HttpServer.o" ] || [ server/HttpServer.cpp -nt "$out/HttpServer.o" ] || [ server/HttpServer.h -nt "$out/HttpServer.o" ]; then
  clang++ "${front[@]}" -fsanitize=fuzzer-no-link -c server/HttpServer.cpp -o "$out/HttpServer.o"
fi
clang++ "${front[@]}" -fsanitize=fuzzer tests/fuzz/net/HttpFrontFuzz.cpp "$out/HttpServer.o" server/ErrorLog.cpp platform/base/JsonValue.cpp -lssl -lcrypto -lpthread \
  -o "$out/fuzz_http_front"
targets+=(fuzz_http_front)

[ "$seconds" -gt 0 ] || exit 0
for t in "${targets[@]}"; do
  corpus="$out/corpus-$t"
  mkdir -p "$corpus"
  seeds="tests/fuzz/net/seeds-${t#fuzz_}"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  echo "fuzzing $t for ${seconds}s"
  "$out/$t" -max_total_time="$seconds" -max_len=4096 -print_final_stats=0 "$corpus" \
    >"$out/$t.log" 2>&1 || { tail -40 "$out/$t.log"; exit 1; }
done
