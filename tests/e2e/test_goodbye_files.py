"""End-to-end runs of the built binary with a goodbye file that is not named: the
validated caller, the refused one and the long-distance caller who is turned away see
no file, and each run ends as it would with one. (A goodbye file that is named and
missing ends with 1: test_call_back_outcomes.py and test_exit_codes.py.)"""
import struct
import unittest

from session_runs import (EARLIER_ENTRIES, GOODBYE_FILES, HOME_NUMBER, LONG_DISTANCE_QUESTION,
                          MENU, NAME, PASSWORD, PASSWORD_PROMPT, SECURITY_LEVEL, SessionRun,
                          answer, until_call_back)

ON_NUMBER = NAME + " at " + HOME_NUMBER


class NoGoodbyeFileTest(SessionRun):
    def run_without_file(self, sim, *overrides, without=()):
        """The Result of a run whose goodbye file is not named; nothing of any goodbye
        file reached the caller and nothing was aborted."""
        result = self.run_session(sim, *overrides, without=without)
        self.assertNotIn("Could not open", result.output)
        self.assertNotIn("aborting", result.output)
        received = b"".join(call.received for call in sim.calls())
        for text in GOODBYE_FILES.values():
            self.assertNotIn(text, received)
        return result

    def test_no_valid_goodbye_line_still_validates_with_0(self):
        sim = self.start_line(caller=until_call_back(), dial={HOME_NUMBER: "answer"},
                              answer=answer(PASSWORD_PROMPT, PASSWORD + "\r"))
        result = self.run_without_file(sim, without=["VALIDGOODBYE"])
        self.assertEqual(0, result.code, result.output)
        self.assertIn("Thanks for using Ringstay.", result.output)
        self.assertLogEntries([("+", "User Validated - " + ON_NUMBER)])
        after = self.box.read("exitinfo.bbs")
        self.assertEqual(SECURITY_LEVEL, struct.unpack_from("<h", after, 373)[0])
        self.assertEqual(len(EARLIER_ENTRIES) + 60, len(self.box.read("users.dir")))

    def test_an_empty_invalid_goodbye_line_still_refuses_with_2(self):
        sim = self.start_line(caller=until_call_back(), dial={HOME_NUMBER: "answer"},
                              answer=answer(PASSWORD_PROMPT, "wrong\r") * 3)
        result = self.run_without_file(sim, "INVALIDGOODBYE")
        self.assertEqual(2, result.code, result.output)
        self.assertLogEntries([(" ", "User NOT Validated - " + ON_NUMBER)])
        self.assertRecordUnchanged()
        self.assertDirectoryUnchanged()

    def test_no_ld_goodbye_line_still_turns_the_caller_away_with_7(self):
        sim = self.start_line(caller=answer(MENU, "1\r") + answer(LONG_DISTANCE_QUESTION, "Y\r"))
        result = self.run_without_file(sim, "LONGDISTANCE NOLDCALL", without=["LDGOODBYE"])
        self.assertEqual(7, result.code, result.output)
        self.assertLogEntries([(" ", "Long Distance - " + NAME + " at 1" + HOME_NUMBER)])
        self.assertEqual([], sim.commands())
        self.assertLineKept(sim)
        self.assertRecordUnchanged()


if __name__ == "__main__":
    unittest.main()
