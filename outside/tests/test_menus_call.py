"""A whole call through the menus: the colour question, the coloured main menu, the
games menu and back, a module that is not installed, and goodbye."""

import os
import sys
import unittest

import pexpect

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "calls"))

from board import Board  # noqa: E402


class MenusCall(unittest.TestCase):
    def test_menus_hand_the_call_on_and_report_a_missing_module(self):
        board = Board()
        search = os.path.join(board.dir, "WSEARCH.OVL")
        if os.path.exists(search):
            os.remove(search)
        with board:
            c = board.call()
            c.expect(r"Would you like ANSI colour \(Y/N\)\?")
            c.send("y")
            c.expect("Yes")
            c.expect("\x1b\\[1;33mM\x1b\\[0m  Message bases")  # the colours are on
            c.expect("Main menu command")
            c.send("e")
            c.expect("GAMES AND PROGRAMS")
            c.expect("Games menu command")
            c.send("\r")
            c.expect("MAIN MENU")
            c.expect("Main menu command")
            c.send("t")
            c.expect("Sorry, WSEARCH.OVL is not installed on this board.")
            c.expect("Main menu command")
            c.send("g")
            c.expect("Please call again")
            c.expect(pexpect.EOF)
            self.assertIn(b"Main Menu Error 53  in line", board.file("-ERRORS-.ERR"))


if __name__ == "__main__":
    unittest.main()
