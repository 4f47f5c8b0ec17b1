"""The board-list survey over a real line: the sysop of another board types BBS at the
name prompt, enters the board, and the next such caller's dump lists it in order."""

import os
import stat
import unittest

import pexpect

from board import Board


def survey(c, name, city, state):
    c.send("BBS\r")
    c.expect(r"Do you really wish to continue\?  \(Y/N\)")
    c.send("Y")
    for question, answer in [("NAME", name), ("City", city), ("State", state),
                             ("HIGHEST BAUD", "9600"), ("Phone Number", "(555)555-0100"),
                             ("Head Sysop", "Sam Hill"), ("computer brand", "ibm"),
                             ("BBS software", "wick"), ("NODE number", ""),
                             ("real name", "Sam Hill"), ("password you'd like", "KEEPOUT"),
                             ("address", "2 Oak Ave"), ("Zipcode", "55100"),
                             ("VOICE number", "555-555-0101"), ("exchange text files", "yes")]:
        c.expect(question)
        c.send(answer + "\r")
    for _ in range(8):
        c.expect(r"\(Y,S,N\)\? ")
        c.send("S")
    c.expect("Capcity in megabytes")
    c.send("300\r")
    c.expect("UPDATE the LIST")
    c.expect("Do you really wish to continue")
    c.send("Y")
    c.expect("Would you like the Latest update")
    c.send("Y")
    c.expect("hit ANY KEY")
    c.send(" ")
    c.expect("View the file again")
    dump = c.before
    c.send("N")
    c.expect("Thanks Again!")
    c.expect(pexpect.EOF)
    return dump


class BoardList(unittest.TestCase):
    def test_two_boards_surveyed_one_after_the_other_are_listed_in_order(self):
        with Board() as board:
            survey(board.call(guest=False), "Morning Star", "Fargo", "nd")
            dump = survey(board.call(guest=False), "Bethel", "Ames", "ia")
            names = [line[:20].strip() for line in dump.replace("\r", "").split("\n")
                     if line[:1].isalpha()]
            self.assertEqual(names, ["ABIDING VINE", "BETHEL", "CORNERSTONE", "LAMPSTAND",
                                     "MORNING STAR", "NARROW WAY"])
            self.assertNotIn("KEEPOUT", dump)
            path = os.path.join(board.dir, "WORK", "BBS-SYS.TXT")
            self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
            self.assertEqual(board.file("WORK/BBS-SYS.TXT").count(b"KEEPOUT"), 2)
            self.assertFalse(board.has("-ERRORS-.ERR"))


if __name__ == "__main__":
    unittest.main()
