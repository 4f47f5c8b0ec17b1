"""Whole calls with the real programs: WICK answering on the emulated modem, callers on
Debian's telnet client, the main menu, the goodbye module, the board waiting again."""

import unittest

import pexpect

from board import Board
from callers import say_goodbye


class WholeCalls(unittest.TestCase):
    def test_calls_in_a_row_each_answered_and_hung_up(self):
        with Board() as board:
            for n in range(2):
                say_goodbye(board.call())
            self.assertFalse(board.has("-ERRORS-.ERR"))

    def test_a_caller_who_drops_the_line_frees_it_for_the_next(self):
        with Board() as board:
            c = board.call()
            c.expect(r"colour \(Y/N\)")
            c.close(force=True)
            say_goodbye(board.call())

    def test_a_second_caller_during_a_call_is_told_the_board_is_busy(self):
        with Board() as board:
            c = board.call()
            c.expect(r"colour \(Y/N\)")
            busy = board.dial()
            busy.expect("busy")
            busy.expect(pexpect.EOF)
            c.send("N")
            c.expect("Main menu command")
            c.send("G")
            c.expect(pexpect.EOF)


class FrontEnd(unittest.TestCase):
    """A front end (socat here) answers the call and starts WICK with the caller on
    standard input and output; once that caller is gone, WICK ends."""

    def test_socat_front_end_serves_one_caller_per_start(self):
        import os
        import subprocess
        import time
        with Board().tidy() as board:
            board.write_host_def("COM1 = stdio telnet")
            front = subprocess.Popen(
                ["socat", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr,fork" % board.port,
                 "EXEC:./WICK --headless 1 2400 1380 JOHN DOE"],
                cwd=board.dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, start_new_session=True)
            try:
                deadline = time.time() + 20
                while not board._listening() and time.time() < deadline:
                    time.sleep(0.1)
                for n in range(2):
                    c = board.dial()
                    c.expect(r"\[ THE LAMPLIT BULLETIN BOARD \]")
                    say_goodbye(c)
                deadline = time.time() + 20
                while time.time() < deadline:
                    out = subprocess.run(["pgrep", "-P", str(front.pid)], capture_output=True)
                    if out.returncode != 0:
                        break
                    time.sleep(0.2)
                self.assertNotEqual(out.returncode, 0, "WICK went on after its caller")
            finally:
                os.killpg(front.pid, 15)
                front.wait(10)


if __name__ == "__main__":
    unittest.main()
