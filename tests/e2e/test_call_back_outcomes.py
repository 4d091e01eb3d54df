"""End-to-end runs of the built binary through the whole call-back to its outcome: a
validated caller (0), a missing VALIDGOODBYE file after the right password (1), three
wrong passwords and a call-back that never connects (2)."""
import re
import struct
import unittest

import harness
from session_runs import (ABORTING, EARLIER_ENTRIES, FLAGS, GOODBYE_FILES, HOME_NUMBER, NAME,
                          PASSWORD, PASSWORD_PROMPT, SECURITY_LEVEL, TIME_LIMIT,
                          UPGRADED_FLAGS, SessionRun, answer, today, until_call_back)

ON_NUMBER = NAME + " at " + HOME_NUMBER
ANSWERED = ("carrier", True, "answered")
# What a caller gets at the end after a connection: SYSNAME1, SYSNAME2 and banner line 1.
CLOSING = re.compile(rb"Test BBS\r\nSpringfield\r\n\r\n( Ringstay; 1\.28R [^\r\n]*)\r\n\r\n$")
UPGRADED_BYTES = set(range(361, 365)) | {373, 374, 435, 436}


def record_with_name_area_filler():
    """The harness's record, with bytes after the name that are no blanks: the directory
    entry must copy the whole name area as it is."""
    record = bytearray(harness.exitinfo_bytes(flags=FLAGS))
    record[241 + 1 + len(NAME):277] = bytes(range(0xC0, 0xC0 + 35 - len(NAME)))
    return bytes(record)


class ValidatedTest(SessionRun):
    def test_the_right_password_at_the_second_prompt_ends_with_0(self):
        record = record_with_name_area_filler()
        sim = self.start_line(caller=until_call_back(),
                              dial={HOME_NUMBER: "answer,rings=1"},
                              answer=answer(PASSWORD_PROMPT, "wrong\r")
                              + answer(PASSWORD_PROMPT, "SeCrEt\r"))
        date_before = today()
        result = self.run_session(sim, record=record)
        date_after = today()
        self.assertEqual(0, result.code, result.output)
        self.assertIn("Thanks for using Ringstay.", result.output)

        # The caller record: the upgrade and nothing else.
        after = self.box.read("exitinfo.bbs")
        self.assertEqual(len(record), len(after))
        changed = {i for i, (old, new) in enumerate(zip(record, after)) if old != new}
        self.assertLessEqual(changed, UPGRADED_BYTES)
        self.assertEqual(SECURITY_LEVEL, struct.unpack_from("<h", after, 373)[0])
        self.assertEqual(TIME_LIMIT, struct.unpack_from("<h", after, 435)[0])
        self.assertEqual(UPGRADED_FLAGS, tuple(after[361:365]))

        # The directory: the earlier records as they were, then the caller's.
        directory = self.box.read("users.dir")
        self.assertEqual(len(EARLIER_ENTRIES) + 60, len(directory))
        self.assertEqual(EARLIER_ENTRIES, directory[:len(EARLIER_ENTRIES)])
        entry = directory[len(EARLIER_ENTRIES):]
        self.assertEqual(HOME_NUMBER.encode() + b"  ", entry[0:12])
        self.assertEqual(record[241:277], entry[12:48])
        self.assertIn(entry[48:56].decode("ascii"), {date_before, date_after})
        self.assertEqual(struct.pack("<hh", 42, 0), entry[56:60])

        self.assertLogEntries([("+", "User Validated - " + ON_NUMBER)])

        first, call_back = sim.calls()
        self.assertEqual(HOME_NUMBER, call_back.number)
        received = call_back.received
        self.assertEqual(2, received.count(PASSWORD_PROMPT.encode()))
        self.assertIn(GOODBYE_FILES["valid.txt"], received)
        closing = CLOSING.search(received)
        self.assertIsNotNone(closing, received[-200:])
        # Banner line 1 goes to the caller only: the screen showed it once, at start-up.
        self.assertEqual(1, result.output.count(closing.group(1).decode("ascii")))
        self.assertLineKept(sim, since=ANSWERED)

    def test_a_caller_who_hangs_up_at_hit_any_key_is_still_validated(self):
        # The upgrade is on file before "Hit Any Key...": the number must be recorded too.
        sim = self.start_line(caller=until_call_back(),
                              dial={HOME_NUMBER: "answer"},
                              answer=answer(PASSWORD_PROMPT, PASSWORD + "\r")
                              + [("expect", "Hit Any Key..."), ("drop",)])
        result = self.run_session(sim, "HITANYKEY YES")
        self.assertEqual(0, result.code, result.output)
        record = self.box.read("exitinfo.bbs")
        self.assertEqual(SECURITY_LEVEL, struct.unpack_from("<h", record, 373)[0])
        directory = self.box.read("users.dir")
        self.assertEqual(len(EARLIER_ENTRIES) + 60, len(directory))
        self.assertEqual(HOME_NUMBER.encode() + b"  ", directory[len(EARLIER_ENTRIES):][0:12])
        self.assertLogEntries([("+", "User Validated - " + ON_NUMBER)])

    def test_a_missing_valid_goodbye_file_after_the_right_password_ends_with_1(self):
        sim = self.start_line(caller=until_call_back(),
                              dial={HOME_NUMBER: "answer"},
                              answer=answer(PASSWORD_PROMPT, PASSWORD + "\r"))
        result = self.run_session(sim, "VALIDGOODBYE gone.txt")
        self.assertEqual(1, result.code, result.output)
        self.assertIn("Could not open gone.txt - aborting run.", result.output)
        self.assertIn(ABORTING, sim.calls()[1].received)
        # The outcome had already set the caller flag: the abort entry carries the caller.
        self.assertLogEntries([("!", "ABORTED - " + ON_NUMBER), (" ", "ERROR: gone.txt - gone.txt: open: No such file or directory")])
        self.assertRecordUnchanged()
        self.assertDirectoryUnchanged()
        self.assertLineKept(sim, since=ANSWERED)


class NotValidatedTest(SessionRun):
    def test_three_wrong_passwords_end_with_2(self):
        sim = self.start_line(caller=until_call_back(),
                              dial={HOME_NUMBER: "answer"},
                              answer=answer(PASSWORD_PROMPT, "wrong\r") * 3)
        result = self.run_session(sim)
        self.assertEqual(2, result.code, result.output)
        self.assertIn("Validation Unsuccessful - Displaying File...", result.output)
        received = sim.calls()[1].received
        self.assertEqual(3, received.count(PASSWORD_PROMPT.encode()))
        self.assertGreater(received.find(GOODBYE_FILES["invalid.txt"]),
                           received.rfind(PASSWORD_PROMPT.encode()))
        self.assertIsNotNone(CLOSING.search(received), received[-200:])
        self.assertLogEntries([(" ", "User NOT Validated - " + ON_NUMBER)])
        self.assertRecordUnchanged()
        self.assertDirectoryUnchanged()
        self.assertLineKept(sim, since=ANSWERED)

    def test_a_busy_line_then_no_answer_ends_with_2(self):
        sim = self.start_line(caller=until_call_back(),
                              dial={HOME_NUMBER: ["busy", "no-answer"]})
        result = self.run_session(sim, "MAXATTEMPTS 2", "MODEMTIMEOUT 3")
        self.assertEqual(2, result.code, result.output)
        self.assertIn("Attempt # 1 ", result.output)
        self.assertIn("Attempt # 2 ", result.output)
        self.assertEqual([("dial", HOME_NUMBER, "busy"), ("dial", HOME_NUMBER, "no answer")],
                         sim.kinds("dial"))
        # Nobody answered: the caller heard nothing after the click.
        calls = sim.calls()
        self.assertEqual(1, len(calls))
        self.assertTrue(calls[0].received.endswith(b"Click!"), calls[0].received[-100:])
        self.assertLogEntries([(" ", "NO CONNECT - " + ON_NUMBER)])
        self.assertRecordUnchanged()
        self.assertDirectoryUnchanged()


if __name__ == "__main__":
    unittest.main()
