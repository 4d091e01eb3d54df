"""End-to-end runs of the built binary on a simulated line that end before the call-back:
the caller's abort (5), a number refused by the directory (4), the bad-number list (11),
the long-distance policy (7) or its rules (14), a missing LDGOODBYE file (1), and the
BBS's hang-up signal (2).
The ends of start-up (1, 3, 6, 13) are in test_startup.py, the first-prompt time-out and
carrier loss (8, 9) in test_line.py, the ends after the call-back in
test_call_back_outcomes.py and test_call_back_breaks.py."""
import os
import signal
import subprocess
import unittest

import harness

from session_runs import (ABORTING, BAD_NUMBER_HEADER, BELL, EARLIER_ENTRIES, GOODBYE_FILES,
                          HOME_NUMBER, LONG_DISTANCE_QUESTION, MENU, NAME, RETURNING,
                          SessionRun, answer, directory_record)

ON_NUMBER = NAME + " at " + HOME_NUMBER
ADMIN = os.path.join(os.path.dirname(os.path.abspath(harness.BINARY)), "ringstay-admin")


class EndedBeforeTheCallBack(SessionRun):
    """Every end here leaves the caller on line for the BBS and dials nothing."""

    def assertNothingDialled(self, sim):
        self.assertEqual([], sim.commands())
        self.assertEqual(1, len(sim.calls()))
        self.assertLineKept(sim)

    def received(self, sim):
        return sim.calls()[0].received


class CallerAbortTest(EndedBeforeTheCallBack):
    def test_choosing_a_in_the_menu_ends_with_5(self):
        sim = self.start_line(caller=answer(MENU, "a\r"))
        result = self.run_session(sim)
        self.assertEqual(5, result.code, result.output)
        self.assertTrue(self.received(sim).endswith(b"\r\n" + RETURNING), self.received(sim))
        self.assertLogEntries([("*", "User Abort - " + NAME)])  # no number chosen yet
        self.assertNothingDialled(sim)
        self.assertRecordUnchanged()
        self.assertDirectoryUnchanged()


class DirectoryDuplicateTest(EndedBeforeTheCallBack):
    def test_a_number_verified_before_ends_with_4(self):
        # Written by hand with dashes, the stored number still matches once cleaned.
        self.box.write("users.dir", EARLIER_ENTRIES
                       + directory_record("555-987-6543", "Jim Before", "03-07-91", 3))
        before = self.box.read("users.dir")
        sim = self.start_line(caller=answer(MENU, "1\r"))
        result = self.run_session(sim)
        self.assertEqual(4, result.code, result.output)
        self.assertIn(b"\r\nThis Phone Number is already in use.  Please leave a note to\r\n"
                      b"the Sysop informing him if there is a problem.\r\n" + RETURNING,
                      self.received(sim))
        self.assertLogEntries([("#", "Phone Dupe - " + ON_NUMBER)])
        self.assertEqual(before, self.box.read("users.dir"))
        # The run ended at the directory: the bad-number check after it never ran.
        self.assertIsNone(self.box.read("bad.txt"))
        self.assertNothingDialled(sim)
        self.assertRecordUnchanged()


class BadNumberTest(EndedBeforeTheCallBack):
    def test_a_created_list_then_filled_in_by_the_sysop_refuses_with_11(self):
        # First run: no list yet, so it is created with its header and refuses nothing;
        # this run then ends at the long-distance refusal.
        sim = self.start_line(caller=answer(MENU, "1\r") + answer(LONG_DISTANCE_QUESTION, "Y\r"))
        first = self.run_session(sim, "LONGDISTANCE NOLDCALL")
        self.assertEqual(7, first.code, first.output)
        self.assertEqual(BAD_NUMBER_HEADER, self.box.read("bad.txt"))

        # The sysop adds an ending of the number under the header.
        listed = BAD_NUMBER_HEADER + b"5550001111\r\n9876543\r\n"
        self.box.write("bad.txt", listed)
        self.forget_log()
        sim = self.start_line(caller=answer(MENU, "1\r"))
        result = self.run_session(sim)
        self.assertEqual(11, result.code, result.output)
        received = self.received(sim)
        flagged = received.find(b"\r\nYour number has been flagged as a BAD number...\r\n")
        bell = received.find(BELL, flagged)
        aborting = received.find(ABORTING, bell)
        self.assertTrue(0 <= flagged < bell < aborting, received)
        self.assertLogEntries([("!", "ABORTED - " + ON_NUMBER),
                               (" ", "ERROR: Bad Number Detection"),
                               (" ", "bad.txt:3: the line 9876543 refuses every number that "
                                     "ends in it")])
        self.assertEqual(listed, self.box.read("bad.txt"))
        self.assertNothingDialled(sim)
        self.assertRecordUnchanged()
        self.assertDirectoryUnchanged()

    def test_an_empty_line_refuses_every_caller_and_the_check_and_the_log_name_it(self):
        listed = BAD_NUMBER_HEADER + b"5550001111\r\n\r\n7770001111\r\n"
        self.box.write("bad.txt", listed)
        sim = self.start_line(caller=answer(MENU, "1\r"))
        result = self.run_session(sim)
        self.assertEqual(11, result.code, result.output)
        self.assertLogEntries([("!", "ABORTED - " + ON_NUMBER),
                               (" ", "ERROR: Bad Number Detection"),
                               (" ", "bad.txt:3: an empty line refuses every number")])
        self.assertNothingDialled(sim)

        # The sysop's check of the same configuration points at the line before a caller
        # meets it.
        check = subprocess.run([ADMIN, "check"], cwd=self.box.dir, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        output = check.stdout.decode("utf-8", "replace")
        self.assertEqual(1, check.returncode, output)
        self.assertIn("\nbad.txt:3: an empty line refuses every number\n", output)
        self.assertEqual(1, output.count("an empty line"), output)
        self.assertEqual(listed, self.box.read("bad.txt"))


class LongDistanceTest(EndedBeforeTheCallBack):
    def test_a_refused_long_distance_call_back_ends_with_7(self):
        sim = self.start_line(caller=answer(MENU, "1\r") + answer(LONG_DISTANCE_QUESTION, "y\r"))
        result = self.run_session(sim, "LONGDISTANCE NOLDCALL")
        self.assertEqual(7, result.code, result.output)
        self.assertIn("Long Distance Checking enabled - informing user...", result.output)
        received = self.received(sim)
        self.assertIn(b"Will I need to dial a 1- to call you from Springfield? <Y/N>", received)
        self.assertIn(GOODBYE_FILES["ld.txt"], received)
        # The number logged is the one that would have been dialled, with its "1".
        self.assertLogEntries([(" ", "Long Distance - " + NAME + " at 1" + HOME_NUMBER)])
        self.assertNothingDialled(sim)
        self.assertRecordUnchanged()
        self.assertDirectoryUnchanged()

    def test_a_missing_ld_goodbye_file_ends_with_1(self):
        sim = self.start_line(caller=answer(MENU, "1\r") + answer(LONG_DISTANCE_QUESTION, "Y\r"))
        result = self.run_session(sim, "LONGDISTANCE NOLDCALL", "LDGOODBYE gone.txt")
        self.assertEqual(1, result.code, result.output)
        self.assertIn("Could not open gone.txt - aborting run.", result.output)
        received = self.received(sim)
        self.assertNotIn(b"gone.txt", received)  # the sysop's message, not the caller's
        bell = received.find(BELL)
        self.assertTrue(0 <= bell < received.find(ABORTING), received)
        # The refusal is logged before the file is opened; the abort has no subject.
        self.assertLogEntries([(" ", "Long Distance - " + NAME + " at 1" + HOME_NUMBER),
                               ("!", "ABORTED - "),
                               (" ", "ERROR: gone.txt - gone.txt: open: No such file or directory")])
        self.assertNothingDialled(sim)
        self.assertRecordUnchanged()


class InvalidNumberTest(EndedBeforeTheCallBack):
    def test_a_typed_number_with_a_non_digit_ends_with_14(self):
        rows = [
            ("555 1234", b"You entered 555 1234"),
            # The dashes and brackets go, the blank stays.
            ("(555) 123-4567", b"You entered (555) 123-4567"),
        ]
        for typed, echoed in rows:
            with self.subTest(typed=typed):
                self.forget_log()
                sim = self.start_line(caller=answer(MENU, "E\r")
                                      + answer("Enter New Phone Number: ", typed + "\r")
                                      + answer("Is this correct? ", "Y\r"))
                result = self.run_session(sim, "EDITPHONE 1")
                self.assertEqual(14, result.code, result.output)
                received = self.received(sim)
                self.assertIn(echoed, received)
                self.assertTrue(received.endswith(b"\r\n\r\nYou entered an invalid number.\r\n"),
                                received[-200:])
                # Only the edit is logged; the refusal itself writes no entry.
                self.assertLogEntries([("!", "EDIT - " + NAME),
                                       ("!", "OLD: 555-123-4567 NEW: " + typed)])
                self.assertNothingDialled(sim)
                self.assertRecordUnchanged()
                self.assertDirectoryUnchanged()


class StopSignalTest(EndedBeforeTheCallBack):
    def test_a_hang_up_signal_from_the_bbs_ends_with_2_and_keeps_the_line(self):
        sim = self.start_line(caller=[("expect", MENU)])
        run = self.start_session(sim)
        self.assertTrue(sim.wait_for_text(MENU, 30))
        os.kill(run.pid, signal.SIGHUP)
        result = self.finish_session(sim, run)
        self.assertEqual(2, result.code, result.output)
        self.log_entries()  # whatever was logged is whole entries
        self.assertNothingDialled(sim)
        self.assertRecordUnchanged()
        self.assertDirectoryUnchanged()


if __name__ == "__main__":
    unittest.main()
