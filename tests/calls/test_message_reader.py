"""The message reader in a whole call: a registered caller goes M from the main menu,
is told of a private message waiting, reads it in its base, and the files show the
reading counted and the message received."""

import datetime
import os
import subprocess
import unittest

import pexpect

from board import Board
from callers import leave_the_reader, log_on, register, say_goodbye

HEADER = 250


def post(board, stem, sender, addressee, subject, text):
    subprocess.run([os.path.join(board.dir, "msgbase"), os.path.join(board.dir, "MSGS"), "post",
                    stem, "0", sender, addressee, subject, os.path.join(board.dir, "NETMAIL")],
                   input=text.encode(), check=True, capture_output=True, timeout=30)


class MessageReader(unittest.TestCase):
    def test_a_caller_reads_a_private_message_and_it_is_marked_received(self):
        with Board() as board:
            c = board.call(guest=False)
            register(c, "Ann", "Reader", "lamp")
            c.expect(r"colour \(Y/N\)")
            c.send("N")
            c.expect("Main menu command")
            post(board, "GENERAL", "PETER HILL,2", "ANN READER,1", "For your eyes",
                 "Dear Ann,\nthe study moves to Friday.\n")
            # The count of messages waiting, raised as the editor raises it.
            with open(os.path.join(board.dir, "USER.DAT"), "r+b") as users:
                users.seek(185)
                users.write(b"1 ")
            c.send("M")
            c.expect("You have 1 NEW messages waiting in the following Message Bases")
            c.expect(r"GENERAL  #1     from HILL on \d\d-\d\d-20\d\d subj For your eyes")
            c.expect("End of List")
            c.send(" ")
            c.expect(r"Global READ or SURVEY of Messages\? \(R/S/N\) ")
            c.send("N")
            c.expect(r"Directory command \(\\\.\) or Message Base name or \?: ")
            c.send("general\r")
            c.expect(r"Current Message Base GENERAL Contains 1 Message\(s\)")
            c.expect(r"Selection\? or Return: ")
            c.send("R")
            c.expect(r"Read message \( 1 \) ##\+ or \*: ")
            c.send("1\r")
            c.expect(r"GENERAL Msg #: 1 of 1 To: ANN READER,1 from PETER HILL,2")
            c.expect(r"\[not rcvd\] Times read: 1")
            c.expect("Subject: For your eyes")
            c.expect("the study moves to Friday.")
            leave_the_reader(c)
            c.send("G")
            c.expect(pexpect.EOF)

            msgs = board.file(os.path.join("MSGS", "GENERAL.MSG"))
            header = msgs[HEADER:2 * HEADER]
            today = datetime.date.today().strftime("%m-%d-%y").encode()
            self.assertEqual(header[224:232], today)
            self.assertEqual(header[244:249], b" 2   ")
            self.assertEqual(board.file(os.path.join("MSGS", "GENERAL.LMR"))[:8], b" 1      ")
            self.assertEqual(board.file("USER.DAT")[185:187], b"00")
            self.assertFalse(board.has("-ERRORS-.ERR"))

    def test_the_global_read_takes_the_new_messages_of_two_bases_in_file_order(self):
        with Board() as board:
            c = board.call(guest=False)
            register(c, "Ben", "Global", "lamp")
            say_goodbye(c)
            for stem in ("GENERAL", "TEENS"):
                post(board, stem, "PETER HILL,2", "*ALL*", "Old in " + stem, "From last year.\n")
                # Dated before the caller's last call, as a message from last year is.
                path = os.path.join(board.dir, "MSGS", stem + ".MSG")
                with open(path, "r+b") as f:
                    f.seek(HEADER + 9)
                    f.write(b"900101")
                post(board, stem, "PETER HILL,2", "*ALL*", "New in " + stem, "Fresh news.\n")
            c = board.call(guest=False)
            log_on(c, "Ben", "Global", "lamp")
            c.expect(r"colour \(Y/N\)")
            c.send("N")
            c.expect("Main menu command")
            c.send("M")
            c.expect(r"Global READ or SURVEY of Messages\? \(R/S/N\) ")
            c.send("R")
            c.expect(r"\(A\)bort base - \(S\)kip message - \(Q\)uit global")
            c.expect(r"Read GENERAL  Base\? 2/\d+ \(Y/N/Q\) ")
            c.send("Y")
            c.expect(r"GENERAL Msg #: 2 of 2 To: \*ALL\* from PETER HILL,2")
            c.expect("Subject: New in GENERAL")
            c.expect(r"\( last message \)")
            c.expect(r"\(Q\)uit, \(W\)idth")
            c.send("N")
            c.expect("Next")
            c.send("N")                   # on to the next base
            while True:
                c.expect(r"Read (\w+) [-a-z]* ?Base\?")
                if c.match.group(1) == "TEENS":
                    break
                self.assertIn(c.match.group(1), ("PRAYER", "MENS"))
                c.send("N")
            c.send("Y")
            c.expect(r"TEENS Msg #: 2 of 2")
            c.expect("Subject: New in TEENS")
            c.expect(r"\(Q\)uit, \(W\)idth")
            c.send("Q")
            c.expect(r"Current Message Base TEENS Contains 2 Message\(s\)")
            c.expect(r"Selection\? or Return: ")
            c.send("\r")
            c.expect("Main menu command")
            c.send("G")
            c.expect(pexpect.EOF)
            self.assertEqual(board.file(os.path.join("MSGS", "GENERAL.LMR"))[:8], b" 2      ")
            self.assertEqual(board.file(os.path.join("MSGS", "TEENS.LMR"))[:8], b" 2      ")
            self.assertFalse(board.has("-ERRORS-.ERR"))


if __name__ == "__main__":
    unittest.main()
