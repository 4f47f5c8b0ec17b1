#!/usr/bin/env bash
# Runs every benchmark program and bench script against the build in $1.
set -euo pipefail
build=${1:-build-bench}
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
for s in bench/*.sh; do
  [ -f "$s" ] || continue
  echo "== $(basename "$s")"
  bash "$s" "$build"
done
for p in bench/*.py; do
  [ -f "$p" ] || continue
  echo "== $(basename "$p")"
  BOARD_BIN_DIR="$build/bin" /usr/bin/python3 "$p"
done
