"""A caller in the text search: registered, given the reach of two information
directories by the sysop, then T from the main menu, a phrase the demo board's texts
hold in two files, found with its context and then by file name only."""

import os
import unittest

import pexpect

from board import Board
from callers import log_on, register, say_goodbye, through_pages

RECORD = 230
REACH = 132  # the record's userFlag10: how many information directories are searched


def files_holding(board, phrase, directories=2):
    """The demo board's files in information directories 1 .. n that hold `phrase`."""
    held = []
    for k in range(1, directories + 1):
        folder = os.path.join(board.dir, "INFO", str(k))
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                if phrase.upper().encode() in f.read().upper():
                    held.append(name)
    return held


class TextSearchCall(unittest.TestCase):
    def test_a_phrase_in_two_demo_files_in_both_modes(self):
        with Board() as board:
            c = board.call(guest=False)
            register(c, "Ann", "Lampwick", "OLIVE7")
            say_goodbye(c)
            with open(os.path.join(board.dir, "USER.DAT"), "r+b") as users:
                users.seek(REACH)
                users.write(b"2")
            c = board.call(guest=False)
            log_on(c, "Ann", "Lampwick", "OLIVE7")
            c.expect(r"colour \(Y/N\)")
            c.send("N")
            c.expect("Main menu command")
            c.send("T")
            c.expect("< WICK Database >")
            c.expect(r"Enter search text \(CR or \?\):")
            held = files_holding(board, "lamp that is lit")
            self.assertEqual(held[:1] + held[-1:], ["RULES.TXT", "NEWCALLR.TXT"])
            self.assertEqual(files_holding(board, "lamp that"), held)
            c.send("lamp that is lit\r")
            # The caller's screen of 24 lines pages on the way.
            for line in [r"Searching \d+ files in Directory C:\\INFO\\1",
                         r"RULES.TXT ->and remember: a lamp that is lit is not put under a bushel.",
                         r"Searching \d+ files in Directory C:\\INFO\\2",
                         r"NEWCALLR.TXT ->remember that a lamp that is lit shows the way",
                         r"files searched in \d+ seconds - LAMP THAT IS LIT occurs in %d Files" % len(held),
                         r"Enter search text \(CR or \?\):"]:
                through_pages(c, line)
            c.send("x\r")
            through_pages(c, r"\(Xpert mode - filename only\)")
            through_pages(c, r"Enter search text \(CR or \?\):")
            c.send("LAMP THAT\r")
            for line in [r"RULES.TXT, ", r"NEWCALLR.TXT, ",
                         r"files searched in \d+ seconds - LAMP THAT occurs in %d Files" % len(held),
                         r"Enter search text \(CR or \?\):"]:
                through_pages(c, line)
            c.send("\r")
            c.expect("Main menu command")
            c.send("G")
            c.expect(pexpect.EOF)
            self.assertFalse(board.has("-ERRORS-.ERR"))


if __name__ == "__main__":
    unittest.main()
