"""End to end: a telnet BBS's caller verified by a texted code. The door runs on the
host's own connection with a DOOR32.SYS, on a pseudo-terminal as forkpty gives it
(comm type 0) and on the telnet socket it names (comm type 2); the code goes out through
the shipped gammu-smsd example and Debian's gammu-smsd over gammu's dummy phone, and the
test reads it from the message the gateway sent and types it, as the caller would from
his phone."""
import os
import re
import stat
import time
import unittest

import harness
from gammu_gateway import GammuGateway
from host_lines import SocketCaller, StdioCaller, door32_sys

PATIENCE = 60  # seconds; only a guard against a hang
MENU = "<A,E>: "
NUMBER = "5552345678"
CODE_PROMPT = "Enter the code (Enter alone for a new one): "

# What the host's own update would be given: the arguments, one a line.
VALIDATE = "#!/bin/sh\nprintf '%s\\n' \"$@\" > validated.txt\n"


class TextOnHostLineRun(unittest.TestCase):
    def setUp(self):
        self.box = harness.Sandbox()
        self.addCleanup(self.box.close)
        self.gateway = GammuGateway()
        self.addCleanup(self.gateway.stop)
        self.box.write("validate.sh", VALIDATE)
        os.chmod(self.box.path("validate.sh"), stat.S_IRWXU)

    def configure(self, comm_type, handle):
        self.box.config(harness.line_config("DOOR32", [
            "VERIFYBY TEXT", "TEXTCOMMAND " + self.gateway.text_command,
            "VALIDCOMMAND ./validate.sh {user} {security}", "EXITINFOPATH door32.sys",
            "USERDIR users.dir", "SECLEVEL 50", "SYSNAME1 Test BBS"]))
        self.door32 = door32_sys(comm_type=comm_type, handle=handle)
        self.box.write("door32.sys", self.door32)

    def answer(self, caller, prompt, keys, count=1):
        """Types keys once the prompt has come count times."""
        deadline = time.monotonic() + PATIENCE
        while caller.data().count(prompt.encode()) < count:
            self.assertLess(time.monotonic(), deadline, caller.data()[-2000:])
            caller.read_until(b"\x00never", 0.1)
        time.sleep(0.5)  # a person's pause: the door purges its input as it starts to read
        caller.send(keys)

    def type_number(self, caller):
        self.answer(caller, MENU, "e\r")
        self.answer(caller, "Enter New Phone Number: ", NUMBER + "\r")
        self.answer(caller, "Is this correct? ", "y\r")

    def code_sent(self):
        message = self.gateway.wait_for_message(timeout=PATIENCE)
        self.assertEqual("+1" + NUMBER, message.number)
        match = re.fullmatch(r"(\d{6}) is your code for Test BBS", message.text)
        self.assertTrue(match, message.text)
        return match.group(1)

    def assertValidated(self, caller, code):
        self.assertEqual(0, caller.wait(PATIENCE), caller.data()[-2000:])
        log = self.box.read("ringstay.log").decode("cp437")
        self.assertIn("User Validated - Ann Caller at +1" + NUMBER, log.splitlines()[-1])
        self.assertNotIn(code, log)
        self.assertEqual(["7", "50"], self.box.read("validated.txt").decode().split())
        self.assertEqual(NUMBER.encode(), self.box.read("users.dir")[:10])
        # The host's record is left as the host wrote it.
        self.assertEqual(self.door32.encode(), self.box.read("door32.sys"))


class TextOnHostLineTest(TextOnHostLineRun):
    def test_a_caller_on_a_pseudo_terminal_is_validated_by_the_code_gammu_sent(self):
        self.configure(comm_type=0, handle=0)
        caller = StdioCaller(self.box, pty=True).start()
        self.addCleanup(caller.close)
        self.type_number(caller)
        code = self.code_sent()
        self.answer(caller, CODE_PROMPT, code + "\r")
        self.assertValidated(caller, code)

    def test_a_telnet_caller_asks_for_a_new_code_mistypes_it_then_is_validated(self):
        caller = SocketCaller(self.box)
        self.addCleanup(caller.close)
        self.configure(comm_type=2, handle=caller.handle)
        caller.start()
        self.type_number(caller)
        first = self.code_sent()
        self.answer(caller, CODE_PROMPT, "\r\n")  # Enter alone: a new code
        second = self.code_sent()
        wrong = "%06d" % ((int(second) + 1) % 1000000)
        self.answer(caller, CODE_PROMPT, wrong + "\r\n", count=2)
        # The first code was replaced: it no longer counts.
        if first != second:
            self.answer(caller, CODE_PROMPT, first + "\r\n", count=3)
            self.answer(caller, CODE_PROMPT, second + "\r\n", count=4)
        else:
            self.answer(caller, CODE_PROMPT, second + "\r\n", count=3)
        self.assertValidated(caller, second)
        self.assertEqual(2 if first != second else 1,
                         caller.data().count(b"That is not the code."))

    def test_a_wrong_code_three_times_is_not_validated_and_nothing_is_recorded(self):
        self.configure(comm_type=0, handle=0)
        caller = StdioCaller(self.box, pty=True).start()
        self.addCleanup(caller.close)
        self.type_number(caller)
        code = self.code_sent()
        wrong = "%06d" % ((int(code) + 1) % 1000000)
        for attempt in (1, 2, 3):
            self.answer(caller, CODE_PROMPT, wrong + "\r", count=attempt)
        self.assertEqual(2, caller.wait(PATIENCE), caller.data()[-2000:])
        self.assertEqual(3, caller.data().count(b"That is not the code."))
        log = self.box.read("ringstay.log").decode("cp437")
        self.assertIn("User NOT Validated - Ann Caller at +1" + NUMBER, log.splitlines()[-1])
        self.assertFalse(os.path.exists(self.box.path("validated.txt")))
        self.assertNotIn(NUMBER.encode(), self.box.read("users.dir"))

    def test_a_telnet_caller_gone_at_the_code_prompt_ends_with_code_9(self):
        caller = SocketCaller(self.box)
        self.addCleanup(caller.close)
        self.configure(comm_type=2, handle=caller.handle)
        caller.start()
        self.type_number(caller)
        self.code_sent()
        self.answer(caller, CODE_PROMPT, "1")
        caller.hang_up()
        self.assertEqual(9, caller.wait(PATIENCE))
        log = self.box.read("ringstay.log").decode("cp437")
        self.assertIn("Lost Carrier Ann Caller", log)
        self.assertFalse(os.path.exists(self.box.path("validated.txt")))


if __name__ == "__main__":
    unittest.main()
