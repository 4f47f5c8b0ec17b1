"""Whole calls through the node manager: callers on several nodes at once, the busy
notice, a node that dies, the sysop ending the board."""

import os
import signal
import sys
import threading
import time
import unittest

import pexpect

import nodes_board
from nodes_board import NodesBoard, raw_connect, read_until

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "calls"))
import callers  # noqa: E402

BANNER = r"\[ Version 7\.0   Jan\. 30, 1991 \]"
BUSY = b"The board is busy with another caller"


class NodeManagerCalls(unittest.TestCase):
    def test_callers_go_to_the_lowest_free_node_and_the_next_hears_busy_at_once(self):
        with NodesBoard(nodes=2) as b:
            first = b.call()
            second = b.call()
            self.assertEqual([r[1] for r in b.node_table()[:2]], ["C", "C"])
            # The first caller asks who is on: the other node's caller is there.
            first.expect(r"colour \(Y/N\)")
            first.send("N")
            first.expect("Main menu command")
            first.send("W")
            first.expect("Node  Caller")
            first.expect(r"   1  \(guest\) +MAIN MENU")
            first.expect(r"   2  \((guest|logging on)\) +(MAIN MENU|WICK)")
            # Every node busy: the notice comes at once, not after a ring time-out.
            s = raw_connect(b.port)
            t = time.time()
            heard = read_until(s, BUSY, seconds=5)
            elapsed = time.time() - t
            s.close()
            self.assertIn(BUSY, heard)
            self.assertLess(elapsed, 1.0)
            # The first caller leaves; the next caller is node 1's again.
            callers.say_goodbye(first)
            deadline = time.time() + 30
            while b.node_table()[0][1] != "W" and time.time() < deadline:
                time.sleep(0.1)
            third = b.call()
            self.assertEqual(b.node_table()[0][1], "C")
            self.assertIn(" node 1 called at ", b.file("CALLER.LOG").decode("latin-1"))
            self.assertIn(" node 2 called at ", b.file("CALLER.LOG").decode("latin-1"))
            for c in (second, third):
                c.close(force=True)

    def test_a_node_that_dies_is_started_again_and_its_caller_told(self):
        with NodesBoard(nodes=1) as b:
            c = b.call()
            pid = b.node_pids()[1]
            os.kill(pid, signal.SIGKILL)
            c.expect("stopped. Please call again")
            c.expect(pexpect.EOF)
            # The node comes back and answers the next caller.
            b.wait_nodes_waiting()
            again = b.call()
            self.assertNotEqual(b.node_pids()[1], pid)
            again.close(force=True)

    def test_x_at_the_console_tells_the_callers_and_ends_the_board(self):
        with NodesBoard(nodes=2) as b:
            c = b.call()
            pids = list(b.node_pids().values())
            self.assertEqual(b.end(), 0)
            c.expect("closing the board now")
            c.expect(pexpect.EOF)
            for pid in pids:
                self.assertFalse(os.path.exists("/proc/%d/stat" % pid) and
                                 open("/proc/%d/stat" % pid).read().split(")")[1].split()[0] != "Z")

    def test_the_sysop_watches_a_nodes_screen_and_breaks_in_with_the_sysop_keys(self):
        with NodesBoard(nodes=2) as b:
            c = b.call()
            c.expect(r"colour \(Y/N\)")
            c.send("N")
            c.expect("Main menu command")
            console = os.path.join(b.dir, "nodes.out")
            start = os.path.getsize(console)

            def shown(text, seconds=20):
                deadline = time.time() + seconds
                while time.time() < deadline:
                    with open(console, "rb") as f:
                        f.seek(start)
                        if text in f.read():
                            return True
                    time.sleep(0.1)
                return False

            b.process.stdin.write(b"1\r")
            b.process.stdin.flush()
            time.sleep(0.5)
            b.process.stdin.write(b"\x1b")  # Escape: the sysop takes the call
            b.process.stdin.flush()
            self.assertTrue(shown(b"---- Sysop Interrupt ----"))
            b.process.stdin.write(b"G")  # goodbye nicely
            b.process.stdin.flush()
            c.expect("Please call again")
            c.expect(pexpect.EOF)
            b.process.stdin.write(b"\x1d")  # back to the node table
            b.process.stdin.flush()
            start = os.path.getsize(console)
            self.assertTrue(shown(b"Node  Caller"))

    def test_two_callers_registering_one_name_at_once_one_is_refused(self):
        with NodesBoard(nodes=2) as b:
            a = b.call(guest=False)
            z = b.call(guest=False)
            # Both pass the name question before either is stored; then both store.
            ready = threading.Barrier(2, timeout=60)
            results = {}

            def register(c, key):
                try:
                    callers.register(c, "Jane", "Twin", "SECRET", before_store=ready.wait, stored=False)
                    i = c.expect(["For faster logins", "That name is already registered"])
                    results[key] = i
                except Exception as e:  # reported below
                    results[key] = e

            threads = [threading.Thread(target=register, args=(c, k)) for k, c in (("a", a), ("z", z))]
            for t in threads:
                t.start()
            for t in threads:
                t.join(120)
            self.assertEqual(sorted(results.values()), [0, 1], results)
            users = b.file("USER.DAT")
            names = [users[i:i + 230][5:35] for i in range(0, len(users), 230)]
            self.assertEqual(sum(1 for n in names if n.split() == [b"JANE", b"TWIN"]), 1)
            for c in (a, z):
                c.close(force=True)


if __name__ == "__main__":
    unittest.main()
