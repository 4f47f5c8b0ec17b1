"""The demo board served by the node manager: NODES in a temporary copy of the demo
board, HOST.DEF naming the nodes and a telnet way in on a free loopback port."""

import os
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "calls"))
import board  # noqa: E402


class NodesBoard(board.Board):
    def __init__(self, nodes=4, keep=False, real_time=False):
        super().__init__(keep=keep, real_time=real_time)
        self.nodes = nodes
        self.write_host_def("NODES = %d" % nodes, "LISTEN = telnet 127.0.0.1:%d" % self.port,
                            "COM2 = modem 127.0.0.1:%d" % self.second_port)

    def start(self, wait_free=True):
        self.log = open(os.path.join(self.dir, "nodes.out"), "wb")
        self.process = subprocess.Popen(["./NODES"], cwd=self.dir, stdin=subprocess.PIPE,
                                        stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True,
                                        preexec_fn=board._end_with_the_test)
        self.wait_listening()
        if wait_free:
            self.wait_nodes_waiting()
        return self

    def node_table(self):
        """The node table as (node, state, caller, module) rows."""
        rows = []
        try:
            data = self.file("NODES.DAT")
        except FileNotFoundError:
            return rows
        for n in range(len(data) // 80):
            r = data[n * 80:(n + 1) * 80].decode("latin-1")
            rows.append((n + 1, r[4], r[6:37].rstrip(), r[38:50].rstrip()))
        return rows

    def wait_nodes_waiting(self, seconds=60):
        """Until every node has come up and waits for a caller."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            rows = self.node_table()
            if len(rows) >= self.nodes and all(r[1] == "W" for r in rows[:self.nodes]):
                return
            if self.process.poll() is not None:
                raise RuntimeError("NODES ended with %s" % self.process.returncode)
            time.sleep(0.2)
        raise RuntimeError("the nodes did not come up: %r" % (self.node_table(),))

    def node_pids(self):
        """The process of each node, from the manager's children."""
        out = subprocess.run(["ps", "-o", "pid=,args=", "--ppid", str(self.process.pid)],
                             capture_output=True, text=True).stdout
        pids = {}
        for line in out.splitlines():
            pid, _, args = line.strip().partition(" ")
            for word in args.split():
                if word.startswith("--node="):
                    pids[int(word[len("--node="):])] = int(pid)
        return pids

    def end(self, seconds=15):
        """The sysop's X at the console; returns the manager's exit status."""
        self.process.stdin.write(b"X")
        self.process.stdin.flush()
        return self.process.wait(seconds)

    def stop(self):
        if self.process and self.process.poll() is None:
            try:
                self.process.stdin.close()
            except OSError:
                pass
        super().stop()


def raw_connect(port, timeout=5):
    s = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    return s


def read_until(sock, needle, seconds=10):
    """What the board sent until `needle` (bytes) or the end; bounded in time."""
    data = b""
    deadline = time.time() + seconds
    sock.settimeout(0.2)
    while needle not in data and time.time() < deadline:
        try:
            chunk = sock.recv(4096)
        except socket.timeout:
            continue
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data
