"""A caller of our own on a plain loopback socket, for what Debian's telnet client
will not do: lines ended by a line feed alone, telnet binary mode, a megabyte
without a line end, a subnegotiation that does not end. It answers the board's
telnet offers itself (or speaks no telnet at all on a raw line) and offers the
same expect and send as a pexpect caller, so the scripts of callers.py serve it.
Every wait is bounded by its time-out."""

import re
import select
import socket
import time

import pexpect

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
BINARY, ECHO, SGA = 0, 1, 3


class RawCaller:
    def __init__(self, port, telnet=True, binary=False, timeout=40):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.telnet = telnet
        self.binary = binary
        self.timeout = timeout
        self.text = ""      # what the board sent, telnet commands taken out
        self.at = 0         # where the next expect looks from
        self.before = ""
        self.closed = False
        self._command = b""  # an unfinished telnet command
        self._answered = set()
        if telnet and binary:
            self.sock.sendall(bytes([IAC, WILL, BINARY, IAC, DO, BINARY]))

    # -- sending
    def send(self, data):
        if isinstance(data, str):
            data = data.encode("latin-1")
        if self.telnet:
            data = data.replace(b"\xff", b"\xff\xff")
        self.send_bytes(data)

    def send_bytes(self, data):
        """Bytes as they are, telnet commands included."""
        self.sock.sendall(data)

    # -- receiving
    def _answer(self, command, option):
        if (command, option) in self._answered:
            return
        self._answered.add((command, option))
        wanted_here = {SGA} | ({BINARY} if self.binary else set())
        wanted_there = {ECHO, SGA} | ({BINARY} if self.binary else set())
        if command == DO:
            reply = WILL if option in wanted_here else WONT
        elif command == WILL:
            reply = DO if option in wanted_there else DONT
        else:
            return
        self.sock.sendall(bytes([IAC, reply, option]))

    def _take(self, data):
        if not self.telnet:
            self.text += data.decode("latin-1")
            return
        out = bytearray()
        buf = self._command + data
        self._command = b""
        i = 0
        while i < len(buf):
            b = buf[i]
            if b != IAC:
                out.append(b)
                i += 1
                continue
            if i + 1 >= len(buf):
                self._command = buf[i:]
                break
            c = buf[i + 1]
            if c == IAC:
                out.append(IAC)
                i += 2
            elif c in (DO, DONT, WILL, WONT):
                if i + 2 >= len(buf):
                    self._command = buf[i:]
                    break
                self._answer(c, buf[i + 2])
                i += 3
            elif c == SB:
                end = buf.find(bytes([IAC, SE]), i)
                if end < 0:
                    self._command = buf[i:]
                    break
                i = end + 2
            else:
                i += 2
        text = out.decode("latin-1")
        if not self.binary:  # NVT: a carriage return of its own comes as CR NUL
            if self.text.endswith("\r") and text.startswith("\0"):
                text = text[1:]
            text = text.replace("\r\0", "\r")
        self.text += text

    def _read(self, deadline):
        left = deadline - time.time()
        if left <= 0 or self.closed:
            return False
        ready, _, _ = select.select([self.sock], [], [], min(left, 1.0))
        if not ready:
            return True
        try:
            data = self.sock.recv(65536)
        except ConnectionResetError:
            data = b""
        if not data:
            self.close()
            return False
        self._take(data)
        return True

    def expect(self, patterns, timeout=None):
        """Waits for the first of `patterns` (regular expressions, or pexpect.EOF);
        returns its index and leaves what came before it in `before`."""
        if not isinstance(patterns, list):
            patterns = [patterns]
        deadline = time.time() + (timeout or self.timeout)
        while True:
            best = None
            for n, p in enumerate(patterns):
                if p is pexpect.EOF:
                    continue
                m = re.search(p, self.text[self.at:])
                if m and (best is None or m.start() < best[1].start()):
                    best = (n, m)
            if best:
                n, m = best
                self.before = self.text[self.at:self.at + m.start()]
                self.at += m.end()
                return n
            if self.closed and pexpect.EOF in patterns:
                self.before = self.text[self.at:]
                self.at = len(self.text)
                return patterns.index(pexpect.EOF)
            if not self._read(deadline):
                if self.closed and pexpect.EOF in patterns:
                    continue
                raise AssertionError("waited for %r; the board sent last: %r"
                                     % (patterns, self.text[self.at:][-300:]))

    def close(self, force=True):
        self.sock.close()
        self.closed = True


def raw_call(board, **kw):
    """A caller of our own who dials until answered and is at the name prompt."""
    deadline = time.time() + 90
    while True:
        board.wait_listening()
        c = RawCaller(board.port, **kw)
        if c.expect([r"\[ Version 7\.0   Jan\. 30, 1991 \]", pexpect.EOF]) == 0:
            c.expect("First & Last names:")
            return c
        c.close()
        if time.time() > deadline:
            raise RuntimeError("the board never answered")
        time.sleep(0.5)
