"""The CB chat: the delay from a key typed on one line to its echo on the other, and
the CPU an idle chat takes. Both callers on raw loopback lines (no telnet in the way
of the timing)."""

import os
import socket
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "calls"))
from board import Board  # noqa: E402

KEYS = int(os.environ.get("KEYS", "1000"))
IDLE_SECONDS = float(os.environ.get("IDLE_SECONDS", "20"))


class Raw:
    def __init__(self, port):
        deadline = time.time() + 60
        while True:
            self.s = socket.create_connection(("127.0.0.1", port), timeout=30)
            self.s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self.seen = b""
            try:
                self.expect(b"First & Last names:", 40)
                return
            except (ConnectionError, TimeoutError):
                self.s.close()
                if time.time() > deadline:
                    raise
                time.sleep(0.5)

    def expect(self, text, seconds=40):
        deadline = time.time() + seconds
        while text not in self.seen:
            if time.time() > deadline:
                raise TimeoutError(text)
            self.s.settimeout(max(0.01, deadline - time.time()))
            chunk = self.s.recv(4096)
            if not chunk:
                raise ConnectionError("closed while waiting for %r" % text)
            self.seen += chunk
        self.seen = self.seen[self.seen.index(text) + len(text):]

    def send(self, b):
        self.s.sendall(b)


def main():
    board = Board(real_time=True)
    with open(os.path.join(board.dir, "HOST.DEF"), "w", newline="\r\n") as f:
        f.write("COM1 = modem 127.0.0.1:%d 2400 raw\n" % board.port)
        f.write("COM2 = modem 127.0.0.1:%d 2400 raw\n" % board.second_port)
    board.start()
    try:
        one = Raw(board.port)
        for answer, prompt in [(b"\r", b"new user?"), (b"Y", b"register now?"), (b"N", b"colour (Y/N)"),
                               (b"N", b"Main menu command"), (b"C", b"Main menu command")]:
            one.send(answer)
            one.expect(prompt)
        two = Raw(board.second_port)
        two.send(b"\r")
        two.expect(b"new user?")
        two.send(b"Y")
        for c in (one, two):
            c.expect(b"Entering CB Chat - enter ? for help")
        # Each line's first key brings the typist's name; the timed keys come after it.
        for a, b in ((one, two), (two, one)):
            a.send(b"x")
            b.expect(b"} x")
        delays = []
        for i in range(KEYS):
            a, b = (one, two) if i % 2 == 0 else (two, one)
            key = bytes([ord("a") + i % 26])
            t0 = time.perf_counter()
            a.send(key)
            b.expect(key, 5)
            delays.append(time.perf_counter() - t0)
            a.expect(key, 5)  # the typist's own echo
        delays.sort()
        print("key on one line to its echo on the other: median %.3f ms, p90 %.3f ms, max %.3f ms over %d keys"
              % (1000 * statistics.median(delays), 1000 * delays[int(len(delays) * 0.9)],
                 1000 * delays[-1], KEYS))
        c0, t0 = board.cpu_seconds(), time.time()
        time.sleep(IDLE_SECONDS)
        used, wall = board.cpu_seconds() - c0, time.time() - t0
        print("idle chat, both callers on: %.3f %% of a core over %.0f s" % (100 * used / wall, wall))
        one.send(b"\x1b")
        one.expect(b"Exiting CB Chat!")
    finally:
        board.stop()
        import shutil
        shutil.rmtree(board.dir, ignore_errors=True)


if __name__ == "__main__":
    main()
