#!/usr/bin/env bash
# Every C++ file in the repository is in the house format (.clang-format). Fix a failure
# with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/../.."
if ! command -v clang-format >/dev/null; then
    echo "10-format: clang-format is missing (tools/packages/test.list)" >&2
    exit 1
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 20 clang-format --dry-run -Werror
