#!/usr/bin/env bash
# Wall time of the board set-up's KJV build (bible -f and scripture_build), best of 5.
#   bench/kjv_build.sh BUILDDIR
set -euo pipefail
build=${1:-build-bench}
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
best=""
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  "$here/scripts/build-kjv.sh" "$out" "$build/bin" >/dev/null
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
echo "build-kjv.sh: best of 5: ${best} ms"
