#!/usr/bin/env bash
# Lays the demo board out in ./run-board with every program, then starts the entry program.
set -euo pipefail
build=${1:-build}
if [ ! -x "$build/bin/WICK" ]; then
  echo "The board is not ready yet: the entry program WICK has not been built."
  exit 0
fi
