"""A demo board laid out in a temporary folder, its WICK answering on a loopback
port, and callers who dial in with Debian's telnet client."""

import contextlib
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import weakref

import pexpect

SOURCE = os.environ.get("BOARD_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BIN = os.environ.get("BOARD_BIN_DIR", os.path.join(SOURCE, "build", "bin"))

# HOST.DEF's test-only setting: the board's pauses and the modem's ring cadence run at
# this fraction of their length, so a whole call takes a second or two. The clock the
# board reads is not touched. A Board(real_time=True) keeps every pause as it is.
PAUSE_SCALE = 0.05

# The callers' terminals are of the PC's kind (code page 437) unless a test says
# otherwise: a telnet client tells the board the terminal type it runs under, and a
# terminal of today (xterm, screen, ...) gets the board's text as UTF-8.
os.environ["TERM"] = "ansi"


def free_port():
    """A loopback port nobody listens on now, chosen below the kernel's ephemeral range:
    a port the kernel hands out (bind to 0) can be given the next moment to some
    client's outgoing connection (the telnet callers of boards running beside this
    one), and the board that was to listen there would find it taken."""
    import random
    low, _ = (int(n) for n in open("/proc/sys/net/ipv4/ip_local_port_range").read().split())
    chooser = random.Random(os.getpid() * 7919 + time.monotonic_ns())
    for _ in range(200):
        port = chooser.randrange(10000, max(10001, low))
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _link_or_copy(source, target):
    try:
        os.link(source, target)
    except OSError:
        shutil.copy(source, target)


def _end_with_the_test():
    """The board ends when the test that started it does, even a test that was killed
    (a time-out): no board is left answering on a port nobody watches."""
    import ctypes
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class Board:
    """WICK serving a copy of the demo board; stopped and its folder removed on leaving
    `with`, passed or failed. BOARD_KEEP_FAILED=1 in the environment keeps the board of
    a failed test to be looked at (without the programs) and says where it is."""

    def __init__(self, keep=False, real_time=False):
        self.dir = self.own_folder("whole-call-")
        self.keep = keep
        self.real_time = real_time
        # The demo board's whole tree: its files and the folders it ships with content.
        shutil.copytree(os.path.join(SOURCE, "board"), self.dir, dirs_exist_ok=True)
        # The programs are linked, not copied: a board holds a score of large test
        # builds.
        self.programs = sorted(os.listdir(BIN))
        for name in self.programs:
            _link_or_copy(os.path.join(BIN, name), os.path.join(self.dir, name))
        for d in ("FILES/GENERAL", "FILES/UPLOADS", "FILES/PRIVATE", "INFO", "SCRIPT", "WORK",
                  "MSGS", "NETMAIL"):
            os.makedirs(os.path.join(self.dir, d), exist_ok=True)
        self.port = free_port()
        self.second_port = free_port()
        self.write_host_def("COM1 = modem 127.0.0.1:%d" % self.port,
                            "COM2 = modem 127.0.0.1:%d" % self.second_port)
        self.process = None
        self.calls_log = None

    def own_folder(self, prefix):
        """A new folder in the temporary directory that goes with the board: removed
        when the board is, and in any case when the test's process ends, however the
        test went (one that fails before it reaches `with board` included)."""
        path = tempfile.mkdtemp(prefix=prefix)
        if not hasattr(self, "_folders"):
            self._folders = []
        self._folders.append(weakref.finalize(self, shutil.rmtree, path, True))
        return path

    def write_host_def(self, *lines):
        """HOST.DEF of these lines, and the pause scale unless the board runs in real time."""
        if not self.real_time:
            lines += ("TEST PAUSE SCALE = %g" % PAUSE_SCALE,)
        with open(os.path.join(self.dir, "HOST.DEF"), "w", newline="\r\n") as f:
            for line in lines:
                f.write(line + "\n")

    def start(self):
        self.log = open(os.path.join(self.dir, "wick.out"), "wb")
        self.process = subprocess.Popen(["./WICK", "--headless"], cwd=self.dir, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True,
                                        preexec_fn=_end_with_the_test)
        self.wait_listening()
        return self

    def wait_listening(self, seconds=20):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.process is not None and self.process.poll() is not None:
                raise RuntimeError("WICK ended with %s" % self.process.returncode)
            if self._listening():
                return
            time.sleep(0.1)
        raise RuntimeError("WICK did not listen on %d" % self.port)

    def _listening(self):
        with open("/proc/net/tcp") as f:
            for line in f.readlines()[1:]:
                parts = line.split()
                if parts[1].endswith(":%04X" % self.port) and parts[3] == "0A":
                    return True
        return False

    def cpu_seconds(self):
        """User and system CPU the board's process has used (every program of a call runs in it)."""
        with open("/proc/%d/stat" % self.process.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def dial(self, timeout=40):
        """A telnet client dialling in, as it is (it may find the board busy)."""
        self.wait_listening()
        c = pexpect.spawn("telnet", ["127.0.0.1", str(self.port)], timeout=timeout, encoding="latin-1")
        if self.calls_log is None:
            self.calls_log = open(os.path.join(self.dir, "calls.log"), "a")
        c.logfile_read = self.calls_log
        return c

    def call(self, timeout=40, within=90, guest=True):
        """A caller who dials until the board answers (a board still saying goodbye to
        the last caller is busy) and has seen the banners; a guest then looks around
        unregistered and is on the way to the main menu, otherwise the caller is at
        the name prompt."""
        deadline = time.time() + within
        while True:
            c = self.dial(timeout)
            i = c.expect([r"\[ Version 7\.0   Jan\. 30, 1991 \]", pexpect.EOF])
            if i == 0:
                break
            c.close(force=True)
            if time.time() > deadline:
                raise RuntimeError("the board never answered")
            time.sleep(0.5)
        c.expect("First & Last names:")
        if guest:
            c.send("\r")
            c.expect(r"Are you a new user\?")
            c.send("Y")
            c.expect(r"Do You wish to register now\?")
            c.send("N")
        return c

    def file(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def has(self, name):
        return os.path.exists(os.path.join(self.dir, name))

    def stop(self):
        for f in (self.calls_log, getattr(self, "log", None)):
            if f:
                f.close()
        if self.process and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(10)

    def __enter__(self):
        return self.start()

    @contextlib.contextmanager
    def tidy(self):
        """For a test that starts the board's programs its own way: `with board.tidy():`
        stops and removes the board on leaving as `with Board()` does, without starting
        WICK first. Each board holds links to that build's programs, so one left behind
        keeps a whole superseded build on the disk."""
        try:
            yield self
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        self.__exit__(None, None, None)

    def __exit__(self, *exc):
        self.stop()
        failed = any(exc)
        if self.keep or (failed and os.environ.get("BOARD_KEEP_FAILED")):
            for folder in self._folders:
                folder.detach()
            if failed:
                # What the call left is kept; the programs are the build's own.
                for name in self.programs:
                    try:
                        os.remove(os.path.join(self.dir, name))
                    except OSError:
                        pass
                print("board left in", self.dir)
        else:
            for folder in self._folders:
                folder()
