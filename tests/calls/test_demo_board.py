"""The demo board as `make run` lays it out, tried as a new sysop tries it: the first
caller registers and becomes the sysop; a second caller registers with the demo's
new-user defaults and reaches every letter of the main menu and the games menu, the
bases' notices, a discussion topic, the text search and every entry of the news
catalogue; on a later call the same caller downloads the file of every catalogue
entry and uploads one, which waits in the holding folder; a dropped call costs a level, and a good call on another day gives it back.
Nothing of it leaves a line in -ERRORS-.ERR."""

import os
import re
import subprocess
import tempfile
import unittest
import zipfile
from datetime import date, timedelta

import pexpect

from board import BIN, SOURCE, Board, free_port
from callers import log_on, register
from test_file_transfer import TelnetCaller

FILES_PROMPT = r"Directory command \(\\\.\) or Download Filename or \?:"
NEWS_PROMPT = r"Directory command \(\\\.\) or Filename or \?:"
MAIN = "Main menu command"
GAMES = "Games menu command"


class LaidOutBoard(Board):
    """WICK on a board laid out by the script `make run` runs, in a temporary folder,
    with a HOST.DEF of free loopback ports put there first (the script keeps it)."""

    def __init__(self):
        self.dir = self.own_folder("demo-board-")
        self.keep = False
        self.real_time = False
        self.programs = sorted(os.listdir(BIN))
        self.port = free_port()
        self.second_port = free_port()
        self.write_host_def("COM1 = modem 127.0.0.1:%d" % self.port, "COM2 = modem 127.0.0.1:%d" % self.second_port)
        self.process = None
        self.calls_log = None
        subprocess.run([os.path.join(SOURCE, "scripts", "run-board.sh"), os.path.dirname(BIN), "--lay-out"],
                       env=dict(os.environ, BOARD_DIR=self.dir), check=True, stdout=subprocess.DEVNULL)

    def record(self, n):
        """Record n of USER.DAT, field by field, as the sysop's tool shows it."""
        out = subprocess.run([os.path.join(self.dir, "userfile"), self.dir, "show", str(n)],
                             capture_output=True, text=True, check=True).stdout
        return {m.group(1): m.group(2).rstrip() for m in re.finditer(r"^(\S+)\s+'(.*)'$", out, re.M)}

    def set_field(self, n, field, value):
        subprocess.run([os.path.join(self.dir, "userfile"), self.dir, "set", str(n), field, value],
                       check=True, stdout=subprocess.DEVNULL)


def catalogue(board):
    """The "I" entries of INFO.DEF: (the walk that chooses it from the root, its file
    in the information directory)."""
    section, entries = None, []
    with open(os.path.join(board.dir, "INFO.DEF"), encoding="latin-1") as f:
        lines = [line.rstrip("\r\n") for line in f]
    for i, line in enumerate(lines):
        if line == "*":
            section = lines[i + 1] if i + 1 < len(lines) else None
            continue
        if i > 0 and lines[i - 1] == "*":
            continue
        name, kind = line.split(",")[:2]
        if kind != "I":
            continue
        walk = "\\" + ("" if section == "INFO" else section + "\\") + name
        found = [os.path.join(d, f) for d in ["INFO"] + ["INFO/%d" % j for j in (1, 2, 3)]
                 if os.path.isdir(os.path.join(board.dir, d))
                 for f in os.listdir(os.path.join(board.dir, d)) if f.split(".")[0] == name]
        entries.append((walk, found))
    return entries


def text_of(board, path):
    """What the news reader shows of a file: the text itself, or a zip's NAME.TXT."""
    full = os.path.join(board.dir, path)
    if path.upper().endswith(".ZIP"):
        with zipfile.ZipFile(full) as z:
            return z.read(os.path.basename(path)[:-4] + ".TXT").decode("latin-1")
    with open(full, encoding="latin-1") as f:
        return f.read()


def first_words(text):
    """A pattern for the first line of a text that has words in it."""
    return r"\s+".join(map(re.escape, next(line.split() for line in text.splitlines() if line.strip())))


def through_pages(c, pattern, pages=10):
    """Waits for `pattern`, answering the board's "[more]" pauses on the way (a pause
    begins a line: the demo's help text names "[more]" in the middle of one)."""
    for _ in range(pages):
        if c.expect([r"[\r\n]\[more\]", pattern]) == 1:
            return
        c.send(" ")
    raise AssertionError("not seen within %d pages: %s" % (pages, pattern))


def main_menu(c):
    c.expect(r"colour \(Y/N\)")
    c.send("N")
    c.expect(MAIN)


def goodbye(c):
    c.send("G")
    c.expect("Good Bye and God Bless!")
    c.expect(pexpect.EOF)


class DemoBoard(unittest.TestCase):
    def test_a_new_sysop_and_a_new_caller_try_the_whole_board(self):
        with LaidOutBoard() as board:
            entries = catalogue(board)
            self.assertGreaterEqual(len(entries), 5)
            for walk, found in entries:
                self.assertEqual(len(found), 1, "%s is the one file %s" % (walk, found))

            # The first caller registers and is the sysop, under the name SYSTEM.DEF now holds.
            c = board.call(guest=False)
            register(c, "Anna", "Lamp", "LAMP42")
            c.expect("You are the first user of this board, and so its sysop.")
            main_menu(c)
            goodbye(c)
            self.assertEqual(board.file("SYSTEM.DEF").split(b"\r\n")[3:5], [b"ANNA", b"LAMP"])
            self.assertEqual(board.record(1)["accessLevel"], "9")

            # A new caller (a pastor, so every base is theirs) gets the demo defaults.
            c = board.call(guest=False)
            register(c, "Ben", "Walker", "OLIVE7", role="P")
            c.expect("Level 1: welcome!")
            main_menu(c)
            ben = board.record(2)
            self.assertEqual((ben["accessLevel"], ben["userFlag10"], ben["promotionLimit"]), ("1", "3", "1"))

            # M: the global survey lists a notice of every base; D shows GENERAL's topic.
            c.send("M")
            c.expect(r"Global READ or SURVEY of Messages\? \(R/S/N\)")
            c.send("S")
            c.expect(" BASE   Msg #   Date      TO          FROM         Subject")
            c.expect(r"End of new Messages, Continue \(Y/N\)")
            survey = c.before
            c.send("Y")
            c.expect(r"\*\* End of Global Survey \*\*")
            survey += c.before
            for base in ("GENERAL", "PRAYER", "MENS", "WOMENS", "PASTORS", "TEENS"):
                self.assertRegex(survey, r"[\r\n]%s +\d" % base)
            c.expect(r"Global READ or SURVEY of Messages\? \(R/S/N\)")
            c.send("N")
            c.expect(r"PASTORS\.\.p\.\(MSG\)")
            c.expect(r"Directory command \(\\\.\) or Message Base name or \?:")
            c.send("GENERAL\r")
            through_pages(c, "Selection\\? or Return: ")
            c.send("D")
            c.expect('what does "a lamp unto my feet"')
            through_pages(c, "Selection\\? or Return: ")
            c.send("\r")
            c.expect(MAIN)

            # F: the file menu offers uploads to a caller with reach.
            c.send("F")
            c.expect(r"U=Upload \(\d+k free\)")
            c.expect(FILES_PROMPT)
            c.send("\r")
            c.expect(MAIN)

            # I: every entry of the catalogue is found and read, the zipped one unpacked.
            c.send("I")
            c.expect(NEWS_PROMPT)
            for walk, (path,) in entries:
                c.send(walk + "\r")
                c.expect("Contents of File: ")
                through_pages(c, first_words(text_of(board, path)))
                through_pages(c, r"\(file can be downloaded\)", pages=30)
                self.assertNotIn("is missing", c.before)
                through_pages(c, NEWS_PROMPT)
            c.send("\r")
            c.expect(MAIN)

            # T: the text search finds the phrase in the two texts that hold it.
            c.send("T")
            c.expect(r"Enter search text \(CR or \?\):")
            c.send("lamp that is lit\r")
            for line in [r"RULES.TXT ->and remember: a lamp that is lit",
                         r"NEWCALLR.TXT ->remember that a lamp that is lit",
                         r"LAMP THAT IS LIT occurs in 2 Files",
                         r"Enter search text \(CR or \?\):"]:
                through_pages(c, line)
            c.send("\r")
            c.expect(MAIN)

            # B, Q and A from the main menu, each ending in the games menu; there E's
            # letters B, Q, A, E and M back to the main menu.
            def seeker():
                c.expect(r"KJV SEEKER - \(R\)eference, \(S\)earch, \(T\)ranslation")
                c.send("R")
                c.expect(r"Enter reference \(\? for Book list\)")
                c.send("JOHN 3:16\r")
                c.expect("JOHN 3:16 For God so loved the world")
                c.expect(r"Enter reference \(\? for Book list\)")
                c.send("\r")
                c.expect(r"\(T\)ranslation")
                c.send("Q")

            def quiz():
                c.expect("Enter your choice - ")
                c.send("C")

            def aware():
                c.expect("Press any key to proceed")
                c.send(" ")
                c.expect(r"Question #  1 of  40")
                c.send("1")
                c.expect(r"Press any key \( A=quit \)---")
                c.send("A")

            def echo():
                c.expect(r"HI\. I'M ECHO\.  WHAT'S YOUR PROBLEM\?")
                c.send("bye\r")

            for letter, visit in (("B", seeker), ("Q", quiz), ("A", aware)):
                c.send(letter)
                visit()
                c.expect(GAMES)
                c.send("M")
                c.expect(MAIN)
            c.send("E")
            c.expect(GAMES)
            for letter, visit in (("B", seeker), ("Q", quiz), ("A", aware), ("E", echo)):
                c.send(letter)
                visit()
                c.expect(GAMES)
            c.send("M")
            c.expect(MAIN)

            # C, P, U and Y.
            c.send("C")
            c.expect("The CB chat line is open")
            c.expect(MAIN)
            c.send("P")
            c.expect(r"Private mail command \(Return = main menu\)\?")
            c.send("R")
            c.expect("There is no private mail for you.")
            c.send("M")
            c.expect(MAIN)
            for letter in "UY":
                c.send(letter)
                c.expect("not installed yet")
                c.expect(MAIN)
            goodbye(c)

            # On the next call the caller downloads the file of every catalogue entry.
            c = TelnetCaller(board.port)
            c.expect(r"First & Last names:")
            log_on(c, "Ben", "Walker", "OLIVE7")
            main_menu(c)
            c.send("F")
            c.expect(FILES_PROMPT)
            for n, (walk, (path,)) in enumerate(entries, 1):
                c.send(walk + "\r")
                if c.expect([r"CR to skip it\.\.\.", r"Full Filename is: "]) == 0:  # a zip is sent as it is
                    c.send("\r")
                c.expect("Select Transfer Protocol")
                c.send("8")
                c.expect(r"Log off after Transfer\?")
                c.send("N")
                c.expect("Control X to abort\n\r")
                with tempfile.TemporaryDirectory() as got:
                    self.assertEqual(c.receive(["rb"], got)[0], 0, walk)
                    c.expect("You have Downloaded %d files, Transfer complete!" % n)
                    name = os.path.basename(path)
                    with open(os.path.join(got, name), "rb") as f:
                        self.assertEqual(f.read(), board.file(path), walk)
                c.expect(FILES_PROMPT)
            # An upload of a caller of reach below 5 waits in the holding folder.
            c.send("U\r")
            c.expect("Filename to send to us: ")
            c.send("THANKS.TXT\r")
            c.expect("Select Transfer Protocol")
            c.send("8")
            c.expect(r"Log off after Transfer\?")
            c.send("N")
            c.expect("File Ready to recieve - Control X to abort")
            with tempfile.TemporaryDirectory() as mine:
                gift = b"Thank you for the board!\r\n"
                with open(os.path.join(mine, "THANKS.TXT"), "wb") as f:
                    f.write(gift)
                self.assertEqual(c.receive(["sb", "THANKS.TXT"], mine)[0], 0)
            c.expect("What is this file\\?")
            c.send("A thank-you note\r")
            c.expect(r"Thank you\.\.\.")
            c.expect(FILES_PROMPT)
            self.assertEqual(board.file("FILES/PRIVATE/THANKS.TXT"), gift)
            self.assertFalse(board.has("FILES/UPLOADS/THANKS.TXT"))
            c.send("\r")
            c.expect(MAIN)
            c.send("G")
            c.expect("Good Bye and God Bless!")
            c.close()
            self.assertEqual(len(board.file("DOWNLOAD.LOG")), 80 * (1 + len(entries)))  # a header, a record each

            # A dropped call costs a level for the next call, which M shows ...
            c = board.call(guest=False)
            log_on(c, "Ben", "Walker", "OLIVE7")
            main_menu(c)
            c.close(force=True)
            c = board.call(guest=False)
            c.send("Ben Walker\r")
            c.expect("Password")
            c.send("OLIVE7\r")
            c.expect("Your access level has been lowered")
            c.expect("Level 0:")
            main_menu(c)
            c.send("M")
            c.expect("Sorry, your access level does not open that command.")
            goodbye(c)
            self.assertEqual((board.record(2)["accessLevel"], board.record(2)["dropFlag"]), ("0", "0"))

            # ... and a good call on another day gives it back.
            board.set_field(2, "lastCallDate", (date.today() - timedelta(days=1)).strftime("%y%m%d"))
            c = board.call(guest=False)
            c.send("Ben Walker\r")
            c.expect("Password")
            c.send("OLIVE7\r")
            c.expect("Level 1: welcome!")
            main_menu(c)
            c.send("M")
            c.expect(r"Global READ or SURVEY of Messages\? \(R/S/N\)")
            c.send("N")
            c.expect(r"Directory command \(\\\.\) or Message Base name or \?:")
            c.send("\r")
            c.expect(MAIN)
            goodbye(c)
            self.assertEqual(board.record(2)["accessLevel"], "1")
            self.assertFalse(board.has("-ERRORS-.ERR"))


if __name__ == "__main__":
    unittest.main()
