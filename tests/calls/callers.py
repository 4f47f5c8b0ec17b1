"""What callers do on the board, as the whole-call tests and benchmarks script it."""

import pexpect


def say_goodbye(c, eol="\r"):
    """From anywhere before the main menu's prompt: past the logon as a guest when it
    is still to come, through the colour question to G. `eol` is what the caller's
    program sends for the return key."""
    steps = [(r"First & Last names:", eol),         # an empty name: the new-user question
             (r"\rPassword ", eol),                 # a name from a front end: no password
             (r"Are you a new user\?", "Y"),
             (r"Do You wish to register now\?", "N"),  # look around unregistered
             (r"colour \(Y/N\)", "N"),
             (r"Main menu command", None)]
    while True:
        i = c.expect([pattern for pattern, _ in steps])
        if steps[i][1] is None:
            break
        c.send(steps[i][1])
    c.send("G")
    c.expect("Please call again|God Bless")
    c.expect(pexpect.EOF)


def leave_the_reader(c):
    """At the reply question after a message: no reply, then Return at the message and
    base prompts, back to the main menu's prompt."""
    c.expect(r"Reply\?  \(Y/N\)")
    c.send("N")
    c.expect(r"Read message \( 1 \) ##\+ or \*: ")
    c.send("\r")
    c.expect(r"Selection\? or Return: ")
    c.send("\r")
    c.expect("Main menu command")


def register(c, first, last, password, eol="\r", role=None, before_store=None, stored=True):
    """A new caller at the name prompt registers (a man; `role` the church role's key,
    none skips it); the board then greets the new user with the record number to log
    on by. `before_store` is called when every answer is given and only the last (no
    changes) is still to come; with `stored` False the caller is left at the
    policies, the greeting not waited for."""
    c.send(eol)
    c.expect(r"Are you a new user\?")
    c.send("Y")
    c.expect(r"Do You wish to register now\?")
    c.send("Y")
    for question, answer in [("Firstname", first), ("Lastname", last), ("Password", password),
                             ("Enter Password again to match", password), ("Address", "1 Main St"),
                             ("City", "Springfield"), (r"State \(XX\)", "IL"),
                             ("Zipcode", "62701"), ("Phone Number", "217-555-1234"),
                             ("Birthdate", "12-31-60")]:
        c.expect("Enter your " + question + ".*:")
        c.send(answer + eol)
    c.expect(r"\(M\)ale or \(F\)emale")
    c.send("M")
    c.expect(r"\(CR=skip\)")
    c.send(role or eol)
    for _ in range(3):                  # width, lines, nulls: the defaults
        c.expect(r"CR=\[")
        c.send(eol)
    c.expect("Choose a number")
    c.send("5")
    c.expect(r"Do you wish to make any changes\?")
    if before_store:
        before_store()
    c.send("N")
    for _ in range(4):
        c.expect(r"Do you agree with this\?")
        c.send("Y")
    if stored:
        c.expect("For faster logins, Use --> %s %s," % (first.upper(), last.upper()))


def ask_for_zmodem_download(c, name):
    """A new sysop just registered goes to the file transfers and asks for `name` by
    Zmodem; the board is about to send it."""
    c.expect(r"colour \(Y/N\)")
    c.send("N")
    c.expect("Main menu command")
    c.send("F")
    c.expect(r"Download Filename or \?:")
    c.send(name + "\r")
    c.expect(r"CR to skip it\.\.\.")
    c.send("\r")
    c.expect("Select Transfer Protocol")
    c.send("9")
    c.expect(r"Log off after Transfer\?")
    c.send("N")
    c.expect("Control X to abort\n\r")


def log_on(c, first, last, password, eol="\r"):
    """A known caller at the name prompt logs on by name and password."""
    c.send("%s %s%s" % (first, last, eol))
    c.expect("Password")
    c.send(password + eol)
    c.expect(r"Good (morning|afternoon|evening) %s\." % first.upper())


def through_pages(c, pattern, pages=10):
    """Waits for `pattern`, answering the "[more]" pauses of a full screen on the way."""
    for _ in range(pages):
        if c.expect([r"\[more\]", pattern]) == 1:
            return
        c.send(" ")
    raise AssertionError("not seen within %d pages: %s" % (pages, pattern))
