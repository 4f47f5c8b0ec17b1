"""The message editor in whole calls: a caller writes a message to another from the
message reader, saves it and reads it back there; the caller it is addressed to is
told of it at logon and reads it in the reader."""

import os
import unittest

import pexpect

from board import Board
from callers import leave_the_reader, log_on, register

RECORD = 250
RECORD_USER = 230


def to_main_menu(c):
    c.expect(r"colour \(Y/N\)")
    c.send("N")
    c.expect("Main menu command")


def open_general(c):
    """From the reader's offer of a global read into the base GENERAL."""
    c.expect(r"Global READ or SURVEY of Messages\? \(R/S/N\) ")
    c.send("N")
    c.expect(r"Directory command \(\\\.\) or Message Base name or \?: ")
    c.send("general\r")
    c.expect(r"Selection\? or Return: ")


def read_first(c, header):
    c.send("R")
    c.expect(r"Read message \( 1 \) ##\+ or \*: ")
    c.send("1\r")
    c.expect(header)
    c.expect("Subject: Friday study")
    c.expect("The study moves to Friday,")
    c.expect("as ever.")
    leave_the_reader(c)
    c.send("G")
    c.expect(pexpect.EOF)


class MessageEditor(unittest.TestCase):
    def test_a_message_written_in_the_reader_reaches_its_addressee(self):
        with Board() as board:
            c = board.call(guest=False)
            register(c, "Peter", "Hill", "lamp")        # record 1
            to_main_menu(c)
            c.send("G")
            c.expect(pexpect.EOF)

            c = board.call(guest=False)
            register(c, "Ann", "Reader", "wick")        # record 2
            to_main_menu(c)
            c.send("M")
            open_general(c)
            c.send("E")
            c.expect("Message will be stored in: GENERAL")
            c.expect(r"To \(RETURN for all\): ")
            c.send("peter hill\r")
            c.expect("Subject: ")
            c.send("Friday study\r")
            c.expect(r"1\) ")
            # Typed past the width: the line ends at a blank without a line end.
            c.send("The study moves to Friday, " + "and we meet in the hall by the church "
                   + "as usual at seven o'clock as ever.\r")
            c.expect(r"\d\) ")
            c.send("\r")
            c.expect(r"\(Q\)uote:")
            c.send("S")
            c.expect("Message saved.")
            c.expect(r"Selection\? or Return: ")
            read_first(c, r"GENERAL Msg #: 1 of 1 To: PETER HILL,1 from ANN READER,2")

            msgs = board.file(os.path.join("MSGS", "GENERAL.MSG"))
            self.assertEqual(msgs[:RECORD].rstrip(), b" 1 <- Msg/lev -> 1")  # GENERAL is a level-1 base
            header = msgs[RECORD:2 * RECORD]
            self.assertEqual(header[29:67].rstrip(), b"PETER HILL,1")
            self.assertEqual(header[67:104].rstrip(), b"ANN READER,2")
            self.assertEqual(header[224:230], b"[sent]")
            self.assertEqual(board.file("USER.DAT")[185:187], b"1 ")
            self.assertTrue(board.has(os.path.join("NETMAIL", "GENERAL.NET")))

            c = board.call(guest=False)
            log_on(c, "Peter", "Hill", "lamp")
            c.expect(r"New Messages \(1\) waiting")
            to_main_menu(c)
            c.send("M")
            c.expect("You have 1 NEW messages waiting in the following Message Bases")
            c.expect(r"GENERAL  #1     from READER")
            c.expect("End of List")
            c.send(" ")
            open_general(c)
            read_first(c, r"GENERAL Msg #: 1 of 1 To: PETER HILL,1 from ANN READER,2")

            header = board.file(os.path.join("MSGS", "GENERAL.MSG"))[RECORD:2 * RECORD]
            self.assertNotEqual(header[224:230], b"[sent]", "read by its addressee")
            self.assertEqual(board.file("USER.DAT")[185:187], b"00")
            self.assertFalse(board.has("-ERRORS-.ERR"))

    def test_private_mail_written_in_wpriv_is_read_there_by_its_addressee(self):
        with Board() as board:
            for first, last, password in [("Peter", "Hill", "lamp"),    # record 1, the sysop
                                          ("Ann", "Reader", "wick")]:   # record 2
                c = board.call(guest=False)
                register(c, first, last, password)
                to_main_menu(c)
                c.send("G")
                c.expect(pexpect.EOF)

            c = board.call(guest=False)
            log_on(c, "Peter", "Hill", "lamp")
            to_main_menu(c)
            c.send("P")
            c.expect(r"Private mail command \(Return = main menu\)\?")
            c.send("W")
            c.expect("Message will be stored in: MAIL")
            c.expect(r"To \(CR = .*Sysop\): ")
            c.send("ann reader\r")
            c.expect("Subject: ")
            c.send("Lunch\r")
            c.expect(r"ASCII upload\? \(D/Y/N\) ")     # the sysop's level may upload
            c.send("N")
            c.expect(r"1\) ")
            c.send("Lunch on Sunday after the service?\r")
            c.expect(r"\d\) ")
            c.send("\r")
            c.expect(r"\(Q\)uote:")
            c.send("S")
            c.expect("Message saved.")
            c.expect(r"Private mail command \(Return = main menu\)\?")
            # Peter's own R finds nothing of Ann's.
            c.send("R")
            c.expect("There is no private mail for you.")
            c.expect(r"Private mail command")
            c.send("\r")
            c.expect("Main menu command")
            c.send("G")
            c.expect(pexpect.EOF)
            ann = RECORD_USER + 184
            self.assertEqual(board.file("USER.DAT")[ann:ann + 1], b"1")

            c = board.call(guest=False)
            log_on(c, "Ann", "Reader", "wick")
            c.expect(r"Private Mail \(1\) waiting, .*read Mail now\?")
            c.send("Y")
            c.expect(r"Private mail command \(Return = main menu\)\?")
            c.send("R")
            c.expect(r"#1  from PETER HILL,1  Lunch  \(new\)")
            c.expect(r"Private message #1  To: ANN READER,2  From: PETER HILL,1")
            c.expect(r"Lunch on Sunday after the service\?")
            c.expect(r"\(Q\)uit\?")
            c.send("Q")
            c.expect(r"Private mail command \(Return = main menu\)\?")
            c.send("\r")
            to_main_menu(c)
            c.send("G")
            c.expect(pexpect.EOF)

            header = board.file(os.path.join("MSGS", "MAIL.MSG"))[RECORD:2 * RECORD]
            self.assertNotEqual(header[224:230], b"[sent]", "read by its addressee")
            self.assertEqual(board.file("USER.DAT")[ann:ann + 1], b"0")
            self.assertFalse(board.has("-ERRORS-.ERR"))

if __name__ == "__main__":
    unittest.main()
