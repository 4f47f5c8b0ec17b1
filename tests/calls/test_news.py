"""The information module over a real line: I from the main menu, the news read page
by page, an archived text unpacked and shown, and back to the main menu."""

import os
import unittest

import pexpect

from board import Board


class News(unittest.TestCase):
    def test_the_news_is_read_through_its_pages_and_the_caller_goes_back(self):
        with Board() as board:
            c = board.call()
            c.expect(r"colour \(Y/N\)")
            c.send("N")
            c.expect("Main menu command")
            c.send("I")
            c.expect(r"Directory command \(\\\.\) or Filename or \?:")
            c.send("NEWS\r")
            c.expect("Lamplit Board News - December")
            pages = 0
            while True:
                i = c.expect([r"\[more\]", "End of the news."])
                if i == 1:
                    break
                pages += 1
                c.send(" ")
            self.assertGreaterEqual(pages, 2)
            c.expect(r"\(file can be downloaded\)")
            c.expect(r"\[more\]")
            c.send(" ")
            c.expect(r"Directory command \(\\\.\) or Filename or \?:")
            c.send("\r")
            c.expect("Main menu command")
            c.send("G")
            c.expect(pexpect.EOF)
            self.assertFalse(board.has("-ERRORS-.ERR"))


if __name__ == "__main__":
    unittest.main()
