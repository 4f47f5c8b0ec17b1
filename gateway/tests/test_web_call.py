"""Whole calls from a web browser: Debian's chromium, driven through the DevTools
protocol (puppeteer-core), calls the board's page through the gateway."""

import base64
import json
import os
import re
import select
import socket
import struct
import subprocess
import time
import unittest

from gateway_board import GatewayBoard
from callers import log_on, register

BROWSER_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "browser")
# What the test keeps to be looked at: beside the programs, in the build folder.
ARTEFACTS = os.path.join(os.path.dirname(os.path.abspath(os.environ.get("BOARD_BIN_DIR", "build/bin"))),
                         "artefacts")


class BrowserCaller:
    """The page in chromium, with pexpect's expect and send over what the board sent
    on the WebSocket and the keys typed into the page."""

    def __init__(self, url, timeout=40):
        self.timeout = timeout
        self.proc = subprocess.Popen(["node", os.path.join(BROWSER_DIR, "caller.js"), url], cwd=BROWSER_DIR,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.pos = 0
        self.said = ""
        self.status = ""
        self._answer()

    def _ask(self, **cmd):
        self.proc.stdin.write(json.dumps(cmd) + "\n")
        self.proc.stdin.flush()
        return self._answer()

    def _answer(self):
        # Every command is answered within the call's time-out, or the browser is stuck.
        if not select.select([self.proc.stdout], [], [], self.timeout)[0]:
            raise TimeoutError("the browser does not answer")
        line = self.proc.stdout.readline()
        if not line:
            raise EOFError("the browser ended")
        a = json.loads(line)
        if "error" in a:
            raise RuntimeError(a["error"])
        return a

    def expect(self, patterns):
        if isinstance(patterns, str):
            patterns = [patterns]
        deadline = time.time() + self.timeout
        while time.time() < deadline:
            a = self._ask(op="said")
            self.said, self.status = a["said"], a["status"]
            for n, p in enumerate(patterns):
                m = re.search(p, self.said[self.pos:])
                if m:
                    self.pos += m.end()
                    return n
            time.sleep(0.1)
        raise TimeoutError("%r not seen in %r" % (patterns, self.said[self.pos:][-500:]))

    def send(self, keys):
        self._ask(op="type", keys=keys)

    def screen(self):
        return self._ask(op="screen")["rows"]

    def screenshot(self, path):
        self._ask(op="shot", path=path)

    def close(self):
        try:
            self.proc.stdin.write(json.dumps({"op": "end"}) + "\n")
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        try:
            self.proc.wait(20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(10)


def ws_handshake(port, key=True):
    """An upgrade request as a browser makes it; without its key when `key` is false."""
    s = socket.create_connection(("127.0.0.1", port), timeout=20)
    key_line = "Sec-WebSocket-Key: %s\r\n" % base64.b64encode(os.urandom(16)).decode() if key else ""
    s.sendall(("GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "%sSec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: board\r\n\r\n" % (port, key_line)).encode())
    return s


def ws_frame(payload):
    """A masked binary frame, as a browser sends it."""
    mask = os.urandom(4)
    n = len(payload)
    head = bytes([0x82]) + (bytes([0x80 | n]) if n < 126 else
                            bytes([0x80 | 126]) + struct.pack(">H", n) if n < 65536 else
                            bytes([0x80 | 127]) + struct.pack(">Q", n))
    return head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload))


def read_to_end(s, seconds=20):
    """What arrives until the gateway closes the connection, and whether it did."""
    got = b""
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            data = s.recv(65536)
        except ConnectionResetError:
            return got, True
        except socket.timeout:
            break
        if not data:
            return got, True
        got += data
    return got, False


# Away from CI a machine without the browser's driver skips these; CI must have it.
@unittest.skipUnless(os.path.isdir(os.path.join(BROWSER_DIR, "node_modules", "puppeteer-core")) or os.environ.get("CI"),
                     "puppeteer-core is not installed (scripts/deps.sh)")
class WebCall(unittest.TestCase):
    def test_a_caller_registers_then_logs_on_from_the_page(self):
        with GatewayBoard(web=True) as board:
            url = "http://127.0.0.1:%d/" % board.web_port
            c = BrowserCaller(url)
            c.expect("First & Last names:")
            self.assertEqual(c.status, "Connected to the board")
            rows = c.screen()
            # The welcome's box lines, drawn with the PC's box characters.
            self.assertIn("\u2554" + "\u2550" * 37 + "\u2557", "\n".join(rows))
            self.assertIn("\u2551  Welcome to THE LAMPLIT DEMO BOARD  \u2551", "\n".join(rows))
            register(c, "Wendy", "Web", "browse")
            c.expect(r"colour \(Y/N\)")
            c.send("Y")
            c.expect("Main menu command")
            c.send("G")
            c.expect("Please call again|God Bless")
            c.close()

            # A second call: known now, the caller logs on by name and password.
            for _ in range(60):
                c = BrowserCaller(url)
                if c.expect(["First & Last names:", "busy"]) == 0:
                    break
                c.close()
                time.sleep(0.5)
            log_on(c, "Wendy", "Web", "browse")
            while c.expect([r"colour \(Y/N\)", r"\[more\]|Press ENTER|CR to continue", "Main menu command"]) != 2:
                c.send("\r" if "colour" not in c.said[c.pos - 20:c.pos] else "Y")
            time.sleep(0.5)
            os.makedirs(ARTEFACTS, exist_ok=True)
            shot = os.path.join(ARTEFACTS, "web-call-main-menu.png")
            c.screenshot(shot)
            self.assertGreater(os.path.getsize(shot), 1000)
            self.assertTrue(any("Main menu command" in r for r in c.screen()))
            c.send("G")
            c.expect("Please call again|God Bless")
            c.close()
            self.assertFalse(board.has("-ERRORS-.ERR"))

    def test_a_bad_handshake_or_an_oversized_message_closes_that_connection_only(self):
        with GatewayBoard(web=True) as board:
            # The page is served on the address its LISTEN line names, not on every one.
            self.assertEqual(listening_addresses(board.web_port), {"tcp 0100007F"})
            bad = ws_handshake(board.web_port, key=False)
            answer, closed = read_to_end(bad)
            self.assertNotIn(b"101 Switching Protocols", answer)
            self.assertTrue(closed)
            big = ws_handshake(board.web_port)
            big.sendall(ws_frame(b"A" * 70000))
            answer, closed = read_to_end(big)
            self.assertIn(b"101 Switching Protocols", answer)
            self.assertTrue(closed)
            # The next caller is answered as ever.
            c = BrowserCaller("http://127.0.0.1:%d/" % board.web_port)
            c.expect("First & Last names:")
            c.close()
            bad.close()
            big.close()


def listening_addresses(port):
    """The local addresses (as /proc/net shows them) with a socket listening on `port`."""
    found = set()
    for table in ("tcp", "tcp6"):
        with open("/proc/net/" + table) as f:
            for line in f.readlines()[1:]:
                local, state = line.split()[1], line.split()[3]
                address, _, hexport = local.rpartition(":")
                if state == "0A" and int(hexport, 16) == port:
                    found.add(table + " " + address)
    return found


if __name__ == "__main__":
    unittest.main()
