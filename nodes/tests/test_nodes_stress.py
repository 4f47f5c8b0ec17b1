"""Stress, not a quick test: sixteen scripted callers at once for about a minute on a
board of sixteen nodes, each registering or logging on, posting, reading, downloading,
taking the quiz and hanging up at random points. Afterwards every shared file must be
whole: the message base passes its check, every USER.DAT record ends in its marker, no
two messages share a number, the posts made are the messages in the base and the
downloads made are the download log's records. Bounded in callers and in time, on
loopback only."""

import os
import random
import re
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from nodes_board import NodesBoard

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "calls"))
import callers  # noqa: E402
from test_file_transfer import TelnetCaller  # noqa: E402

CALLERS = int(os.environ.get("STRESS_CALLERS", "16"))
SECONDS = float(os.environ.get("STRESS_SECONDS", "60"))
BUSY = "The board is busy with another caller"


class HungUp(Exception):
    """The script hung up here on purpose."""


class Script:
    """One caller's minute: calls in a row, each a random walk through the board."""

    def __init__(self, board, n, deadline, seed):
        self.board = board
        self.first, self.last, self.password = "Stress", "Caller" + chr(ord("A") + n), "PW" + chr(ord("A") + n)
        self.deadline = deadline
        self.rng = random.Random(seed)
        self.registered = False
        self.posts = 0
        self.downloads = 0
        self.quizzes = 0
        self.calls = 0
        self.error = None

    def maybe_hang_up(self, c, chance=0.05):
        if self.rng.random() < chance:
            c.close()
            raise HungUp()

    def to_main_menu(self, c, limit=12):
        for _ in range(limit):
            i = c.expect([r"Main menu command", r"(Return|CR)[^\n]*[:?] ?$", r"\[more\]", r"[?:] $"])
            if i == 0:
                return
            c.send("\r" if i != 2 else " ")
        raise AssertionError("the main menu did not come back: " + c.text[-300:])

    def open_general(self, c):
        c.send("M")
        # The offer of the global read comes at the first visit of a call only; later
        # visits start in the base of the last.
        prompts = [r"Global READ or SURVEY of Messages\? \(R/S/N\) ",
                   r"Directory command \(\\\.\) or Message Base name or \?: ", r"Selection\? or Return: "]
        i = c.expect(prompts)
        if i == 0:
            c.send("N")
            i = c.expect(prompts[1:]) + 1
        if i == 1:
            c.send("general\r")
            c.expect(prompts[2])

    def post(self, c):
        self.open_general(c)
        c.send("E")
        c.expect("Message will be stored in: GENERAL")
        c.expect(r"To \(RETURN for all\): ")
        c.send("\r")
        c.expect("Subject: ")
        c.send("Stress %s\r" % self.last)
        if c.expect([r"1\) ", r"ASCII upload\? \(D/Y/N\) "]) == 1:  # asked of the sysop
            c.send("N")
            c.expect(r"1\) ")
        self.maybe_hang_up(c, 0.1)
        c.send("A line from %s in call %d.\r" % (self.last, self.calls))
        c.expect(r"\d\) ")
        c.send("\r")
        c.expect(r"\(Q\)uote:")
        c.send("S")
        c.expect("Message saved.")
        self.posts += 1
        c.expect(r"Selection\? or Return: ")
        c.send("\r")
        c.expect("Main menu command")

    def read(self, c):
        self.open_general(c)
        c.send("R")
        c.expect(r"Read message \( \d+ \) ##\+ or \*: ")
        c.send("1\r")
        if c.expect([r"Reply\?  \(Y/N\)", r"Read message \( \d+ \) ##\+ or \*: "]) == 0:
            self.maybe_hang_up(c, 0.1)
            c.send("N")
            c.expect(r"Read message \( \d+ \) ##\+ or \*: ")
        c.send("\r")
        c.expect(r"Selection\? or Return: ")
        c.send("\r")
        c.expect("Main menu command")

    def download(self, c):
        c.send("F")
        if c.expect([r"Download Filename or \?:", "Sorry, your access level"]) == 1:
            c.expect("Main menu command")  # a new user's first call: files from the next
            return
        c.send("PSALM23.TXT\r")
        if c.expect([r"CR to skip it\.\.\.", "Sorry, file not found"]) == 1:
            c.expect(r"Download Filename or \?:")  # the areas open from the next call
            c.send("\r")
            self.to_main_menu(c)
            return
        c.send("\r")
        c.expect("Select Transfer Protocol")
        self.maybe_hang_up(c, 0.1)
        c.send("9")
        c.expect(r"Log off after Transfer\?")
        c.send("N")
        c.expect("Control X to abort\n\r")
        with tempfile.TemporaryDirectory() as got:
            status, _ = c.receive(["rz", "-b"], got)
            if status != 0:
                raise AssertionError("rz ended with %s" % status)
        c.expect("Transfer complete!")
        self.downloads += 1
        c.expect(r"Download Filename or \?:")
        c.send("\r")
        self.to_main_menu(c)

    def quiz(self, c):
        c.send("Q")
        c.expect("Enter your choice - ")
        c.send("A")
        for _ in range(200):
            i = c.expect([r"Enter your choice (?!-)", r"Your choice - ", r"Enter your choice - ",
                          r"is Correct!|The correct answer is|This session ends with", r"\[more\]",
                          "Percent Correct"])
            if i == 0:
                self.maybe_hang_up(c, 0.01)
                c.send(self.rng.choice("abcd"))
            elif i == 1:
                c.send("a")
            elif i == 2:
                break
            elif i == 5:
                self.quizzes += 1
            else:
                c.send(" ")
        c.send("C")
        c.expect("Games menu command")
        c.send("M")
        c.expect("Main menu command")

    def one_call(self):
        c = TelnetCaller(self.board.port, timeout=60)
        try:
            if c.expect([r"First & Last names:", BUSY]) == 1:
                c.close()
                time.sleep(0.5)
                return
            self.calls += 1
            if not self.registered:
                callers.register(c, self.first, self.last, self.password)
                self.registered = True
                record = int(re.search(r"Use --> STRESS %s,(\d+)" % self.last.upper(), c.text).group(1))
                # The sysop opens the files to the new caller from the next call on,
                # with the tool that writes USER.DAT beside the nodes.
                for field, value in (("accessLevel", "9"), ("userFlag10", "9")):
                    subprocess.run([os.path.join(self.board.dir, "userfile"), self.board.dir, "set", str(record),
                                    field, value], check=True, capture_output=True, timeout=30)
            else:
                callers.log_on(c, self.first, self.last, self.password)
            c.expect(r"colour \(Y/N\)")
            c.send("N")
            c.expect("Main menu command")
            for _ in range(self.rng.randint(1, 4)):
                if time.time() > self.deadline:
                    break
                self.maybe_hang_up(c)
                self.rng.choice([self.post, self.post, self.read, self.download, self.quiz])(c)
            if self.rng.random() < 0.5:
                c.close()  # hangs up at the menu
            else:
                c.send("G")
                c.expect("God Bless")
                c.close()
        except HungUp:
            pass
        finally:
            c.close()

    def run(self):
        try:
            while time.time() < self.deadline:
                self.one_call()
        except Exception as e:  # reported by the test
            self.error = "%s %s: %r" % (self.first, self.last, e)


class SixteenCallersAtOnce(unittest.TestCase):
    def test_a_minute_of_sixteen_callers_leaves_every_file_whole(self):
        with NodesBoard(nodes=CALLERS) as b:
            deadline = time.time() + SECONDS
            scripts = [Script(b, n, deadline, seed=1000 + n) for n in range(CALLERS)]
            threads = [threading.Thread(target=s.run) for s in scripts]
            for t in threads:
                t.start()
            for t in threads:
                t.join(SECONDS + 300)
            self.assertFalse(any(t.is_alive() for t in threads), "a caller never finished")
            errors = [s.error for s in scripts if s.error]
            self.assertEqual(errors, [], "\n\n".join(errors))
            # The nodes go back to waiting once the last callers are gone.
            b.wait_nodes_waiting(60)
            posts = sum(s.posts for s in scripts)
            downloads = sum(s.downloads for s in scripts)
            print("\n%d calls, %d posts, %d downloads, %d quizzes" %
                  (sum(s.calls for s in scripts), posts, downloads, sum(s.quizzes for s in scripts)))

            check = subprocess.run([os.path.join(b.dir, "msgbase"), os.path.join(b.dir, "MSGS"), "check", "GENERAL"],
                                   capture_output=True, text=True, timeout=60)
            self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
            self.assertNotIn("repair", check.stdout.lower())
            listing = subprocess.run([os.path.join(b.dir, "msgbase"), os.path.join(b.dir, "MSGS"), "list", "GENERAL"],
                                     capture_output=True, text=True, timeout=60).stdout
            numbers = [int(m.group(1)) for m in re.finditer(r"^\s*#?(\d+)", listing, re.M)]
            self.assertEqual(len(numbers), len(set(numbers)), "two messages share a number")
            self.assertGreaterEqual(len(numbers), posts)
            stress = [line for line in listing.splitlines() if "Stress Caller" in line or "STRESS" in line.upper()]
            self.assertEqual(len(stress), posts, listing[-2000:])

            users = b.file("USER.DAT")
            self.assertEqual(len(users) % 230, 0)
            for at in range(0, len(users), 230):
                self.assertEqual(users[at + 229:at + 230], b"$", "record %d" % (at // 230 + 1))
            names = [users[at + 5:at + 35].split() for at in range(0, len(users), 230)]
            for s in scripts:
                self.assertEqual(names.count([b"STRESS", s.last.upper().encode()]), 1 if s.registered else 0)

            log = b.file("DOWNLOAD.LOG") if b.has("DOWNLOAD.LOG") else b""
            self.assertEqual(len(log) % 80, 0)
            self.assertEqual(max(0, len(log) // 80 - 1), downloads)
            if log:
                self.assertEqual(int(log[:80].split()[0]), downloads + 1)
            self.assertFalse(b.has("-ERRORS-.ERR") and b"70 " in b.file("-ERRORS-.ERR"))


if __name__ == "__main__":
    unittest.main()
