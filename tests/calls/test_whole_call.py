"""Whole calls with the real programs: WICK answering on the emulated modem, callers on
Debian's telnet client, the main menu, the goodbye module, the board waiting again."""

import unittest

import pexpect

from board import Board


def say_goodbye(c):
    c.expect(r"colour \(Y/N\)")
    c.send("N")
    c.expect("Main menu command")
    c.send("G")
    c.expect("Please call again|God Bless")
    c.expect(pexpect.EOF)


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


if __name__ == "__main__":
    unittest.main()
