#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz/records with clang (libFuzzer, AddressSanitizer,
# UBSan) in a build of their own and runs each for a while. Any crash or sanitizer
# report fails the test run. FUZZ_SECONDS sets the time per target.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${FUZZ_SECONDS:-20}
dir="${BUILD_DIR:-build-test}/fuzz-records"
if ! command -v clang++ >/dev/null; then
    echo "50-fuzz-records: clang++ is missing (tools/packages/fuzz.list)" >&2
    exit 1
fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S tests/fuzz/records -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$dir" -j "${FUZZ_JOBS:-4}" >/dev/null
for target in "$dir"/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    seeds="tests/fuzz/records/seeds/${name#fuzz_}"
    seeds=${seeds%Fuzz}
    seeds=$(echo "$seeds" | tr '[:upper:]' '[:lower:]')
    corpus="$dir/corpus/$name"
    mkdir -p "$corpus"
    echo "50-fuzz-records: $name for ${seconds}s" >&2
    # Findings go to the build folder, never into the source tree.
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        -artifact_prefix="$dir/" "$corpus" "$seeds" >"$dir/$name.log" 2>&1 || {
        tail -n 60 "$dir/$name.log" >&2
        echo "50-fuzz-records: $name found a fault (log $dir/$name.log)" >&2
        exit 1
    }
done
