"""A whole call to the games: from the main menu to the games menu, a trial run of the
scripture quiz answered to the end, a talk with ECHO, and back to the games menu."""

import unittest

import pexpect

from board import Board


class Games(unittest.TestCase):
    def test_a_trial_run_of_the_quiz_then_echo_then_back_to_the_games_menu(self):
        with Board() as board:
            c = board.call()
            c.expect(r"colour \(Y/N\)")
            c.send("N")
            c.expect("Main menu command")
            c.send("E")
            c.expect("Games menu command")
            c.send("Q")
            c.expect("database of 3000")
            c.expect("Enter your choice - ")
            c.send("B")
            for n in range(1, 6):
                c.expect(r" Question # %d of 5 from " % n)
                c.expect(r"Enter your choice (?!-)")  # the prompt of an answer
                c.send("b")
                c.expect([r"B is Correct!  \S+", r"The correct answer is [ACD]  see \S+"])
                c.send(" ")
            c.expect("Enter your choice - ")   # the trial run counts nowhere: the main menu again
            c.send("C")
            c.expect("Games menu command")
            c.send("E")
            c.expect(r"HI\. I'M ECHO\.  WHAT'S YOUR PROBLEM\?")
            c.send("I am sad\r")
            c.expect("DID YOU COME TO ME BECAUSE YOU ARE SAD")
            c.send("hello there\r")
            c.expect(r"HELLO\. TELL ME WHAT IS ON YOUR MIND\.")
            c.send("bye\r")
            c.expect("Games menu command")
            c.send("M")
            c.expect("Main menu command")
            c.send("G")
            c.expect(pexpect.EOF)
            self.assertFalse(board.has("QUIZZER.SCR"))
            self.assertFalse(board.has("-ERRORS-.ERR"))


if __name__ == "__main__":
    unittest.main()
