#!/usr/bin/env bash
# Plays every level of the table with the autoplay bot, headless, several at once,
# and prints one line a level: won or failed, score and collected counts.
#   tools/levels/curve.sh BUILD_DIR [SEED]
set -euo pipefail
build=${1:-build-release}
seed=${2:-1}
out=$(mktemp -d)
levels=$(python3 -c "import json;print(len(json.load(open('assets/levels.json'))['levels']))")
seq 1 "$levels" | xargs -P "$(nproc)" -I{} sh -c \
  "FIZZMARROW_DATA=$out/data{} $build/game/fizzmarrow --headless --assets $build/assets --level {} --autoplay \
   --seed \$(( $seed * 1000 + {} )) 2>&1 | grep 'ended:' > $out/{}.txt || true"
for n in $(seq 1 "$levels"); do cat "$out/$n.txt"; done
rm -rf "$out"
