#!/usr/bin/python3
"""A whole call through the real programs: WICK answers the emulated modem on a
loopback port, a telnet client calls in, the main menu and the games menu hand the
call on, a module not installed is reported, and G ends the call in WBYE.

Usage: whole_call.py BIN-DIR SOURCE-DIR
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import pexpect


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    bin_dir, source_dir = sys.argv[1], sys.argv[2]
    board = tempfile.mkdtemp(prefix="board-call-")
    wick = None
    try:
        shutil.copytree(os.path.join(source_dir, "board"), board, dirs_exist_ok=True)
        for name in os.listdir(bin_dir):
            shutil.copy(os.path.join(bin_dir, name), board)
        if os.path.exists(os.path.join(board, "WSEARCH.OVL")):
            os.remove(os.path.join(board, "WSEARCH.OVL"))
        port, second = free_port(), free_port()
        with open(os.path.join(board, "HOST.DEF"), "w") as f:
            f.write(f"COM1 = modem 127.0.0.1:{port}\nCOM2 = modem 127.0.0.1:{second}\n")
        wick = subprocess.Popen(["./WICK", "--headless"], cwd=board,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        call = None
        for _ in range(50):  # until the modem listens: 10 s at most
            call = pexpect.spawn(f"telnet 127.0.0.1 {port}", timeout=20, encoding="latin-1")
            if call.expect(["Would you like ANSI colour", "refused", pexpect.EOF]) == 0:
                break
            call.close()
            call = None
            time.sleep(0.2)
        assert call is not None, "the board never answered"
        call.send("y")
        call.expect("Yes")
        call.expect("\x1b\\[1;33mM\x1b\\[0m  Message bases")  # the colours are on
        call.expect("Main menu command")
        call.send("e")
        call.expect("GAMES AND PROGRAMS")
        call.expect("Games menu command")
        call.send("\r")
        call.expect("MAIN MENU")
        call.expect("Main menu command")
        call.send("t")
        call.expect("Sorry, WSEARCH.OVL is not installed on this board.")
        call.expect("Main menu command")
        call.send("g")
        call.expect("Please call again")
        call.expect(pexpect.EOF, timeout=20)
        with open(os.path.join(board, "-ERRORS-.ERR"), encoding="latin-1") as f:
            log = f.read()
        assert "Main Menu Error 53  in line" in log, log
        assert wick.poll() is None, "WICK should be waiting for the next call"
        print("whole call: menu, games menu, missing module, goodbye: OK")
    finally:
        if wick:
            wick.terminate()
            try:
                wick.wait(timeout=10)
            except subprocess.TimeoutExpired:
                wick.kill()
        shutil.rmtree(board, ignore_errors=True)


if __name__ == "__main__":
    main()
