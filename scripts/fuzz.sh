#!/usr/bin/env bash
# Builds every fuzz target with clang's libFuzzer (address and undefined-behaviour
# sanitizers) and runs each for a bounded time over its corpus:
#   scripts/fuzz.sh [TARGET...]         (all targets when none is named)
# FUZZ_SECONDS   seconds per target (default 60)
# FUZZ_PARALLEL  targets run at once (default: half the cores)
# FUZZ_MERGE=1   afterwards, fold the new inputs that add coverage into fuzz/corpus/
# New inputs go to build-fuzz/corpus/TARGET; a crash, hang or leak to
# build-fuzz/findings/TARGET/ (then the exit status is 1). Every file in
# fuzz/corpus/TARGET is replayed by the test suite, so a mended finding copied there
# stays mended.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/deps.sh" fuzz
cxx=$(command -v clang++-16 || command -v clang++)
build=$top/build-fuzz
CXX=$cxx cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBOARD_FUZZ=ON \
  -DBOARD_TESTS=OFF -DBOARD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
seconds=${FUZZ_SECONDS:-60}
parallel=${FUZZ_PARALLEL:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}
if [ $# -gt 0 ]; then targets=("$@"); else
  mapfile -t targets < <(ls fuzz/corpus)
fi

run_one() {
  local t=$1 dict=()
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  # libFuzzer writes what it finds to the first folder and reads the others.
  "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/findings/$t/" -print_final_stats=1 "${dict[@]}" \
    "$build/corpus/$t" "fuzz/corpus/$t" >"$build/findings/$t.log" 2>&1 || true
  local runs
  runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/findings/$t.log" | grep -o '[0-9]*$' || echo 0)
  echo "$t: ${runs:-0} executions in ${seconds}s, $(ls "$build/findings/$t" | wc -l) finding(s)"
}

export -f run_one
export build seconds
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}'

if [ "${FUZZ_MERGE:-0}" = 1 ]; then
  for t in "${targets[@]}"; do
    "$build/fuzz/${t}_fuzz" -merge=1 "fuzz/corpus/$t" "$build/corpus/$t" >/dev/null 2>&1 || true
  done
fi
found=$(find "$build/findings" -mindepth 2 -type f | wc -l)
if [ "$found" -gt 0 ]; then
  echo "findings:"; find "$build/findings" -mindepth 2 -type f
  exit 1
fi
echo "no findings"
