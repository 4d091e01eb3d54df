"""End-to-end runs of the built binary that break off during the call-back: the caller's
silence (8) and hang-up (9) late in the dialogue, a port server that drops the connection
during the dial (9), and a voice answering the call-back (10). The same ends at the first
prompt are in test_line.py."""
import unittest

from session_runs import (ABORTING, BAD_NUMBER_HEADER, BELL, GO_AHEAD, HOME_NUMBER,
                          LOCAL_NUMBER, LONG_DISTANCE_QUESTION, MENU, NAME, PASSWORD_PROMPT,
                          SessionRun, answer, until_call_back)

ON_NUMBER = NAME + " at " + HOME_NUMBER
ANSWERED = ("carrier", True, "answered")


class InactivityTest(SessionRun):
    def test_no_go_ahead_for_the_call_back_ends_with_8(self):
        sim = self.start_line(caller=answer(MENU, "1\r") + answer(LONG_DISTANCE_QUESTION, "N\r")
                              + [("expect", GO_AHEAD)])
        result = self.run_session(sim, "USERTIMEOUT 2")
        self.assertEqual(8, result.code, result.output)
        self.assertLogEntries([(" ", "Inactivity - " + ON_NUMBER)])
        self.assertEqual([], sim.commands())  # nothing was dialled
        self.assertEqual("dtr", sim.calls()[0].end_reason)
        self.assertHungUp(sim, since=None)
        self.assertRecordUnchanged()
        self.assertDirectoryUnchanged()

    def test_no_password_after_the_call_back_ends_with_8(self):
        sim = self.start_line(caller=until_call_back(), dial={HOME_NUMBER: "answer"},
                              answer=[("expect", PASSWORD_PROMPT)])
        result = self.run_session(sim, "USERTIMEOUT 3")
        self.assertEqual(8, result.code, result.output)
        self.assertLogEntries([(" ", "Inactivity - " + ON_NUMBER)])
        self.assertEqual("dtr", sim.calls()[1].end_reason)
        self.assertHungUp(sim, since=ANSWERED)
        self.assertRecordUnchanged()
        self.assertDirectoryUnchanged()


class CarrierLostTest(SessionRun):
    def test_a_hang_up_during_the_password_ends_with_9(self):
        sim = self.start_line(caller=until_call_back(), dial={HOME_NUMBER: "answer"},
                              answer=[("expect", PASSWORD_PROMPT), ("wait", 0.5),
                                      ("type", "sec"), ("drop",)])
        result = self.run_session(sim)
        self.assertEqual(9, result.code, result.output)
        self.assertIn("Carrier Lost... Aborting.", result.output)
        self.assertLogEntries([("!", "Lost Carrier " + ON_NUMBER)])
        self.assertEqual("caller", sim.calls()[1].end_reason)
        self.assertHungUp(sim, since=("caller-drop", 1))
        self.assertRecordUnchanged()
        self.assertDirectoryUnchanged()


class PortConnectionLostTest(SessionRun):
    def test_a_connection_reset_during_the_dial_ends_with_9_at_once(self):
        # The dial is never answered: only the lost connection can end it before its time.
        sim = self.start_line(caller=until_call_back(), dial={HOME_NUMBER: "no-answer"})
        run = self.start_session(sim, "MODEMTIMEOUT 60", "MAXATTEMPTS 3")
        self.assertTrue(sim.wait_until(lambda line: line.kinds("dial"), 60), "nothing dialled")
        sim.reset_connection()
        result = run.wait(120)
        self.assertEqual(9, result.code, result.output[-2000:])
        self.assertIn("Port connection lost: Connection reset by peer", result.output)
        self.assertLogEntries([("!", "Lost Carrier " + ON_NUMBER),
                               (" ", "ERROR: port connection lost: Connection reset by peer")])
        self.assertEqual([("dial", HOME_NUMBER, "no answer")], sim.kinds("dial"))
        self.assertRecordUnchanged()
        self.assertDirectoryUnchanged()


class VoiceAnswerTest(SessionRun):
    def test_a_voice_locks_the_number_out_and_ends_with_10(self):
        # The sysop's last line has no line end; the number must still get a line of its own.
        self.box.write("bad.txt", BAD_NUMBER_HEADER + b"5550001111")
        # With the own area code the number is dialled as seven digits: the log names the
        # number dialled, the lockout the number chosen.
        sim = self.start_line(caller=until_call_back(), dial={LOCAL_NUMBER: "voice"})
        result = self.run_session(sim, "AREACODE 555")
        self.assertEqual(10, result.code, result.output)
        self.assertIn("VOICE Connection... Aborting with Lockout.", result.output)
        self.assertEqual(BAD_NUMBER_HEADER + b"5550001111\r\n" + HOME_NUMBER.encode() + b"\r\n",
                         self.box.read("bad.txt"))
        self.assertLogEntries([("!", "ABORTED - " + NAME + " at " + LOCAL_NUMBER),
                               (" ", "ERROR: Voice Connection - " + HOME_NUMBER)])
        self.assertEqual([("dial", LOCAL_NUMBER, "voice")], sim.kinds("dial"))
        # Nobody is on line to tell: no bell, no abort message, and no further hang-up.
        after_voice = self.events_since(sim, ("result", "VOICE"))
        sent_after = b"".join(what[1] for what in after_voice if what[0] == "data")
        self.assertNotIn(BELL, sent_after)
        self.assertNotIn(ABORTING, sent_after)
        self.assertNotIn(("dtr", False), after_voice)
        self.assertRecordUnchanged()
        self.assertDirectoryUnchanged()


if __name__ == "__main__":
    unittest.main()
