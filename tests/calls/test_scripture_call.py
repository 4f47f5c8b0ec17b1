"""A caller in the scripture module: from the main menu to SEEKER, a verse looked up, a
word searched for over the New Testament, and back through the games menu."""

import os
import subprocess
import unittest

import pexpect

from board import BIN, SOURCE, Board
from callers import through_pages


class ScriptureCall(unittest.TestCase):
    def test_lookup_and_search_over_the_new_testament(self):
        with Board() as board:
            subprocess.run([os.path.join(SOURCE, "scripts", "build-kjv.sh"), os.path.join(board.dir, "SCRIPT"), BIN],
                           check=True, stdout=subprocess.DEVNULL)
            c = board.call()
            c.expect(r"colour \(Y/N\)")
            c.send("N")
            c.expect("Main menu command")
            c.send("B")
            c.expect("Welcome to SEEKER online Bible Search & Referance program")
            c.expect(r"KJV SEEKER - \(R\)eference, \(S\)earch, \(T\)ranslation")
            c.send("R")
            c.expect(r"Enter reference \(\? for Book list\)")
            c.send("JOHN 3:16\r")
            c.expect("JOHN 3:16 For God so loved the world, that he gave his only begotten Son,")
            c.expect("that whosoever believeth in him should not perish, but have everlasting")
            c.expect(r"Enter reference \(\? for Book list\)")
            c.send("\r")
            c.expect(r"\(T\)ranslation")
            c.send("S")
            c.expect("Enter the word or phrase you wish to look for:")
            c.send("Melchisedec\r")
            c.expect(r"Begin search with which book of the Bible  \(\? for list\)")
            c.send("MATTHEW\r")
            c.expect(r"Finish the search with which book  \(\? for list\)")
            c.send("REVELATION\r")
            c.expect(r"as verses are found\?")
            c.send("L")
            c.expect("List Refs")
            # 27 books of "Searching - " lines: the caller's screen pages.
            through_pages(c, r"Searching - HEBREWS\s+5:6,  5:10,  6:20,  7:1,  7:10,  7:11,  7:15,  7:17,  7:21,")
            through_pages(c, r"Done searching in \d+ seconds, with 9 references found\x07")
            c.expect(r"\(T\)ranslation")
            c.send("Q")
            c.expect("Quit")
            c.expect("Games menu command")
            c.send("\r")
            c.expect("Main menu command")
            c.send("G")
            c.expect(pexpect.EOF)
            self.assertFalse(board.has("-ERRORS-.ERR"))


if __name__ == "__main__":
    unittest.main()
