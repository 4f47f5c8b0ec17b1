"""Telnet callers of today and of the PC: a terminal that shows UTF-8 gets the board's
box lines as box characters, a terminal of the PC's kind gets the bytes unchanged."""

import os
import time
import unittest

import pexpect

import gateway_board  # noqa: F401  (the board's test folder on the path)
from board import Board
from callers import say_goodbye

TOP_LEFT_CP437 = "\xc9\xcd\xcd\xcd"        # as the welcome screen holds it
TOP_LEFT_UTF8 = "\u2554\u2550\u2550\u2550"  # the same corner and rules in Unicode


class Terminals(unittest.TestCase):
    def dial(self, board, term, encoding):
        c = pexpect.spawn("telnet", ["127.0.0.1", str(board.port)], timeout=40, encoding=encoding,
                          env=dict(os.environ, TERM=term))
        c.logfile_read = open(os.path.join(board.dir, "calls-%s.log" % term), "w", encoding=encoding)
        return c

    def test_the_welcome_box_for_each_kind_of_terminal(self):
        with Board() as board:
            for term, encoding, corner, other in [("xterm-256color", "utf-8", TOP_LEFT_UTF8, TOP_LEFT_CP437),
                                                  ("ansi", "latin-1", TOP_LEFT_CP437, TOP_LEFT_UTF8)]:
                with self.subTest(term=term):
                    # The board is busy for a moment while it says goodbye to the last caller.
                    for _ in range(60):
                        c = self.dial(board, term, encoding)
                        if c.expect_exact([corner, "busy", pexpect.EOF]) == 0:
                            break
                        c.close(force=True)
                        time.sleep(0.5)
                    c.expect("Welcome to THE LAMPLIT DEMO BOARD")
                    self.assertNotIn(other, c.before)
                    say_goodbye(c)
                    c.logfile_read.close()
            self.assertFalse(board.has("-ERRORS-.ERR"))


if __name__ == "__main__":
    unittest.main()
