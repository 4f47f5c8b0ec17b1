"""A download over the board's own telnet line, the whole way: a caller registers (the
first becomes the sysop), goes from the main menu to the file transfers, asks for a text
and receives it with Debian's rz, the board relaying sz's bytes in telnet binary mode."""

import os
import pty
import re
import select
import socket
import subprocess
import tempfile
import time
import tty
import unittest

from board import Board
from callers import register

IAC, DONT, DO, WONT, WILL = 255, 254, 253, 252, 251
AGREED = (0, 1, 3)  # binary, echo, suppress go-ahead


class TelnetCaller:
    """A small telnet client with pexpect's expect/send, that can hand the line to a
    receiving program."""

    def __init__(self, port, timeout=40):
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.timeout = timeout
        self.text = ""
        self.pos = 0
        self.wire = b""

    def _decode(self, data):
        self.wire += data
        out = bytearray()
        i = 0
        w = self.wire
        while i < len(w):
            if w[i] != IAC:
                out.append(w[i])
                i += 1
                continue
            if i + 1 >= len(w):
                break
            verb = w[i + 1]
            if verb == IAC:
                out.append(IAC)
                i += 2
            elif verb >= WILL:
                if i + 2 >= len(w):
                    break
                opt = w[i + 2]
                yes = opt in AGREED
                if verb in (DO, WILL):
                    reply = (WILL if yes else WONT) if verb == DO else (DO if yes else DONT)
                    self.sock.sendall(bytes([IAC, reply, opt]))
                i += 3
            else:
                i += 2
        self.wire = w[i:]
        return bytes(out)

    def _read(self, seconds):
        r, _, _ = select.select([self.sock], [], [], seconds)
        if not r:
            return True
        data = self.sock.recv(65536)
        if not data:
            return False
        self.text += self._decode(data).decode("latin-1")
        return True

    def expect(self, patterns):
        if isinstance(patterns, str):
            patterns = [patterns]
        deadline = time.time() + self.timeout
        while time.time() < deadline:
            for n, p in enumerate(patterns):
                m = re.search(p, self.text[self.pos:])
                if m:
                    self.pos += m.end()
                    return n
            if not self._read(0.2):
                raise EOFError(self.text[self.pos:])
        raise TimeoutError("%r not seen in %r" % (patterns, self.text[self.pos:][-500:]))

    def send(self, keys):
        self.sock.sendall(keys.encode("latin-1").replace(b"\xff", b"\xff\xff"))

    def receive(self, argv, cwd, seconds=120):
        """Runs the receiver on a terminal of its own with the line's bytes until it
        has ended and been quiet a moment; returns its exit status."""
        master, slave = pty.openpty()
        tty.setraw(slave)
        proc = subprocess.Popen(argv, cwd=cwd, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        early = self.text[self.pos:].encode("latin-1")
        self.text = self.text[:self.pos]
        to_receiver, to_board, during = bytearray(early), bytearray(), bytearray()
        deadline = time.time() + seconds
        quiet_since = None
        while time.time() < deadline:
            if to_receiver:
                to_receiver = to_receiver[os.write(master, to_receiver):]
            if to_board:
                self.sock.sendall(to_board)
                to_board = bytearray()
            r, _, _ = select.select([self.sock, master], [], [], 0.05)
            if self.sock in r:
                data = self.sock.recv(65536)
                if not data:
                    break
                decoded = self._decode(data)
                to_receiver += decoded
                during += decoded
            if master in r:
                data = os.read(master, 65536)
                to_board += data.replace(b"\xff", b"\xff\xff")
                quiet_since = None
            if proc.poll() is not None and not to_board:
                quiet_since = quiet_since or time.time()
                if time.time() - quiet_since > 0.3:
                    break
        if to_board:
            self.sock.sendall(to_board)
        os.close(master)
        os.close(slave)
        # What the board said in the same reads as the transfer's last bytes.
        self.text += bytes(during).decode("latin-1")
        return proc.wait(10)

    def close(self):
        self.sock.close()


class FileTransfer(unittest.TestCase):
    def test_a_text_is_downloaded_with_zmodem_and_logged(self):
        with Board() as board:
            board.wait_listening()
            c = TelnetCaller(board.port)
            c.expect(r"First & Last names:")
            register(c, "Anna", "Sysop", "LAMP42")
            c.expect(r"colour \(Y/N\)")
            c.send("N")
            c.expect("Main menu command")
            c.send("F")
            c.expect(r"Download Filename or \?:")
            c.send("PSALM23.TXT\r")
            c.expect(r"CR to skip it\.\.\.")
            c.send("\r")
            c.expect("Select Transfer Protocol")
            c.send("9")
            c.expect(r"Log off after Transfer\?")
            c.send("N")
            c.expect("Control X to abort\n\r")
            with tempfile.TemporaryDirectory() as got:
                self.assertEqual(c.receive(["rz", "-b"], got), 0)
                c.expect("You have Downloaded 1 files, Transfer complete!")
                with open(os.path.join(got, "PSALM23.TXT"), "rb") as f:
                    self.assertEqual(f.read(), board.file("INFO/2/PSALM23.TXT"))
            # The caller hangs up: a receiver may still send its closing bytes for a
            # while (rz repeats its ZFIN when it missed the sender's "OO"), which
            # would be read as keys at the prompt.
            c.close()
            log = board.file("DOWNLOAD.LOG")
            self.assertEqual(len(log), 160)
            self.assertEqual(log[80 + 6:80 + 19].rstrip(), b"PSALM23.TXT")  # the name asked for
            self.assertFalse(board.has("-ERRORS-.ERR"))


if __name__ == "__main__":
    unittest.main()
