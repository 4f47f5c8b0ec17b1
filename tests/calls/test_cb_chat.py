"""The CB chat over real lines: a caller in the main menu opens the chat line, a second
caller dials the second port, both chat, and the chat ends for both."""

import os
import time
import unittest

import pexpect

from board import Board


def main_menu(board):
    c = board.call()                       # looks around unregistered
    c.expect(r"colour \(Y/N\)")
    c.send("N")
    c.expect("Main menu command")
    return c


def main_menu_with_chat_line_open(board):
    c = main_menu(board)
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


def dial_once(board):
    two = pexpect.spawn("telnet", ["127.0.0.1", str(board.second_port)], timeout=40, encoding="latin-1")
    two.logfile_read = board.calls_log
    return two


# Answering takes the ring itself (2 s) and the answer's two pauses of a second, in
# real time; what comes on top is the board's own delay.
ANSWER_SECONDS = 4.0


class CbChat(unittest.TestCase):
    def test_the_second_line_answers_while_the_first_caller_waits_at_a_prompt(self):
        with Board() as board:
            one = main_menu_with_chat_line_open(board)
            time.sleep(1)                  # the first caller sits at the prompt
            rang = time.time()
            two = dial_once(board)
            two.expect("First & Last names:", timeout=30)
            # The test board runs the ring and the pauses at a twentieth of their
            # length: the call is through within 2 s (a key wait that did not look at
            # the second line answered 20 s late).
            self.assertLess(time.time() - rang, 2)
            one.expect("call coming in")
            one.expect("Please wait a moment while other user logs in")
            self.assertNotIn("couldn't connect", one.before)

    def test_a_second_caller_who_rings_while_the_line_is_armed_is_answered(self):
        # In real time: setting the line up takes long enough to ring meanwhile.
        with Board(real_time=True) as board:
            c = main_menu(board)
            c.send("C")
            rang = time.time()
            # The second line's number works once the board first opens it, a second
            # into setting it up; the caller gets through while the rest goes on.
            deadline = time.time() + 10
            while True:
                two = dial_once(board)
                if two.expect(["Connected to", "Connection refused", pexpect.EOF]) == 0:
                    break
                two.close(force=True)
                self.assertLess(time.time(), deadline, "the second line never took the call")
                time.sleep(0.05)
            two.expect("First & Last names:", timeout=40)
            # Setting the line up takes four pauses of a second; the ring it finds is
            # answered at its next ring at the latest (a ring comes every 6 s).
            self.assertLess(time.time() - rang, 4 + 6 + ANSWER_SECONDS + 2)
            two.send("\r")
            two.expect(r"Are you a new user\?")
            two.send("Y")
            for caller in (c, two):
                caller.expect("Entering CB Chat - enter \\? for help")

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
