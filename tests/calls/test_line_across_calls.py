"""The line between calls: a caller who rings while the board hangs up and starts
again is answered, not dropped; the board's own programs keep the port listening
across that restart, and give it up the moment the sysop ends the board."""

import os
import select
import socket
import time
import unittest

import pexpect

from board import Board

NAME_PROMPT = "First & Last names:"


def hang_up_at_the_name_prompt(board):
    c = board.dial()
    c.expect(NAME_PROMPT)
    c.close(force=True)


class RestartWindow(unittest.TestCase):
    def test_a_caller_right_after_a_hang_up_is_answered_three_times_in_a_row(self):
        with Board() as board:
            hang_up_at_the_name_prompt(board)
            for n in range(3):
                # No pause and no second try: the board is still hanging up and
                # starting again when this caller rings.
                c = board.dial()
                i = c.expect([NAME_PROMPT, pexpect.EOF, "busy"])
                self.assertEqual(i, 0, "caller %d after a hang-up was not answered: %r" % (n + 1, c.before))
                c.close(force=True)
            self.assertFalse(board.has("-ERRORS-.ERR"))

    def test_a_caller_during_the_error_handlers_start_over_is_answered(self):
        with Board() as board:
            # USER.DAT that cannot be read: the logon's search fails, the error
            # handler drops the line and waits before it starts over.
            os.mkdir(os.path.join(board.dir, "USER.DAT"))
            c = board.dial()
            c.expect(NAME_PROMPT)
            c.send("PETER PILGRIM\r")
            c.expect("Password")
            c.send("NARROW\r")
            c.expect(pexpect.EOF)
            second = board.dial(timeout=60)
            i = second.expect([NAME_PROMPT, pexpect.EOF, "busy"])
            self.assertEqual(i, 0, "the caller during the start-over was not answered: %r" % second.before)
            second.close(force=True)
            self.assertIn(b"WICK Entry Module", board.file("-ERRORS-.ERR"))


class HangUpAtAPause(unittest.TestCase):
    def test_a_hang_up_at_the_goodbyes_more_is_booked_as_a_dropped_call(self):
        with Board() as board:
            c = board.dial()
            # A new caller registers with six lines per screen and pages through.
            steps = [(r"\[more\]", " "), (NAME_PROMPT, "\r"), (r"Are you a new user\?", "Y"),
                     (r"Do You wish to register now\?", "Y"), ("Enter your Firstname.*:", "RUTH\r"),
                     ("Enter your Lastname.*:", "MOAB\r"), ("Enter your Password.*:", "GLEAN\r"),
                     ("Enter Password again to match.*:", "GLEAN\r"), ("Enter your Address.*:", "1 Field\r"),
                     ("Enter your City.*:", "Bethlehem\r"), (r"Enter your State \(XX\).*:", "IL\r"),
                     ("Enter your Zipcode.*:", "62701\r"), ("Enter your Phone Number.*:", "217-555-1234\r"),
                     ("Enter your Birthdate.*:", "12-31-60\r"), (r"\(M\)ale or \(F\)emale", "F"),
                     (r"\(CR=skip\)", "\r"), ("Terminal width", "\r"), ("Lines per Screen", "6\r"),
                     ("Nulls in hundredths", "\r"), ("Choose a number", "5"),
                     (r"Do you wish to make any changes\?", "N"), (r"Do you agree with this\?", "Y"),
                     (r"colour \(Y/N\)", "N"), ("Main menu command", None)]
            for _ in range(200):
                i = c.expect([pattern for pattern, _ in steps])
                if steps[i][1] is None:
                    break
                c.send(steps[i][1])
            c.send("G")
            c.expect("Good Bye and God Bless")
            c.expect(r"\[more\]")
            c.close(force=True)  # the caller hangs up at the pause
            deadline = time.time() + 30
            while time.time() < deadline and board.file("USER.DAT")[179:180] != b"1":
                time.sleep(0.2)
            self.assertEqual(board.file("USER.DAT")[179:180], b"1", "not booked as a dropped call")


class ManyCallers(unittest.TestCase):
    def test_fifty_callers_at_once_one_is_answered_every_other_hears_busy(self):
        with Board() as board:
            callers = [socket.create_connection(("127.0.0.1", board.port), timeout=10) for _ in range(50)]
            heard = {c: b"" for c in callers}
            ended = set()
            deadline = time.time() + 40
            def answered():
                return [c for c in callers if b"THE LAMPLIT BULLETIN BOARD" in heard[c]]
            while time.time() < deadline and (len(ended) < 49 or not answered()):
                ready, _, _ = select.select([c for c in callers if c not in ended], [], [], 0.5)
                for c in ready:
                    piece = c.recv(4096)
                    if piece:
                        heard[c] += piece
                    else:
                        ended.add(c)
            busy = [c for c in callers if b"busy" in heard[c] and c in ended]
            self.assertEqual(len(answered()), 1)
            self.assertEqual(len(busy), 49, [heard[c] for c in callers if c not in busy][:3])
            for c in callers:
                c.close()


class EndOfTheBoard(unittest.TestCase):
    def test_after_x_the_port_is_closed_and_free_at_once(self):
        with Board().tidy() as board:
            wick = pexpect.spawn(os.path.join(board.dir, "WICK"), cwd=board.dir, timeout=20, dimensions=(25, 80))
            wick.expect("Open & Ready")
            caller = board.dial()
            caller.expect(NAME_PROMPT)
            caller.close(force=True)
            wick.expect("Open & Ready", timeout=40)  # the board is waiting again
            wick.send("X")
            wick.expect(pexpect.EOF)
            wick.close()
            with self.assertRaises(ConnectionRefusedError):
                socket.create_connection(("127.0.0.1", board.port), timeout=5).close()
            with socket.socket() as s:
                s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                s.bind(("127.0.0.1", board.port))
                s.listen(1)
            board.start()
            c = board.dial()
            c.expect(NAME_PROMPT)
            c.close(force=True)


if __name__ == "__main__":
    unittest.main()
