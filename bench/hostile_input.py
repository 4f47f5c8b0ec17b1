"""The CPU the board spends on what a hostile caller floods it with: a line of a
megabyte without a line end, and a subnegotiation of a megabyte that does not end
until its last bytes, each over loopback telnet to a real WICK. Reported per run
with the median; the board's process is measured from /proc (user + system)."""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "calls"))
from board import Board  # noqa: E402
from raw_caller import IAC, SB, SE, RawCaller  # noqa: E402

RUNS = int(os.environ.get("RUNS", "5"))
MEGABYTE = 1 << 20


def at_name_prompt(board):
    c = RawCaller(board.port, timeout=60)
    c.expect("First & Last names:")
    return c


def main():
    line_cpu, sub_cpu = [], []
    with Board(real_time=True) as board:
        for _ in range(RUNS):
            c = at_name_prompt(board)
            before = board.cpu_seconds()
            c.send("A" * MEGABYTE + "\r")
            c.expect(r"\rPassword ")
            line_cpu.append(board.cpu_seconds() - before)

            c.send("\r")
            c.expect(r"Are you a new user\?")
            c.send("N")
            c.expect("First & Last names:")
            before = board.cpu_seconds()
            c.send_bytes(bytes([IAC, SB, 24, 0]) + b"JOHN DOE\r" * (MEGABYTE // 9) + bytes([IAC, SE]) + b"\r")
            c.expect(r"Are you a new user\?")
            sub_cpu.append(board.cpu_seconds() - before)
            c.close()
            board.wait_listening()
    print("1 MB line without a line end: CPU median %.3f s, max %.3f s over %d runs"
          % (statistics.median(line_cpu), max(line_cpu), RUNS))
    print("1 MB endless subnegotiation:  CPU median %.3f s, max %.3f s over %d runs"
          % (statistics.median(sub_cpu), max(sub_cpu), RUNS))


if __name__ == "__main__":
    main()
