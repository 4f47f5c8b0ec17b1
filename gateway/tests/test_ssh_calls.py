"""Whole calls by SSH: Debian's OpenSSH client through the gateway to the board."""

import io
import os
import socket
import stat
import tempfile
import unittest

import pexpect

from gateway_board import GatewayBoard, SshCaller, nodes_board_with_ways_in, ssh_argv
import board as board_module
from callers import ask_for_zmodem_download, leave_the_reader, register, say_goodbye
from test_message_reader import post


class SshCall(unittest.TestCase):
    def test_a_caller_registers_reads_a_message_and_says_goodbye(self):
        with GatewayBoard() as board:
            c = board.ssh(dimensions=(24, 100))
            c.expect(r"\[ Version 7\.0   Jan\. 30, 1991 \]")
            c.expect("First & Last names:")
            register(c, "Sam", "Shell", "secret")
            # The terminal is 100 columns wide: the greeting is centred on that, whatever
            # width the caller gave at registration.
            c.expect(r"\n\r*( *)(Good \w+ SAM\. It's [^\r\n\x1b]*\.)")
            pad, greeting = c.match.group(1), c.match.group(2)
            self.assertEqual(len(pad), round((100 - len(greeting)) / 2))
            c.expect(r"colour \(Y/N\)")
            c.send("N")
            c.expect("Main menu command")
            post(board, "GENERAL", "PETER HILL,2", "SAM SHELL,1", "Over SSH", "The study moves to Friday.\n")
            c.send("M")
            c.expect(r"Global READ or SURVEY of Messages\? \(R/S/N\) ")
            c.send("N")
            c.expect(r"Message Base name or \?: ")
            c.send("general\r")
            c.expect(r"Selection\? or Return: ")
            c.send("R")
            c.expect(r"Read message \( 1 \) ##\+ or \*: ")
            c.send("1\r")
            c.expect("Subject: Over SSH")
            c.expect("The study moves to Friday.")
            leave_the_reader(c)
            c.send("G")
            c.expect("Please call again|God Bless")
            c.expect(pexpect.EOF)
            # The host key was made at the first start, for the board's user alone.
            mode = stat.S_IMODE(os.stat(os.path.join(board.dir, "SSHHOST.KEY")).st_mode)
            self.assertEqual(mode, 0o600)
            self.assertFalse(board.has("-ERRORS-.ERR"))

    def test_broken_clients_cost_their_own_connection_only(self):
        with GatewayBoard() as board:
            # One that never says a word, one that speaks no SSH, one that offers only an
            # algorithm we do not have: each is dropped, and the next caller is answered.
            silent = socket.create_connection(("127.0.0.1", board.ssh_port))
            garbage = socket.create_connection(("127.0.0.1", board.ssh_port))
            garbage.sendall(b"GET / HTTP/1.0\r\n\r\n" + bytes(range(256)) * 8)
            odd = pexpect.spawn("ssh", ["-p", str(board.ssh_port), "-F", "/dev/null",
                                        "-o", "KexAlgorithms=sntrup761x25519-sha512@openssh.com",
                                        "-o", "UserKnownHostsFile=" + board.known_hosts,
                                        "127.0.0.1"], timeout=20, encoding="latin-1")
            odd.expect(pexpect.EOF)
            garbage.settimeout(20)
            while garbage.recv(4096):
                pass
            c = board.ssh()
            say_goodbye(c)
            silent.close()
            garbage.close()


class SshUserLogon(unittest.TestCase):
    def test_a_board_users_ssh_name_and_password_log_that_user_on(self):
        with GatewayBoard() as board:
            c = board.ssh()
            c.expect("First & Last names:")
            register(c, "Sam", "Shell", "secret")
            c.expect(r"colour \(Y/N\)")
            c.send("N")
            c.expect("Main menu command")
            c.send("G")
            c.expect(pexpect.EOF)
            board.write_host_def("COM1 = modem 127.0.0.1:%d" % board.port,
                                 "COM2 = modem 127.0.0.1:%d" % board.second_port, "SSH USER LOGON = ON")

            # A wrong password is refused by SSH itself, try after try.
            c = board.ssh(user="sam.shell")
            for _ in range(3):
                c.expect("password: ")
                c.sendline("wrong")
            c.expect("Permission denied")
            c.expect(pexpect.EOF)

            # A name no record holds goes on to the board's own logon.
            c = board.ssh(user="new.caller")
            c.expect("First & Last names:")
            c.close()

            c = board.ssh(user="sam.shell")
            seen = io.StringIO()
            c.logfile_read = seen
            c.expect("password: ")
            c.sendline("secret")
            c.expect(r"First & Last names: SAM SHELL")
            c.expect(r"Password \*{6}")
            c.expect(r"Good \w+ SAM\.")
            c.expect(r"colour \(Y/N\)")
            c.send("N")
            c.expect("Main menu command")
            c.send("G")
            c.expect(pexpect.EOF)
            # The password went nowhere in the clear: not to the screen, not to the gateway's log.
            self.assertNotIn("SECRET", seen.getvalue().upper())
            self.assertNotIn(b"SECRET", board.file("gateway-ssh.out").upper())
            self.assertFalse(board.has("-ERRORS-.ERR"))


class SshTransfer(unittest.TestCase):
    def test_a_zmodem_download_arrives_byte_for_byte(self):
        with GatewayBoard() as board:
            # The psalm's place holds every byte value, telnet's IAC and CR NUL among them.
            with open(os.path.join(board.dir, "INFO", "2", "PSALM23.TXT"), "wb") as f:
                f.write(bytes(range(256)) * 64 + b"\r\0\r\n\xff\xff\r" * 100)
            c = SshCaller(board.ssh_port, board.known_hosts)
            c.expect(r"First & Last names:")
            register(c, "Anna", "Sysop", "LAMP42")
            ask_for_zmodem_download(c, "PSALM23.TXT")
            with tempfile.TemporaryDirectory() as got:
                status, _ = c.receive(["rz", "-b"], got)
                self.assertEqual(status, 0)
                c.expect("You have Downloaded 1 files, Transfer complete!")
                with open(os.path.join(got, "PSALM23.TXT"), "rb") as f:
                    self.assertEqual(f.read(), board.file("INFO/2/PSALM23.TXT"))
            c.expect(r"Download Filename or \?:")
            c.close()
            self.assertFalse(board.has("-ERRORS-.ERR"))


class SshOnNodes(unittest.TestCase):
    def test_two_ssh_callers_at_once_each_on_a_node_of_their_own(self):
        b = nodes_board_with_ways_in(board_module.free_port(), board_module.free_port())
        with b:
            callers = []
            for _ in range(2):
                argv = ssh_argv(b.ssh_port, b.known_hosts)
                c = pexpect.spawn(argv[0], argv[1:], timeout=40, encoding="latin-1")
                c.expect("First & Last names:")
                callers.append(c)
            for c in callers:
                c.send("\r")  # past the name prompt already seen
                say_goodbye(c)


if __name__ == "__main__":
    unittest.main()
