"""End-to-end runs of the built binary with the caller on the host's own connection:
DEVICE STDIO on a pseudo-terminal as a host's forkpty gives it (and on pipes), and
DEVICE DOOR32 on the telnet socket DOOR32.SYS names. They cover what comes before the
number is verified: the code-1 starts, an invalid number, the caller gone by end of
file, by the terminal's hang-up and by SIGHUP, an F10 sequence the caller sends, telnet
negotiation, 0xFF and the line ends of telnet clients."""
import signal
import time
import unittest

import harness
from host_lines import (DO, IAC, WILL, SocketCaller, StdioCaller, door32_sys,
                        fresh_terminal_modes)

PATIENCE = 30  # seconds for a prompt; only a hung run takes this long
# A person's pause before an answer: the door purges its input when it starts to read,
# so keys sent the moment a prompt arrives could be lost on a busy machine.
PAUSE = 0.5
F10 = "\x1b[21~"  # as xterm sends it
MENU = "<1,A,E>: "
DOOR32_MENU = "<A,E>: "
LOCAL_ONLY = "DOOR.SYS record"  # shown on the sysop's screen alone, never to the caller


def door_sys(rate="0", port="COM0:"):
    """A DOOR.SYS of a caller at the host's own terminal: COM0:, rate 0."""
    lines = [port, rate] + ["x"] * 7 + ["John Smith", "Springfield", "555-987-6543",
                                        "555-123-4567", "NOPE", "10"] + ["0"] * 37
    return "".join(line + "\r\n" for line in lines)


class HostLineRun(unittest.TestCase):
    def setUp(self):
        self.box = harness.Sandbox()
        self.addCleanup(self.box.close)

    def stdio_setup(self, extra=()):
        self.box.config(harness.line_config("STDIO", ["VERIFYBY TEXT", "EDITPHONE 1",
                                                      "EXITINFOPATH door.sys", *extra]))
        self.box.write("door.sys", door_sys())

    def stdio(self, pty=True):
        caller = StdioCaller(self.box, pty=pty).start()
        self.addCleanup(caller.close)
        return caller

    def socket_caller(self, comm_type=2, extra=(), config=None):
        caller = SocketCaller(self.box)
        self.addCleanup(caller.close)
        self.box.config(config or harness.line_config(
            "DOOR32", ["VERIFYBY TEXT", "VALIDCOMMAND true", "EXITINFOPATH door32.sys",
                       *extra]))
        self.box.write("door32.sys", door32_sys(comm_type=comm_type, handle=caller.handle))
        return caller.start()

    def answer(self, caller, prompt, keys):
        self.assertTrue(caller.read_until(prompt, PATIENCE), caller.data()[-2000:])
        time.sleep(PAUSE)
        caller.send(keys)

    def assertLastEntry(self, entry):
        log = [line for line in self.box.log_lines() if line]
        self.assertTrue(log[-1].endswith(entry), log[-4:])


class StdioTest(HostLineRun):
    def test_an_invalid_number_ends_with_code_14_and_the_terminal_is_put_back(self):
        self.stdio_setup()
        caller = self.stdio()
        self.answer(caller, MENU, "e\r")
        self.answer(caller, "Enter New Phone Number: ", "555-12x4\r")
        self.answer(caller, "Is this correct? ", "y\r")
        self.assertEqual(14, caller.wait(60), caller.data()[-2000:])
        self.assertIn(b"You entered an invalid number.", caller.data())
        # Raw while the door ran (the caller's keys were not echoed twice), and the
        # terminal's modes as they were found once it has gone.
        self.assertEqual(1, caller.data().count(b"555-12x4"))
        self.assertEqual(fresh_terminal_modes(), caller.terminal_modes())
        # No status screen, no local text, no reason on standard error: all of them
        # would reach the caller.
        self.assertNotIn(LOCAL_ONLY.encode(), caller.data())
        self.assertNotIn(b"\x1b[", caller.data())

    def test_the_caller_gone_ends_with_code_9(self):
        cases = [
            ("the terminal hung up", lambda caller: caller.hang_up(), True),
            ("SIGHUP from the host", lambda caller: caller.signal(signal.SIGHUP), True),
            ("end of file on a pipe", lambda caller: caller.hang_up(), False),
        ]
        for what, go, pty in cases:
            with self.subTest(what):
                self.stdio_setup()
                caller = self.stdio(pty=pty)
                self.assertTrue(caller.read_until(MENU, PATIENCE), caller.data())
                time.sleep(0.2)
                go(caller)
                self.assertEqual(9, caller.wait(60), caller.data()[-2000:])
                self.assertLastEntry("Lost Carrier John Smith")
                if not pty:
                    self.assertEqual(b"", caller.stderr)

    def test_an_f10_sequence_from_the_caller_is_only_input(self):
        self.stdio_setup()
        caller = self.stdio()
        self.answer(caller, MENU, F10 + "\r")
        # The menu comes again: the sequence was an answer, not a hot key.
        deadline = time.monotonic() + PATIENCE
        while caller.data().count(MENU.encode()) < 2 and time.monotonic() < deadline:
            caller.read_until(b"\x00never", 0.1)
        self.assertEqual(2, caller.data().count(MENU.encode()), caller.data()[-2000:])
        time.sleep(PAUSE)
        caller.send("a\r")
        self.assertEqual(5, caller.wait(60), caller.data()[-2000:])
        self.assertNotIn(b"SYS ERROR", caller.data())
        self.assertLastEntry("User Abort - John Smith")

    def test_a_call_back_on_stdio_ends_with_code_1_before_anything_else(self):
        self.box.config(harness.line_config("STDIO", ["EXITINFOPATH door.sys"]))
        self.box.write("door.sys", door_sys())
        caller = self.stdio()
        self.assertEqual(1, caller.wait(60))
        # The caller's terminal is told nothing: standard error is on it too.
        self.assertEqual(b"", caller.data())
        self.assertLastEntry("ERROR: DEVICE STDIO cannot call back: the caller is on the "
                             "BBS's own connection; set VERIFYBY TEXT")
        check = self.box.admin("check", "rg.cfg")
        self.assertEqual(1, check.code)
        self.assertIn("VERIFYBY is CALLBACK: ringstay ends the run with exit code 1", check.out)


class Door32Test(HostLineRun):
    def test_telnet_is_spoken_and_an_invalid_number_leaves_the_connection_to_the_host(self):
        caller = self.socket_caller()
        caller.send(bytes([IAC, DO, 1, IAC, DO, 24, IAC, WILL, 1]))
        self.assertTrue(caller.read_until(DOOR32_MENU, PATIENCE), caller.data())
        # Echo and go-ahead as a door's are, and nothing else.
        deadline = time.monotonic() + PATIENCE
        while len(caller.commands()) < 3 and time.monotonic() < deadline:
            caller.read_until(b"\x00never", 0.1)
        self.assertEqual({("WILL", 1), ("WONT", 24), ("DONT", 1)}, set(caller.commands()))
        self.assertIn(b"<E> Edit Phone #", caller.data())  # EDITPHONE is not given
        time.sleep(PAUSE)
        caller.send(b"e\r\x00")  # CR NUL, as a telnet client sends Enter
        self.answer(caller, "Enter New Phone Number: ", b"555\xff\xff12\r\n")
        self.assertTrue(caller.read_until(b"You entered 555\xff12", PATIENCE), caller.raw)
        self.assertIn(b"555\xff\xff12", bytes(caller.raw))  # 0xFF doubled on the wire
        self.answer(caller, "Is this correct? ", "y\r\n")
        self.assertEqual(14, caller.wait(60), caller.data()[-2000:])
        self.assertIn(b"You entered an invalid number.", caller.data())
        self.assertEqual(b"", caller.stdout)  # no local console
        # The door's end closed, not the connection: the host still reaches the caller.
        caller._door.sendall(b"back at the BBS")
        self.assertTrue(caller.read_until(b"back at the BBS", PATIENCE))
        self.assertEqual(door32_sys(handle=caller.handle).encode(), self.box.read("door32.sys"))

    def test_the_caller_gone_ends_with_code_9(self):
        caller = self.socket_caller()
        self.assertTrue(caller.read_until(DOOR32_MENU, PATIENCE), caller.data())
        caller.hang_up()
        self.assertEqual(9, caller.wait(60))
        self.assertLastEntry("Lost Carrier Ann Caller")

    def test_an_f10_sequence_from_the_caller_is_only_input(self):
        caller = self.socket_caller()
        self.answer(caller, DOOR32_MENU, F10 + "\r")
        deadline = time.monotonic() + PATIENCE
        while caller.data().count(DOOR32_MENU.encode()) < 2 and time.monotonic() < deadline:
            caller.read_until(b"\x00never", 0.1)
        self.assertEqual(2, caller.data().count(DOOR32_MENU.encode()), caller.data()[-2000:])
        time.sleep(PAUSE)
        caller.send("a\r")
        self.assertEqual(5, caller.wait(60), caller.data()[-2000:])
        self.assertNotIn(b"SYS ERROR", caller.data())
        self.assertLastEntry("User Abort - Ann Caller")

    def test_comm_type_0_is_standard_input_and_output(self):
        self.box.config(harness.line_config(
            "DOOR32", ["VERIFYBY TEXT", "VALIDCOMMAND true", "EXITINFOPATH door32.sys"]))
        self.box.write("door32.sys", door32_sys(comm_type=0, handle=0))
        caller = self.stdio()
        self.answer(caller, DOOR32_MENU, "a\r")
        self.assertEqual(5, caller.wait(60), caller.data()[-2000:])

    def test_what_cannot_be_served_ends_with_code_1_and_check_says_so(self):
        cases = [
            ("comm type 1", 1, ["VERIFYBY TEXT", "VALIDCOMMAND true"],
             "comm type 1 (a serial port) is not served by DEVICE DOOR32"),
            ("no VALIDCOMMAND", 2, ["VERIFYBY TEXT"],
             "DOOR32.SYS is never read back by the BBS: set VALIDCOMMAND"),
            ("a call-back", 2, ["VALIDCOMMAND true"], "DEVICE DOOR32 cannot call back"),
        ]
        for what, comm_type, extra, reason in cases:
            with self.subTest(what):
                caller = self.socket_caller(comm_type=comm_type, config=harness.line_config(
                    "DOOR32", ["EXITINFOPATH door32.sys", *extra]))
                self.assertEqual(1, caller.wait(60))
                self.assertEqual(b"", caller.raw)  # nothing reached the caller
                self.assertIn(reason, caller.stdout.decode())  # standard error
                log = [line for line in self.box.log_lines() if line]
                self.assertIn(reason, log[-1])
                check = self.box.admin("check", "rg.cfg")
                self.assertEqual(1, check.code, check.out)
                self.assertIn("exit code 1", check.out)


class Door32RecordTest(HostLineRun):
    def test_exitinfo_makes_and_shows_a_door32_sys(self):
        made = self.box.admin("exitinfo", "make", "door32.sys", "--layout", "door32", "--name",
                              "Ann Caller", "--baud", "0")
        self.assertEqual(0, made.code, made.err)
        self.assertIn("DOOR32.SYS written (11 lines", made.out)
        lines = self.box.read("door32.sys").decode().split("\r\n")
        self.assertEqual(["0", "0"], lines[:2])
        self.assertEqual("Ann Caller", lines[5])
        shown = self.box.admin("exitinfo", "show", "DOOR32.SYS")
        self.assertEqual(0, shown.code, shown.out)
        self.assertIn("DOOR32.SYS record, 11 lines", shown.out)
        self.assertIn('commType          "0" (standard input and output)', shown.out)
        self.assertIn("password          (none: this layout has no password field)", shown.out)
        refused = self.box.admin("exitinfo", "make", "d.sys", "--layout", "door32", "--name",
                                 "A", "--baud", "0", "--password", "x")
        self.assertEqual(2, refused.code)


if __name__ == "__main__":
    unittest.main()
