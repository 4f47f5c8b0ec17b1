"""Every call, however it ends, is booked: a caller registers and says goodbye, logs on
again and drops the line in the main menu, then logs on a third time and pays for the
dropped call with a level. USER.DAT and CALLER.LOG are read back byte by byte."""

import datetime
import re
import time
import unittest

import pexpect

from board import Board
from callers import log_on, register, say_goodbye

RECORD = 230


def field(record, offset, length):
    return record[offset:offset + length]


def put(record, offset, length, text):
    text = text.encode("latin-1")[:length].ljust(length, b" ")
    return record[:offset] + text + record[offset + length:]


def plus_four_months(day):
    month, year = day.month + 4, day.year
    if month > 12:
        month, year = month - 12, year + 1
    return "%02d%02d%02d" % (year % 100, month, day.day)


def booked(before, connect_minutes, today, dropped):
    """The record `before` as the goodbye module books a call of `connect_minutes` on a
    day it was already used (the registration's)."""
    r = put(before, 161, 6, today.strftime("%y%m%d"))
    total = int(field(before, 150, 10).split()[0] or 0)
    r = put(r, 150, 10, str(total + connect_minutes))
    minutes = int(field(before, 147, 3).split()[0] or 0)
    r = put(r, 147, 3, str(minutes + connect_minutes))
    chat = int(field(before, 144, 3).split()[0] or 0)
    r = put(r, 144, 3, str(chat))
    if dropped:
        r = put(r, 179, 1, "1")
    return r


def logged_on(before, today, level):
    """The record as the logon writes it back: expiry, the call counted, the speed."""
    r = put(before, 173, 6, plus_four_months(today))
    calls = int(field(before, 180, 4).split()[0] or 0)
    r = put(r, 180, 4, str(calls + 1))
    r = put(r, 191, 1, "2")
    r = put(r, 120, 1, str(level))
    return r


class CallBooking(unittest.TestCase):
    def assertBookedAsOneOf(self, actual, candidates, what):
        if actual not in candidates:
            diffs = [i for i in range(RECORD) if actual[i] != candidates[0][i]]
            self.fail("%s: bytes %s differ: %r against %r" % (
                what, diffs, actual[min(diffs):max(diffs) + 1], candidates[0][min(diffs):max(diffs) + 1]))

    def scenario(self, board, first, last, password, number):
        """Registers caller `number` of the board, then the dropped call and the penalty."""
        today = datetime.date.today()
        start = (number - 1) * RECORD
        c = board.call(guest=False)
        register(c, first, last, password)
        say_goodbye(c)
        users = board.file("USER.DAT")
        self.assertEqual(len(users), number * RECORD)
        registered = users[start:start + RECORD]
        self.assertEqual(field(registered, 20, 15), last.encode().ljust(15))
        level = int(field(registered, 120, 1))
        self.assertLessEqual(level, 4)

        # Call 2: log on, then the caller's line goes dead in the main menu.
        c = board.call(guest=False)
        log_on(c, first, last, password)
        c.expect(r"colour \(Y/N\)")
        c.send("N")
        c.expect("Main menu command")
        c.close(force=True)
        time.sleep(1)
        third = board.call(guest=False)  # waits out the goodbye of the dropped call
        after_drop = board.file("USER.DAT")[start:start + RECORD]
        on = logged_on(registered, today, level)
        self.assertBookedAsOneOf(after_drop, [booked(on, m, today, True) for m in (0, 1)],
                                 "after the dropped call")

        # Call 3: the penalty for the dropped call, BADLOG.INF and one level less.
        third.send("%s %s\r" % (first, last))
        third.expect("Password")
        third.send(password + "\r")
        badlog = board.file("BADLOG.INF").decode("latin-1").splitlines()[0].strip()
        third.expect(re.escape(badlog))
        say_goodbye(third)
        time.sleep(1)
        board.wait_listening()
        final = board.file("USER.DAT")[start:start + RECORD]
        self.assertEqual(field(final, 120, 1), str(max(level - 1, 0)).encode())
        penalised = put(logged_on(after_drop, today, max(level - 1, 0)), 179, 1, "0")
        self.assertBookedAsOneOf(final, [booked(penalised, m, today, False) for m in (0, 1)],
                                 "after the third call")
        self.assertEqual(board.file("USER.DAT")[:start], users[:start], "the other callers' records")

    def test_register_log_on_drop_and_pay_for_it_twice_on_one_board(self):
        with Board() as board:
            # The first caller of a board is its sysop; ours come after.
            sysop = board.call(guest=False)
            register(sysop, "ANNA", "SYSOP", "LAMP42")
            say_goodbye(sysop)
            self.scenario(board, "PETER", "PILGRIM", "NARROW", 2)
            self.scenario(board, "MARY", "MARTHA", "BETHANY", 3)

            log = board.file("CALLER.LOG")
            self.assertEqual(len(log) % 80, 0)
            records = [log[i:i + 80].decode("latin-1") for i in range(0, len(log), 80)]
            self.assertEqual(records[0], "8 7 (total records + total CALLS)".ljust(80))
            when = r" called at \d\d:\d\d:\d\d on \d\d-\d\d-\d\d\d\d"
            expected = [r" 1 ANNA SYSOP,1" + when + r"  \(New User\)"]
            for total, name in ((2, "PETER PILGRIM,2"), (5, "MARY MARTHA,3")):
                expected += [" %d %s%s  \\(New User\\)" % (total, name, when),
                             " %d %s%s " % (total + 1, name, when),
                             " %d %s%s " % (total + 2, name, when)]
            self.assertEqual(len(records), 8)
            for record, pattern in zip(records[1:], expected):
                self.assertRegex(record, "^" + pattern + r" *$")
            self.assertFalse(board.has("-ERRORS-.ERR"))


if __name__ == "__main__":
    unittest.main()
