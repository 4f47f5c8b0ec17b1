"""The demo board with its gateway in front: callers by SSH (Debian's ssh client) and,
through the same gateway program, from a web page."""

import os
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "calls"))
import board  # noqa: E402
from test_file_transfer import TelnetCaller  # noqa: E402


def wait_port(port, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.1)
    raise RuntimeError("nothing listens on %d" % port)


def ssh_argv(port, known_hosts, user="caller"):
    """Debian's OpenSSH client as a caller types it, with a known_hosts of the test's own
    and no configuration of the machine's user."""
    return ["ssh", "-tt", "-p", str(port), "-F", "/dev/null", "-e", "none",
            "-o", "UserKnownHostsFile=" + known_hosts, "-o", "StrictHostKeyChecking=accept-new",
            "-o", "PubkeyAuthentication=no", "-o", "LogLevel=ERROR", "%s@127.0.0.1" % user]


class GatewayBoard(board.Board):
    """WICK on its telnet port, and GATEWAY ssh (and web) in front of it."""

    def __init__(self, web=False, **kw):
        super().__init__(**kw)
        self.ssh_port = board.free_port()
        self.web_port = board.free_port() if web else None
        self.gateways = []
        self.home = self.own_folder("ssh-caller-")
        self.known_hosts = os.path.join(self.home, "known_hosts")

    def start(self):
        super().start()
        kinds = [("ssh", self.ssh_port)] + ([("web", self.web_port)] if self.web_port else [])
        for kind, port in kinds:
            log = open(os.path.join(self.dir, "gateway-%s.out" % kind), "wb")
            self.gateways.append(subprocess.Popen(
                ["./GATEWAY", kind, "127.0.0.1:%d" % port, "--board", "127.0.0.1:%d" % self.port],
                cwd=self.dir, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                preexec_fn=board._end_with_the_test))
            wait_port(port)
        return self

    def stop(self):
        for g in self.gateways:
            if g.poll() is None:
                g.terminate()
                g.wait(10)
        super().stop()

    def ssh(self, timeout=40, dimensions=(24, 80), user="caller"):
        """The caller's ssh -tt as `user` on a terminal of `dimensions` (rows, columns)."""
        import pexpect
        argv = ssh_argv(self.ssh_port, self.known_hosts, user)
        c = pexpect.spawn(argv[0], argv[1:], timeout=timeout, encoding="latin-1", dimensions=dimensions)
        if self.calls_log is None:
            self.calls_log = open(os.path.join(self.dir, "calls.log"), "a")
        c.logfile_read = self.calls_log
        return c


class SshCaller(TelnetCaller):
    """Debian's ssh client on a socket pair: what the board sends arrives byte for byte,
    so a receiving program can be given the line."""

    def __init__(self, port, known_hosts, timeout=40):
        self.sock, theirs = socket.socketpair()
        self.proc = subprocess.Popen(ssh_argv(port, known_hosts), stdin=theirs, stdout=theirs,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        theirs.close()
        self.timeout = timeout
        self.text = ""
        self.pos = 0
        self.wire = b""

    def _decode(self, data):
        return data

    def _encode(self, data):
        return data

    def close(self):
        super().close()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(10)


def nodes_board_with_ways_in(ssh_port, web_port, nodes=2):
    """The node manager with telnet, SSH and web ways in, from HOST.DEF's LISTEN lines."""
    sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "nodes", "tests"))
    from nodes_board import NodesBoard
    b = NodesBoard(nodes=nodes)
    with open(os.path.join(b.dir, "HOST.DEF"), "a", newline="\r\n") as f:
        f.write("LISTEN = ssh 127.0.0.1:%d\n" % ssh_port)
        f.write("LISTEN = web 127.0.0.1:%d\n" % web_port)
    b.ssh_port, b.web_port = ssh_port, web_port
    b.known_hosts = os.path.join(b.own_folder("ssh-caller-"), "known_hosts")
    return b
