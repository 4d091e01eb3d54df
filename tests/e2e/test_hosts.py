"""End-to-end runs of the built binary with the drop files real hosts write: a
RemoteAccess 2.x record made by ringstay-admin (validated with the password in small
letters, and refused after wrong ones), records without a password (refused before
anything is dialled), a DOOR.SYS, and VALIDCOMMAND with a small script as the command."""
import os
import subprocess
import stat
import struct
import unittest

import harness
from session_runs import (ABORTING, CALL_BACK_CONFIG, EARLIER_ENTRIES, FLAGS, HOME_NUMBER, NAME,
                          PASSWORD_PROMPT, SECURITY_LEVEL, TIME_LIMIT, UPGRADED_FLAGS, SessionRun,
                          answer, configured, until_call_back)

ADMIN = os.path.join(os.path.dirname(harness.BINARY), "ringstay-admin")
ON_NUMBER = NAME + " at " + HOME_NUMBER
RA2 = harness.LAYOUTS["ra2"]
FLAG_LINE = "AFLAG XN-NNNN1"  # with CFLAG XXXXXXXX, as in the call-back configuration


def changed_bytes(before, after):
    return {i for i, (old, new) in enumerate(zip(before, after)) if old != new}


class HostRun(SessionRun):
    def run_with(self, sim, file_name, record, *overrides, timeout=120):
        """Runs on `sim` with `record` as `file_name`, which EXITINFOPATH names before the
        flag lines read it."""
        self.box.config(harness.line_config(
            sim.url, ["EXITINFOPATH " + file_name] + configured(CALL_BACK_CONFIG, overrides)))
        self.box.write(file_name, record)
        return self.finish_session(sim, self.box.start(), timeout)

    def answered_call_back(self, *typed):
        return self.start_line(caller=until_call_back(), dial={HOME_NUMBER: "answer"},
                               answer=sum((answer(PASSWORD_PROMPT, t) for t in typed), []))


class RemoteAccess2Test(HostRun):
    def make_record(self):
        made = subprocess.run(
            [ADMIN, "exitinfo", "make", "exitinfo.bbs", "--layout", "ra2", "--name", NAME,
             "--password", "Secret1", "--baud", "2400", "--home-phone", "(555)9876543",
             "--security", "10", "--time-limit", "30", "--user-record", "42", "--flags",
             ",".join(str(f) for f in FLAGS)],
            cwd=self.box.dir, capture_output=True, text=True)
        self.assertEqual(0, made.returncode, made.stderr)
        return self.box.read("exitinfo.bbs")

    def test_a_record_made_by_the_tool_validates_with_the_password_in_small_letters(self):
        record = self.make_record()
        self.assertEqual(RA2["size"], len(record))
        sim = self.answered_call_back("secret1\r")
        result = self.run_with(sim, "exitinfo.bbs", record)
        self.assertEqual(0, result.code, result.output)
        self.assertEqual(1, result.output.count(
            "exitinfo.bbs: RemoteAccess 2.x record, 2363 bytes"), result.output)
        self.assertNotIn(b"RemoteAccess 2.x", sim.calls()[0].received)

        after = self.box.read("exitinfo.bbs")
        self.assertEqual(len(record), len(after))
        level, time_limit, flags = RA2["level"], RA2["time"], RA2["flags"]
        self.assertLessEqual(changed_bytes(record, after),
                             {level, level + 1, time_limit, time_limit + 1} |
                             set(range(flags, flags + 4)))
        self.assertEqual(SECURITY_LEVEL, struct.unpack_from("<h", after, level)[0])
        self.assertEqual(TIME_LIMIT, struct.unpack_from("<h", after, time_limit)[0])
        self.assertEqual(UPGRADED_FLAGS, tuple(after[flags:flags + 4]))
        self.assertEqual(len(EARLIER_ENTRIES) + 60, len(self.box.read("users.dir")))
        self.assertLogEntries([("+", "User Validated - " + ON_NUMBER)])

    def test_wrong_passwords_leave_the_record_as_it_was(self):
        record = self.make_record()
        sim = self.answered_call_back("secret\r", "secret11\r", "SECRET 1\r")
        result = self.run_with(sim, "exitinfo.bbs", record)
        self.assertEqual(2, result.code, result.output)
        self.assertEqual(3, sim.calls()[1].received.count(PASSWORD_PROMPT.encode()))
        self.assertEqual(record, self.box.read("exitinfo.bbs"))
        self.assertDirectoryUnchanged()
        self.assertLogEntries([(" ", "User NOT Validated - " + ON_NUMBER)])


MD5_WITH_CTRL_Z = bytes.fromhex("4d1a9c0e7f3b22a8c5d16e0b93f4a7e2")
MD5_WITH_LF = bytes.fromhex("c3e10a5f7788d2b4196af0e3cc5b2d71")


def with_password_bytes(password):
    """A DOOR.SYS whose line 14 holds `password` as it is, whatever its bytes."""
    lines = [line.encode("cp437") for line in harness.door_sys_lines()]
    lines[13] = password
    return b"".join(line + b"\r\n" for line in lines)


def synchronet_flags(flags):
    """Line 23 as Synchronet writes it: each flag's letter in its own column of 26."""
    return "".join(letter if letter in harness.flag_letters(flags) else " "
                   for letter in map(chr, range(ord("A"), ord("Z") + 1)))


class NoPasswordTest(HostRun):
    """Whoever answers a call-back to a caller whose password is unknown could complete
    it with Enter: such a record ends the run before anything is dialled."""

    def test_records_without_a_password_are_refused_before_the_dial(self):
        cases = [
            ("QuickBBS-style, 903 bytes", "exitinfo.bbs",
             harness.exitinfo_bytes(layout="qbbs", flags=FLAGS),
             "EXITINFO.BBS holds no password for this caller"),
            ("RemoteAccess 2.x, CRC 0", "exitinfo.bbs",
             harness.exitinfo_bytes(layout="ra2", crc=0, flags=FLAGS),
             "EXITINFO.BBS holds no password for this caller"),
            ("DOOR.SYS with a stand-in", "DOOR.SYS", harness.door_sys_bytes(password="X"),
             "DOOR.SYS holds no password for this caller"),
            ("DOOR.SYS from Maximus's template", "DOOR.SYS",
             harness.door_sys_bytes(password="<encrypted>"),
             "DOOR.SYS holds no password for this caller"),
            # Maximus NG writes the raw MD5 digest of the password on line 14.
            ("DOOR.SYS with a digest that holds a Ctrl-Z", "DOOR.SYS",
             with_password_bytes(MD5_WITH_CTRL_Z),
             "DOOR.SYS holds a password no caller can type"),
            ("DOOR.SYS with a digest that holds a line end", "DOOR.SYS",
             with_password_bytes(MD5_WITH_LF),
             "DOOR.SYS line 15, the security level, is not a number"),
        ]
        for what, file_name, record, reason in cases:
            with self.subTest(what):
                self.forget_log()
                sim = self.start_line(caller=answer("<1,A,E>: ", "1\r"))
                result = self.run_with(sim, file_name, record)
                self.assertEqual(1, result.code, result.output)
                self.assertIn(file_name + ": " + reason, result.output)
                self.assertEqual([], sim.commands(), "nothing went to the modem")
                self.assertEqual(1, len(sim.calls()))
                self.assertEqual(b"\x07" + ABORTING, sim.calls()[0].received)
                self.assertLogEntries([("!", "ABORTED - " + NAME),
                                       (" ", "ERROR: " + file_name + ": " + reason)])
                self.assertEqual(record, self.box.read(file_name))
                self.assertDirectoryUnchanged()
                self.assertLineKept(sim)


class DoorSysTest(HostRun):
    def test_a_validated_caller_gets_lines_15_and_23_and_nothing_else(self):
        record = harness.door_sys_bytes(flags=FLAGS, password="Hunter2")
        sim = self.answered_call_back("HUNTER2\r")
        result = self.run_with(sim, "door.sys", record)
        self.assertEqual(0, result.code, result.output)
        self.assertIn("door.sys: DOOR.SYS record, 52 lines", result.output)
        self.assertIn("Updating DOOR.SYS...", result.output)

        before = record.decode("cp437").split("\r\n")
        after = self.box.read("door.sys").decode("cp437").split("\r\n")
        self.assertEqual(len(before), len(after))
        expected = list(before)
        expected[14] = str(SECURITY_LEVEL)
        expected[22] = harness.flag_letters(UPGRADED_FLAGS)
        self.assertEqual(expected, after)
        self.assertLogEntries([("+", "User Validated - " + ON_NUMBER)])
        entry = self.box.read("users.dir")[len(EARLIER_ENTRIES):]
        self.assertEqual(harness.counted_text(NAME, 35), entry[12:48])


    def test_synchronet_keeps_its_line_23_and_the_file_its_length(self):
        lines = harness.door_sys_lines(flags=FLAGS, password="Hunter2")
        lines[22] = synchronet_flags(FLAGS)
        record = "".join(line + "\r\n" for line in lines).encode("cp437")
        sim = self.answered_call_back("hunter2\r")
        result = self.run_with(sim, "DOOR.SYS", record)
        self.assertEqual(0, result.code, result.output)
        after = self.box.read("DOOR.SYS")
        self.assertEqual(len(record), len(after), "levels 10 and 50 have as many digits")
        expected = list(lines)
        expected[14] = str(SECURITY_LEVEL)
        expected[22] = synchronet_flags(UPGRADED_FLAGS)
        self.assertEqual(expected, after.decode("cp437").split("\r\n")[:-1])

        # Flag lines that leave every letter as it was leave line 23 as Synchronet wrote it.
        self.box.write("users.dir", EARLIER_ENTRIES)
        sim = self.answered_call_back("hunter2\r")
        result = self.run_with(sim, "DOOR.SYS", record, "AFLAG NNNNNNNN", "CFLAG NNNNNNNN")
        self.assertEqual(0, result.code, result.output)
        expected[22] = lines[22]
        self.assertEqual(expected, self.box.read("DOOR.SYS").decode("cp437").split("\r\n")[:-1])


SCRIPT = """#!/bin/sh
{
  echo "args:$*"
  echo "pwd:$(pwd)"
  env | grep '^RINGSTAY_' | sort
} > command.out
echo "updating user $1"
exit "${EXIT_WITH:-0}"
"""


class ValidCommandTest(HostRun):
    def setUp(self):
        super().setUp()
        self.box.write("update.sh", SCRIPT)
        os.chmod(self.box.path("update.sh"), stat.S_IRWXU)

    def test_the_command_gets_the_values_and_its_output_reaches_the_screen(self):
        sim = self.answered_call_back("secret\r")
        result = self.run_with(sim, "exitinfo.bbs", harness.exitinfo_bytes(flags=FLAGS),
                               "VALIDCOMMAND ./update.sh {user} --level={security} \"{number} x\"")
        self.assertEqual(0, result.code, result.output)
        self.assertIn("updating user 42", result.output)
        out = self.box.read("command.out").decode()
        self.assertIn("args:42 --level=50 " + HOME_NUMBER + " x\n", out)
        self.assertIn("pwd:" + os.path.realpath(self.box.dir) + "\n", out)
        for line in ["RINGSTAY_USER_RECORD=42", "RINGSTAY_NAME=" + NAME, "RINGSTAY_SECURITY=50",
                     "RINGSTAY_TIME_LIMIT=90", "RINGSTAY_NUMBER=" + HOME_NUMBER,
                     "RINGSTAY_FLAGS=11110001 00000101 11111111 10000001",
                     "RINGSTAY_RECORD_FILE=" + os.path.join(self.box.dir, "exitinfo.bbs")]:
            self.assertIn(line + "\n", out)
        self.assertEqual(len(EARLIER_ENTRIES) + 60, len(self.box.read("users.dir")))

    def test_a_failing_command_ends_with_1(self):
        sim = self.answered_call_back("secret\r")
        # The configured environment of the door reaches the script too.
        self.box.config(harness.line_config(sim.url, configured(
            CALL_BACK_CONFIG, ["VALIDCOMMAND ./update.sh {user}"])))
        self.box.write("exitinfo.bbs", harness.exitinfo_bytes(flags=FLAGS))
        run = self.box.start(env=dict(os.environ, EXIT_WITH="4"))
        result = self.finish_session(sim, run)
        self.assertEqual(1, result.code, result.output)
        reason = "VALIDCOMMAND ./update.sh 42: exit status 4"
        self.assertIn(reason, result.output)
        self.assertIn(ABORTING, sim.calls()[1].received)
        self.assertLogEntries([("!", "ABORTED - " + ON_NUMBER), (" ", "ERROR: " + reason),
                               ("!", "Number " + HOME_NUMBER + " recorded and caller record "
                                     "upgraded; the BBS's own user base was not changed: "
                                     "apply the upgrade by hand - " + ON_NUMBER)])
        # The command runs once the validation is committed: the number is recorded.
        self.assertEqual(len(EARLIER_ENTRIES) + 60, len(self.box.read("users.dir")))


if __name__ == "__main__":
    unittest.main()
