#!/usr/bin/env bash
# The service's tests once more, built with ThreadSanitizer: the HTTP front's threads,
# the group commit and the stores' connection pools share state that AddressSanitizer
# does not judge. Only the service's test program and the service itself are built
# (beside the main test build, in its tsan/ folder), and the tests run split across the
# machine's cores as ctest would run them, one process per share.
set -euo pipefail
cd "$(dirname "$0")/../.."
out="${BUILD_DIR:-build-test}/tsan"
jobs=$(nproc 2>/dev/null || echo 2)
# -O1 and line tables only: the reports keep their lines, and the build takes half the
# time it takes at -O2 with full debug information, for the same run time.
if [ ! -f "$out/CMakeCache.txt" ]; then
  cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=None "-DCMAKE_CXX_FLAGS=-O1 -g1" "-DCMAKE_C_FLAGS=-O1 -g1" -DFZ_TSAN=ON \
    -DFZ_SANITIZE=OFF -DFZ_TESTS=ON -DFZ_BENCH=OFF >/dev/null
fi
cmake --build "$out" -j "$jobs" --target test_server fizzmarrow-server >"$out/build.log" 2>&1 ||
  { grep -E 'error|Error' "$out/build.log" | head -40; exit 1; }

# The reports go to files, one per process, so that those of the service processes the
# tests start (whose output the tests keep in folders they remove) are seen too.
rm -f "$out"/race.*
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 log_path=$(pwd)/$out/race ${TSAN_OPTIONS:-}"
shares=$(( jobs < 8 ? jobs : 8 ))
pids=()
for ((i = 0; i < shares; i++)); do
  (cd tests/server && GTEST_TOTAL_SHARDS=$shares GTEST_SHARD_INDEX=$i "../../$out/tests/test_server" \
    >"../../$out/share-$i.log" 2>&1) &
  pids+=($!)
done
failed=0
for ((i = 0; i < shares; i++)); do
  if ! wait "${pids[$i]}"; then
    failed=1
    echo "share $i of the service's tests under ThreadSanitizer failed:" >&2
    grep -E -A40 'WARNING: ThreadSanitizer|FAILED|Failure' "$out/share-$i.log" | head -120 >&2
  fi
done
for report in "$out"/race.*; do
  [ -e "$report" ] || continue
  failed=1
  echo "ThreadSanitizer's report $report:" >&2
  head -80 "$report" >&2
done
exit $failed
