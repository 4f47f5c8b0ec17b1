"""Clumsy and hostile callers over real loopback lines: what they type never locks
anyone out, holds the line for ever, or ends the board."""

import shutil
import unittest

import pexpect

from board import Board
from callers import log_on, register, say_goodbye
from raw_caller import IAC, SB, SE, raw_call


def write_host_def(board, com1):
    board.write_host_def("COM1 = modem 127.0.0.1:%d%s" % (board.port, com1),
                         "COM2 = modem 127.0.0.1:%d" % board.second_port)


class NamesAndPasswords(unittest.TestCase):
    def test_what_registration_kept_logs_on_and_no_one_takes_a_registered_name(self):
        with Board() as board:
            # The first caller is the sysop, under the sysop's name, with a password
            # longer than the 10 characters the record keeps.
            c = board.call(guest=False)
            register(c, "John", "Sysop", "Abcdefghijkl")
            say_goodbye(c)

            c = board.call(guest=False)
            c.send("\r")
            c.expect(r"Are you a new user\?")
            c.send("Y")
            c.expect(r"Do You wish to register now\?")
            c.send("Y")
            c.expect("Enter your Firstname:")
            c.send("john\r")
            c.expect("Enter your Lastname:")
            c.send("SYSOP\r")
            c.expect("That name is already registered")
            c.expect("Enter your Firstname:")
            c.close(force=True)

            c = board.call(guest=False)
            log_on(c, "John", "Sysop", "Abcdefghijkl")
            say_goodbye(c)
            users = board.file("USER.DAT")
            self.assertEqual(len(users), 230)
            self.assertEqual(users[35:45], b"ABCDEFGHIJ")


class LineEnds(unittest.TestCase):
    """A client that ends its lines with LF alone (on a raw line), and one in telnet
    binary mode sending CR LF, each register and log on."""

    def test_lf_only_and_binary_mode_clients_register_and_log_on(self):
        for com1, kw, eol in [(" raw", dict(telnet=False), "\n"),
                              ("", dict(telnet=True, binary=True), "\r\n")]:
            board = Board()
            write_host_def(board, com1)
            with self.subTest(eol=eol), board:
                c = raw_call(board, **kw)
                register(c, "Jane", "Doe", "Secret", eol=eol)
                say_goodbye(c, eol=eol)
                c = raw_call(board, **kw)
                log_on(c, "Jane", "Doe", "Secret", eol=eol)
                say_goodbye(c, eol=eol)
                self.assertNotIn("\a", c.text)  # no key was refused as garbage
                self.assertFalse(board.has("TRASHCAN.USR"))


class FloodedInput(unittest.TestCase):
    def test_a_megabyte_line_and_an_endless_subnegotiation_are_no_input(self):
        with Board() as board:
            c = raw_call(board)
            c.send("A" * (1 << 20) + "\r")
            c.expect(r"\rPassword ")
            self.assertEqual(c.before.count("A"), 255)  # the echo stops with the line
            c.send("\r")
            c.expect(r"Are you a new user\?")
            c.send("N")
            c.expect("First & Last names:")
            # Lines inside a subnegotiation that never ends are never typed.
            c.send_bytes(bytes([IAC, SB, 24, 0]) + b"JOHN DOE\r" * 100000)
            c.send_bytes(bytes([IAC, SE]) + b"\r")
            c.expect(r"Are you a new user\?")
            self.assertNotIn("Password", c.before)
            self.assertNotIn("JOHN", c.before)
            c.close()


class SysopKeyboard(unittest.TestCase):
    def test_an_escape_left_in_the_keyboard_does_not_end_the_restarted_board(self):
        board = Board()  # its WICK is the one started here, on the sysop's terminal
        # WICK starts a second after the escape was typed, as after the goodbye
        # module's hang-up: the key waits in the terminal, as it did on the PC.
        w = pexpect.spawn("/bin/sh", ["-c", "sleep 1; exec ./WICK"], cwd=board.dir, timeout=30,
                          dimensions=(25, 80), encoding="latin-1")
        try:
            w.send("\x1b")
            w.expect("Open & Ready")
            self.assertNotIn("emergency", w.before)
            w.send("Q")  # any other key: the waiting screen again
            w.expect("Open & Ready")
            w.send("X")
            w.expect("Program Terminating")
            w.expect(pexpect.EOF)
            self.assertNotIn("emergency", w.before)
        finally:
            w.close(force=True)
            shutil.rmtree(board.dir, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
