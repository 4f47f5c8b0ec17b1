"""What callers do on the board, as the whole-call tests and benchmarks script it."""

import pexpect


def say_goodbye(c):
    """From anywhere before the main menu's prompt: through the colour question to G."""
    i = c.expect([r"colour \(Y/N\)", "Main menu command"])
    if i == 0:
        c.send("N")
        c.expect("Main menu command")
    c.send("G")
    c.expect("Please call again|God Bless")
    c.expect(pexpect.EOF)


def register(c, first, last, password):
    """A new caller: until the logon dialogues are in, the board lets every caller in."""


def log_on(c, first, last, password):
    """A known caller logs on by name and password."""
