"""WICK from its start to the waiting screen's "Open & Ready", and the CPU its waiting
loop takes over a minute with nobody calling (with the sysop's terminal attached, as
`make run` leaves it)."""

import os
import statistics
import sys
import time

import pexpect

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "calls"))
from board import Board  # noqa: E402

RUNS = int(os.environ.get("RUNS", "20"))
IDLE_SECONDS = float(os.environ.get("IDLE_SECONDS", "60"))


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    board = Board(real_time=True)
    try:
        times = []
        for _ in range(RUNS):
            t0 = time.perf_counter()
            w = pexpect.spawn(os.path.join(board.dir, "WICK"), cwd=board.dir, timeout=20, dimensions=(25, 80))
            w.expect("Open & Ready")
            times.append(time.perf_counter() - t0)
            w.send("X")
            w.expect(pexpect.EOF)
            w.close()
        print("start-up to Open & Ready: median %.1f ms, max %.1f ms over %d starts"
              % (1000 * statistics.median(times), 1000 * max(times), RUNS))

        w = pexpect.spawn(os.path.join(board.dir, "WICK"), cwd=board.dir, timeout=20, dimensions=(25, 80))
        w.expect("Open & Ready")
        c0, t0 = cpu_seconds(w.pid), time.time()
        time.sleep(IDLE_SECONDS)
        used, wall = cpu_seconds(w.pid) - c0, time.time() - t0
        print("waiting loop, nobody calling: %.3f %% of a core over %.0f s" % (100 * used / wall, wall))
        w.send("X")
        w.expect(pexpect.EOF)
    finally:
        board.stop()
        import shutil
        shutil.rmtree(board.dir, ignore_errors=True)


if __name__ == "__main__":
    main()
