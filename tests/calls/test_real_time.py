"""Calls at the board's own pace: no pause here is scaled down, so what the other
whole calls sit out at a twentieth is seen to last as long as a caller waits for it --
the answer's window for mail programs, the time a caller who never logs on may hold
the line, and the usage text of a bad command line."""

import os
import re
import shutil
import subprocess
import time
import unittest

import pexpect

from board import Board
from callers import say_goodbye
from raw_caller import raw_call

BANNER = r"\[ Version 7\.0   Jan\. 30, 1991 \]"


class MailerWindow(unittest.TestCase):
    def test_the_answer_listens_three_seconds_for_a_mail_program_before_the_welcome(self):
        with Board(real_time=True) as board:
            c = board.dial()
            c.expect(BANNER)
            start = time.time()
            c.expect("First & Last names:")
            self.assertGreaterEqual(time.time() - start, 2.9)
            c.close(force=True)

    def test_a_mail_program_that_announces_itself_late_in_the_window_is_known(self):
        with Board(real_time=True) as board:
            c = board.dial()
            c.expect(BANNER)
            time.sleep(1.5)
            c.send("Wmail")
            c.expect("WICK Off-line Mailer detected!")
            c.expect("First & Last names:")
            c.close(force=True)


class PreLogonBound(unittest.TestCase):
    def test_a_caller_who_never_logs_on_is_hung_up_after_the_new_users_minutes(self):
        board = Board(real_time=True)
        # One minute per call for a new user.
        path = os.path.join(board.dir, "USER.DEF")
        with open(path, "rb") as f:
            text = f.read()
        text, n = re.subn(rb'"callMinutes",139,3,"\d+"', b'"callMinutes",139,3,"1"', text)
        self.assertEqual(n, 1)
        with open(path, "wb") as f:
            f.write(text)
        with board:
            start = time.time()
            c = raw_call(board)
            c.send("\r")
            c.expect(r"Are you a new user\?")
            # An answer that is never yes or no, every two seconds, keeps the idle
            # count from ever running out.
            while True:
                c.send("x")
                try:
                    i = c.expect(["Time Expired for this Call", pexpect.EOF], timeout=2)
                except AssertionError:
                    i = None  # two seconds without either
                if i == 0:
                    break
                self.assertNotEqual(i, 1, "hung up without a word")
                if time.time() - start > 100:
                    self.fail("still on the line after 100 s")
            self.assertLess(time.time() - start, 75)
            c.expect(pexpect.EOF, timeout=20)
            say_goodbye(board.call())  # the line is free for the next caller


class UsagePause(unittest.TestCase):
    def test_a_bad_command_line_shows_the_usage_for_ten_seconds_then_ends(self):
        board = Board(real_time=True)
        try:
            start = time.time()
            p = subprocess.run(["./WICK", "--headless", "2", "2400"], cwd=board.dir, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            took = time.time() - start
            self.assertEqual(p.returncode, 2)
            self.assertGreaterEqual(took, 9.5)
            self.assertLess(took, 30)
        finally:
            shutil.rmtree(board.dir, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
