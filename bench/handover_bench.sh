#!/usr/bin/env bash
# Figures of the hand-over and of a module program at rest:
#   - hand-over latency: exec of the next module program to its first line out,
#     median (and 90th percentile) of 1000 hand-overs in a row;
#   - resident memory of a module program (the probe at its first line out, and
#     WMENU.OVL waiting at its menu);
#   - CPU used by a module program whose caller sits idle at a prompt for 10 s.
# Usage: bench/handover_bench.sh BUILD-DIR (a Release build with BOARD_BENCH=ON).
set -euo pipefail
build=$(realpath "${1:-build-bench}")
probe="$build/tests/handover_probe"
[ -x "$probe" ] || { echo "no $probe: build with -DBOARD_BENCH=ON first"; exit 1; }
board=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$board"
}
trap cleanup EXIT
ln -s "$probe" "$board/PROBE.OVL"

(cd "$board" && "$probe" --line-fd=own --headless --hops=1000)
sort -n -k1,1 "$board/HOPS.TXT" | awk '
  { ns[NR] = $1; if ($2 > rss) rss = $2 }
  END {
    printf "hand-over latency, exec to first output: median %.3f ms, p90 %.3f ms (%d hand-overs)\n",
           ns[int((NR + 1) / 2)] / 1e6, ns[int(NR * 0.9)] / 1e6, NR
    printf "resident memory of the module program at its first output: %d kB max\n", rss
  }'

# A caller idle at a prompt: the program after the hand-over waits in GetKey.
(cd "$board" && exec "$probe" --line-fd=own --headless --idle) &
pid=$!
pids+=("$pid")
sleep 1
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks "$pid")
sleep 10
t1=$(ticks "$pid")
awk -v d=$((t1 - t0)) -v hz="$hz" \
  'BEGIN { printf "CPU of a caller idle at a prompt for 10 s: %.2f%% of a core (%d ticks)\n", d / hz / 10 * 100, d }'
kill "$pid" 2>/dev/null || true

# The main menu program at rest, as the sysop would start it locally.
if [ -x "$build/bin/WMENU.OVL" ]; then
  (cd "$board" && exec "$build/bin/WMENU.OVL" --headless) &
  pid=$!
  pids+=("$pid")
  sleep 1
  echo "resident memory of WMENU.OVL waiting at its menu: $(awk '/VmRSS/ { print $2 }' "/proc/$pid/status") kB"
  kill "$pid" 2>/dev/null || true
fi
