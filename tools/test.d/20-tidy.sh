#!/usr/bin/env bash
# clang-tidy (the checks of .clang-tidy) on every C++ source changed since the base
# recorded in tools/tidy-base, with the build's compile_commands.json. The base is a
# commit of main, so "changed" means the same on a clean clone as in a worktree: the
# files that differ from it now, committed or not. A header counts through the sources
# of its folder. Without the base in the history (a shallow clone) every source is
# checked. TIDY_ALL=1 checks every source.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build-test}
# 16 is the first that parses all of our C++20 (lambdas that capture structured bindings).
tidy=clang-tidy-16
if ! command -v "$tidy" >/dev/null; then
    echo "20-tidy: $tidy is missing (tools/packages/test.list)" >&2
    exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
    echo "20-tidy: $build/compile_commands.json is missing (configure with CMAKE_EXPORT_COMPILE_COMMANDS)" >&2
    exit 1
fi
base=$(sed -n 's/^\([0-9a-f]\{40\}\).*/\1/p' tools/tidy-base 2>/dev/null | head -n 1 || true)
# The sources the build compiles, relative to the checkout.
mapfile -t compiled < <(python3 - "$build/compile_commands.json" "$(pwd)" <<'PY'
import json, os, sys
root = sys.argv[2]
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root + os.sep):
        print(os.path.relpath(path, root))
PY
)
if [ "${TIDY_ALL:-0}" = 1 ] || ! git cat-file -e "${base:-none}^{commit}" 2>/dev/null; then
    files=("${compiled[@]}")
else
    mapfile -t changed < <( (git diff --name-only "$base" -- '*.cpp' '*.h'; git ls-files --others --exclude-standard -- '*.cpp' '*.h') | sort -u)
    declare -A wanted=()
    for f in "${changed[@]}"; do
        [ -f "$f" ] || continue
        case "$f" in
            *.h) wanted["$(dirname "$f")/"]=1 ;;
            *) wanted["$f"]=1 ;;
        esac
    done
    files=()
    for f in "${compiled[@]}"; do
        if [ -n "${wanted[$f]:-}" ] || [ -n "${wanted[$(dirname "$f")/]:-}" ]; then files+=("$f"); fi
    done
fi
[ ${#files[@]} -gt 0 ] || { echo "20-tidy: no changed sources" >&2; exit 0; }
echo "20-tidy: ${#files[@]} sources" >&2
# The build's warnings are GCC's (the build fails on them); clang's differ, so they are
# neither errors nor findings here. Parse errors still are.
printf '%s\0' "${files[@]}" |
    xargs -0 -P "${TIDY_JOBS:-6}" -n 4 "$tidy" -p "$build" --quiet --extra-arg=-w \
        2> >(grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing' >&2)
