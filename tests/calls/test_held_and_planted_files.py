"""A caller with the widest reach a caller below the sysop can have, over the board's
own telnet line: the board's working files and another caller's held upload are not
found, and a Zmodem upload from Debian's sz that names a folder, names a file that is
there already and asks to overwrite it keeps only its one new plain file."""

import os
import subprocess
import tempfile
import time
import unittest

from board import BIN, Board
from callers import log_on, register
from test_file_transfer import TelnetCaller


def dial(board, seconds=60):
    """A caller at the name prompt, once the board answers (it is busy while it says
    goodbye to the last one)."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        c = TelnetCaller(board.port)
        try:
            c.expect("First & Last names:")
            return c
        except (EOFError, TimeoutError):
            c.close()
            time.sleep(0.5)
    raise RuntimeError("the board never answered")


def held_upload_record(addressee, name, sender_number, sender):
    """A PUPLOAD.LOG entry: the 80-byte record of a private upload."""
    rec = ("%-5d" % addressee + "S" + name.ljust(13) + "%5d" % 1 + "261225" + "2400 " + sender.ljust(12) +
           ("%-5d" % sender_number) + "for your eyes only".ljust(28))
    return rec.encode("latin-1")


class HeldAndPlantedFiles(unittest.TestCase):
    def test_reach_nine_finds_no_held_or_working_file_and_a_planting_upload_keeps_one_new_file(self):
        with Board() as board:
            c = dial(board)
            register(c, "Anna", "Caller", "LAMP42")
            c.expect(r"colour \(Y/N\)")
            c.send("N")
            c.expect("Main menu command")
            c.send("G")
            c.expect("Please call again|God Bless")
            c.close()

            with open(os.path.join(board.dir, "WORK", "BBS-SYS.TXT"), "wb") as f:
                f.write(b"Joe Smith + secret9 - 1 Elm St\r\n")
            with open(os.path.join(board.dir, "FILES", "PRIVATE", "FORBOB.TXT"), "wb") as f:
                f.write(b"for Bob alone\r\n")
            with open(os.path.join(board.dir, "PUPLOAD.LOG"), "wb") as f:
                f.write(b" 2".ljust(80) + held_upload_record(2, "FORBOB.TXT", 3, "CAROL"))
            with open(os.path.join(board.dir, "FILES", "UPLOADS", "VICTIM.TXT"), "wb") as f:
                f.write(b"victim\r\n")

            c = dial(board)
            # The next call: an ordinary caller with the widest file reach, Zmodem by default.
            for field, value in (("accessLevel", "1"), ("userFlag10", "9"), ("defaultProtocol", "9")):
                subprocess.run([os.path.join(BIN, "userfile"), board.dir, "set", "1", field, value], check=True,
                               stdout=subprocess.DEVNULL)
            log_on(c, "Anna", "Caller", "LAMP42")
            c.expect(r"colour \(Y/N\)")
            c.send("N")
            c.expect("Main menu command")
            c.send("F")
            for name in ("BBS-SYS.TXT", "FORBOB.TXT"):
                c.expect(r"Download Filename or \?:")
                c.send(name + "\r")
                c.expect("Sorry, file not found in Text or Download Directories")

            c.expect(r"Download Filename or \?:")
            c.send("U\r")
            c.expect("Filename to send to us:")
            c.send("GOOD.TXT\r")
            c.expect(r"Send to PRIVATE area\?")
            c.send("N")
            c.expect(r"Log off after Transfer\?")
            c.send("N")
            c.expect("Control X to abort\n\r")
            with tempfile.TemporaryDirectory() as sent:
                os.makedirs(os.path.join(sent, "1"))
                for name, data in (("1/PUBLISH.TXT", b"published unreviewed"), ("VICTIM.TXT", b"overwritten"),
                                   ("GOOD.TXT", b"a good plain file\r\n")):
                    with open(os.path.join(sent, name), "wb") as f:
                        f.write(data)
                c.receive(["sz", "-y", "-f", "1/PUBLISH.TXT", "VICTIM.TXT", "GOOD.TXT"], sent)
            c.expect("VICTIM.TXT not kept: a file of that name is here already")
            c.expect("You have uploaded 1 files, Thank you for the Upload!")
            c.expect(r"What is this file\?")
            c.send("A good plain file\r")
            c.expect(r"Thank you\.\.\.")
            c.expect(r"Download Filename or \?:")
            c.send("G\r")
            c.expect("Please call again|God Bless")
            c.close()

            self.assertNotIn("secret9", c.text)
            self.assertNotIn("for Bob alone", c.text)
            uploads = os.path.join(board.dir, "FILES", "UPLOADS")
            self.assertEqual(sorted(os.listdir(uploads)), ["GOOD.TXT", "VICTIM.TXT"])
            self.assertEqual(board.file("FILES/UPLOADS/VICTIM.TXT"), b"victim\r\n")
            self.assertEqual(board.file("FILES/UPLOADS/GOOD.TXT"), b"a good plain file\r\n")
            work = os.path.join(board.dir, "WORK")
            self.assertEqual([d for d in os.listdir(work) if os.path.isdir(os.path.join(work, d))], [])
            log = board.file("UPLOAD.LOG")
            self.assertEqual(len(log), 160)
            self.assertEqual(log[80 + 6:80 + 19].rstrip(), b"GOOD.TXT")


if __name__ == "__main__":
    unittest.main()
