"""100 calls in a row against one board: each connects, logs on and says goodbye.
Reports the wall time per call (most of it the pauses the board prescribes: the ring,
the answer, mailer detection, the hang-up) and the CPU time the board's process used
per call, which is the board's own work."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "calls"))
from board import Board  # noqa: E402
from callers import register, log_on, say_goodbye  # noqa: E402

CALLS = int(os.environ.get("CALLS", "100"))


def main():
    with Board(real_time=True) as board:
        first = board.call(guest=False)
        register(first, "BENCH", "CALLER", "SECRET")
        say_goodbye(first)
        cpu0 = board.cpu_seconds()
        t0 = time.time()
        failures = 0
        for n in range(CALLS):
            try:
                c = board.call(guest=False)
                log_on(c, "BENCH", "CALLER", "SECRET")
                say_goodbye(c)
            except Exception as e:  # a failed call is counted, the run goes on
                failures += 1
                print("call %d failed: %s" % (n + 1, e))
        wall = time.time() - t0
        cpu = board.cpu_seconds() - cpu0
    print("calls: %d, failed: %d" % (CALLS, failures))
    print("wall time per call: %.2f s" % (wall / CALLS))
    print("board CPU per call: %.1f ms" % (1000 * cpu / CALLS))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
