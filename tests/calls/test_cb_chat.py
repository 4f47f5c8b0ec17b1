"""The CB chat over real lines: a caller in the main menu opens the chat line, a second
caller dials the second port, both chat, and the chat ends for both."""

import os
import time
import unittest

import pexpect

from board import Board


def main_menu_with_chat_line_open(board):
    c = board.call()                       # looks around unregistered
    c.expect(r"colour \(Y/N\)")
    c.send("N")
    c.expect("Main menu command")
    c.send("C")
    c.expect("The CB chat line is open")
    c.expect("Main menu command")
    return c


def second_caller(board):
    """Dials the second line until its modem answers, and is at the chat's logon."""
    deadline = time.time() + 60
    while True:
        two = pexpect.spawn("telnet", ["127.0.0.1", str(board.second_port)], timeout=40,
                            encoding="latin-1")
        two.logfile_read = board.calls_log
        if two.expect(["First & Last names:", pexpect.EOF]) == 0:
            return two
        two.close(force=True)
        if time.time() > deadline:
            raise RuntimeError("the second line never answered")
        time.sleep(0.5)


def into_chat(board):
    one = main_menu_with_chat_line_open(board)
    two = second_caller(board)
    one.expect("Please wait a moment while other user logs in")
    two.send("\r")
    two.expect(r"Are you a new user\?")
    two.send("Y")
    for c in (one, two):
        c.expect("Entering CB Chat - enter \\? for help")
    return one, two


class CbChat(unittest.TestCase):
    def test_two_callers_chat_and_escape_ends_it_for_both(self):
        with Board() as board:
            one, two = into_chat(board)
            one.send("h")
            two.expect(r"\{GUEST\} h|\{[A-Z]*\} h")
            one.send("ello\r")
            two.expect("ello")
            two.send("hi\r")
            one.expect(r"\{J\. Doe\} hi")
            one.send("\x1b")
            for c in (one, two):
                c.expect("Exiting CB Chat!")
            two.expect(pexpect.EOF, timeout=20)
            one.expect("Main menu command", timeout=20)
            transcript = board.file("WORK/-WCB.DAT").decode("latin-1").split("\r\n")
            self.assertTrue(transcript[0].startswith("WCB "))
            self.assertTrue(transcript[1].endswith("} hello"), transcript)
            self.assertEqual(transcript[2], "{J. Doe} hi")
            one.send("G")
            one.expect(pexpect.EOF)
            self.assertFalse(board.has("-ERRORS-.ERR"))

    def test_a_second_caller_who_drops_leaves_the_first_in_the_main_menu(self):
        with Board() as board:
            one, two = into_chat(board)
            two.send("bye")
            one.expect("bye")
            two.close(force=True)
            one.expect("Main menu command", timeout=20)
            one.send("G")
            one.expect(pexpect.EOF)


if __name__ == "__main__":
    unittest.main()
