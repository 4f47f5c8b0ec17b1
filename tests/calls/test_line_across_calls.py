"""The line between calls: a caller who rings while the board hangs up and starts
again is answered, not dropped; the board's own programs keep the port listening
across that restart, and give it up the moment the sysop ends the board."""

import os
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


class EndOfTheBoard(unittest.TestCase):
    def test_after_x_the_port_is_closed_and_free_at_once(self):
        board = Board()
        try:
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
        finally:
            board.stop()


if __name__ == "__main__":
    unittest.main()
