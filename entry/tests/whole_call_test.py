#!/usr/bin/python3
"""Whole calls into WICK's logon: a new caller registers over the telnet line and
reaches the main menu; a second call logs on by name and password and sees the
statistics line; a third comes through a socat front end whose command line carries
"name,record;password". Every wait is bounded."""

import os
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "calls"))
from board import Board, free_port  # noqa: E402
from callers import log_on, register, say_goodbye  # noqa: E402

WAIT = 20  # seconds any one expected text may take


class SocketCaller:
    """A caller on a plain TCP connection (a front end passes bytes as they are)."""

    def __init__(self, port):
        deadline = time.time() + WAIT
        while True:
            try:
                self.s = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
                break
            except OSError:
                if time.time() > deadline:
                    raise
                time.sleep(0.2)
        self.seen = b""
        self.all = b""

    def expect(self, text):
        deadline = time.time() + WAIT
        while text.encode() not in self.seen:
            if time.time() > deadline:
                raise AssertionError("waited for %r, saw %r" % (text, self.seen[-400:]))
            chunk = self.s.recv(4096)
            if not chunk:
                raise AssertionError("the call ended waiting for %r, saw %r" % (text, self.seen[-400:]))
            self.seen += chunk
            self.all += chunk
        self.seen = self.seen[self.seen.index(text.encode()) + len(text):]

    def send(self, data):
        self.s.sendall(data)


class LogonCalls(unittest.TestCase):
    def test_register_then_log_on_by_name_then_from_a_front_end(self):
        with Board() as board:
            c = board.call(guest=False)
            register(c, "John", "Doe", "lamp42")
            say_goodbye(c)

            c = board.call(guest=False)
            log_on(c, "john", "doe", "lamp42")
            c.expect("Caller # 2 You've logged")
            say_goodbye(c)
            board.stop()

            # socat answers and starts WICK with the caller on its standard input and
            # output and the logon answer on its command line.
            board.write_host_def("COM1 = stdio")
            script = os.path.join(board.dir, "front-end.sh")
            with open(script, "w") as f:
                f.write("#!/bin/sh\nexec ./WICK --headless 1 2400 0 'JOHN DOE,1;LAMP42'\n")
            os.chmod(script, 0o755)
            port = free_port()
            socat = subprocess.Popen(["socat", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr" % port,
                                      "EXEC:./front-end.sh"], cwd=board.dir)
            try:
                caller = SocketCaller(port)
                caller.expect("Good ")
                caller.expect("Caller # 3 You've logged")
                caller.expect("colour (Y/N)")
                caller.send(b"N")
                caller.expect("Main menu command")
                caller.send(b"G")
                self.assertNotIn(b"First & Last names:", caller.all)
            finally:
                socat.wait(timeout=WAIT)

            users = board.file("USER.DAT")
            self.assertEqual(len(users), 230)
            self.assertEqual(users[229:230], b"$")
            self.assertEqual(users[180:184], b"3   ")
            self.assertEqual(os.stat(os.path.join(board.dir, "USER.DAT")).st_mode & 0o777, 0o600)
            log = board.file("CALLER.LOG")
            self.assertEqual(len(log), 4 * 80)
            self.assertEqual(log[:80].rstrip(), b"4 3 (total records + total CALLS)")
            self.assertIn(b"(New User)", log[80:160])
            self.assertFalse(board.has("-ERRORS-.ERR"))


if __name__ == "__main__":
    unittest.main()
