#!/usr/bin/env bash
# The hand-over bench on two builds of the board in one run, turn about, so that
# both figures come from the same machine at the same time:
#   bench/compare_handover.sh BEFORE-BUILD AFTER-BUILD [ROUNDS]
# (each a Release build with BOARD_BENCH=ON). With one build it has nothing to
# compare and says so.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "compare_handover.sh: give two builds to compare; skipped"
  exit 0
fi
here=$(dirname "$0")
rounds=${3:-3}
for ((i = 1; i <= rounds; i++)); do
  for build in "$1" "$2"; do
    echo "round $i, $build: $(bash "$here/handover_bench.sh" "$build" | head -1)"
  done
done
