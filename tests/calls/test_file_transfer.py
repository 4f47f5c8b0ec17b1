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
from callers import ask_for_zmodem_download, register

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

    def _encode(self, data):
        return data.replace(b"\xff", b"\xff\xff")

    def send(self, keys):
        self.sock.sendall(self._encode(keys.encode("latin-1")))

    def receive(self, argv, cwd, seconds=120):
        """Runs the receiver (lrzsz) on a socket pair of its own with the line's bytes
        until it has ended and its side of the pair with it; returns its exit status
        and the seconds from the last byte the board sent it to its end."""
        mine, theirs = socket.socketpair()
        proc = subprocess.Popen(argv, cwd=cwd, stdin=theirs, stdout=theirs, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        theirs.close()
        early = self.text[self.pos:].encode("latin-1")
        self.text = self.text[:self.pos]
        to_receiver, during = bytearray(early), bytearray()
        deadline = time.time() + seconds
        last_byte = time.time()
        ended_at = None
        port_open = True
        while time.time() < deadline:
            if ended_at is None and proc.poll() is not None:
                ended_at = time.time()
            if ended_at is not None and (not port_open or time.time() - ended_at > 2):
                break
            watch = [self.sock] + ([mine] if port_open else [])
            r, w, _ = select.select(watch, [mine] if to_receiver and port_open else [], [], 0.05)
            if self.sock in r:
                data = self.sock.recv(65536)
                if not data:
                    break
                if ended_at is None:
                    last_byte = time.time()
                decoded = self._decode(data)
                to_receiver += decoded
                during += decoded
            if mine in r:
                data = mine.recv(65536)
                if data:
                    self.sock.sendall(self._encode(data))
                else:
                    port_open = False
            if mine in w:
                try:
                    to_receiver = to_receiver[mine.send(to_receiver):]
                except OSError:
                    port_open = False
        mine.close()
        status = proc.wait(10)
        # What the board said in the same reads as the transfer's last bytes.
        self.text += bytes(during).decode("latin-1")
        return status, (ended_at or time.time()) - last_byte

    def close(self):
        self.sock.close()


class FileTransfer(unittest.TestCase):
    def test_a_text_is_downloaded_with_zmodem_and_logged(self):
        with Board() as board:
            board.wait_listening()
            c = TelnetCaller(board.port)
            c.expect(r"First & Last names:")
            register(c, "Anna", "Sysop", "LAMP42")
            ask_for_zmodem_download(c, "PSALM23.TXT")
            with tempfile.TemporaryDirectory() as got:
                status, ended_after = c.receive(["rz", "-b"], got)
                self.assertEqual(status, 0)
                # rz had its closing bytes: it ends at once, not after repeating its own.
                self.assertLess(ended_after, 1.0)
                c.expect("You have Downloaded 1 files, Transfer complete!")
                with open(os.path.join(got, "PSALM23.TXT"), "rb") as f:
                    self.assertEqual(f.read(), board.file("INFO/2/PSALM23.TXT"))
            # Back at the file prompt, the caller's next line is the caller's own: no
            # protocol leftovers in front of it.
            since = c.pos
            c.expect(r"Download Filename or \?:")
            c.send("PSALM23.TXT\r")
            c.expect(r"CR to skip it\.\.\.")
            self.assertNotIn("Please choose again", c.text[since:])
            c.close()
            log = board.file("DOWNLOAD.LOG")
            self.assertEqual(len(log), 160)
            self.assertEqual(log[80 + 6:80 + 19].rstrip(), b"PSALM23.TXT")  # the name asked for
            self.assertFalse(board.has("-ERRORS-.ERR"))


if __name__ == "__main__":
    unittest.main()
