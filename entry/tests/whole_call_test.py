#!/usr/bin/python3
"""Whole calls into WICK: a new caller registers over the telnet line and reaches
the main menu; a second call logs on by name and password and sees the statistics
line; a third comes through a socat front end whose command line carries
"name,record;password". Every wait is bounded."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import pexpect

BIN_DIR, SOURCE_DIR = sys.argv[1], sys.argv[2]
WAIT = 20  # seconds any one expected text may take


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def lay_out_board(port):
    board = tempfile.mkdtemp(prefix="wick-call-")
    for name in os.listdir(os.path.join(SOURCE_DIR, "board")):
        src = os.path.join(SOURCE_DIR, "board", name)
        if os.path.isfile(src):
            shutil.copy(src, board)
    for name in os.listdir(BIN_DIR):
        shutil.copy(os.path.join(BIN_DIR, name), board)
    with open(os.path.join(board, "HOST.DEF"), "w") as f:
        f.write("COM1 = modem 127.0.0.1:%d\r\nCOM2 = modem 127.0.0.1:%d\r\n" % (port, free_port()))
    return board


def call(port):
    """A telnet caller, once the board answers on `port`."""
    deadline = time.time() + WAIT
    while True:
        c = pexpect.spawn("telnet 127.0.0.1 %d" % port, timeout=WAIT, encoding="latin-1")
        try:
            c.expect("First & Last names:")
            return c
        except (pexpect.EOF, pexpect.TIMEOUT):
            c.close()
            if time.time() > deadline:
                raise
            time.sleep(0.5)


def goodbye(c):
    c.expect("Would you like ANSI colour")
    c.send("N")
    c.expect("Main menu command")
    c.send("G")
    c.expect(pexpect.EOF)
    c.close()


def register(port):
    c = call(port)
    c.send("\r")
    c.expect("Are you a new user\\?")
    c.send("Y")
    c.expect("Do You wish to register now\\?")
    c.send("Y")
    for question, answer in [("Firstname", "John"), ("Lastname", "Doe"), ("Password", "lamp42"),
                             ("Enter Password again to match", "lamp42"), ("Address", "1 Main St"),
                             ("City", "Springfield"), ("State \\(XX\\)", "IL"),
                             ("Zipcode", "62701"), ("Phone Number", "217-555-1234"),
                             ("Birthdate", "12-31-60")]:
        c.expect("Enter your " + question + ".*:")
        c.send(answer + "\r")
    c.expect("\\(M\\)ale or \\(F\\)emale")
    c.send("M")
    c.expect("\\(CR=skip\\)")
    c.send("\r")
    for _ in range(3):
        c.expect("CR=\\[")
        c.send("\r")
    c.expect("Choose a number")
    c.send("5")
    c.expect("Do you wish to make any changes\\?")
    c.send("N")
    for _ in range(4):
        c.expect("Do you agree with this\\?")
        c.send("Y")
    c.expect("For faster logins, Use --> JOHN DOE,1")
    goodbye(c)


def log_on_by_name(port):
    c = call(port)
    c.send("john doe\r")
    c.expect("Password")
    c.send("lamp42\r")
    c.expect("Good (morning|afternoon|evening) JOHN\\.")
    c.expect("Caller # 2 You've logged")
    goodbye(c)


def front_end_call(board):
    """socat answers the call and starts WICK with the caller on its standard
    input and output and the logon answer on its command line."""
    with open(os.path.join(board, "HOST.DEF"), "w") as f:
        f.write("COM1 = stdio\r\n")
    script = os.path.join(board, "front-end.sh")
    with open(script, "w") as f:
        f.write("#!/bin/sh\nexec ./WICK --headless 1 2400 0 'JOHN DOE,1;LAMP42'\n")
    os.chmod(script, 0o755)
    port = free_port()
    socat = subprocess.Popen(["socat", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr" % port,
                              "EXEC:./front-end.sh"], cwd=board)
    try:
        deadline = time.time() + WAIT
        while True:
            try:
                s = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
                break
            except OSError:
                if time.time() > deadline:
                    raise
                time.sleep(0.2)
        seen = b""

        def expect(text):
            nonlocal seen
            end = time.time() + WAIT
            while text.encode() not in seen:
                if time.time() > end:
                    raise AssertionError("waited for %r, saw %r" % (text, seen[-400:]))
                chunk = s.recv(4096)
                if not chunk:
                    raise AssertionError("call ended waiting for %r, saw %r" % (text, seen[-400:]))
                seen += chunk
            seen = seen[seen.index(text.encode()) + len(text):]

        expect("Good ")
        expect("Caller # 3 You've logged")
        expect("Would you like ANSI colour")
        s.sendall(b"N")
        expect("Main menu command")
        s.sendall(b"G")
        s.close()
        assert b"First & Last names:" not in seen
    finally:
        socat.wait(timeout=WAIT)


def main():
    port = free_port()
    board = lay_out_board(port)
    wick = subprocess.Popen(["./WICK", "--headless"], cwd=board, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        register(port)
        log_on_by_name(port)
    finally:
        wick.terminate()
        wick.wait(timeout=WAIT)
    try:
        front_end_call(board)
        with open(os.path.join(board, "USER.DAT"), "rb") as f:
            users = f.read()
        assert len(users) == 230 and users[229:230] == b"$", users
        assert users[180:184] == b"3   ", users[180:184]
        assert os.stat(os.path.join(board, "USER.DAT")).st_mode & 0o777 == 0o600
        with open(os.path.join(board, "CALLER.LOG"), "rb") as f:
            log = f.read()
        assert len(log) == 4 * 80, len(log)
        assert log[:80].rstrip() == b"4 3 (total records + total CALLS)", log[:80]
        assert b"(New User)" in log[80:160]
        print("three calls: registered, logged on by name, logged on from the front end")
    finally:
        shutil.rmtree(board, ignore_errors=True)


if __name__ == "__main__":
    main()
