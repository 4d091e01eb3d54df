"""End-to-end: a caller who hangs up while the door waits at a prompt, on a port server
that reports the carrier late, so that the modem's own CR LF "NO CARRIER" CR LF reaches
the door first. Through modemsim with its carrier report a second and a half late, and
through Debian's ser2net, which looks at the modem's lines once a second (its pty given
modem-control lines by a shim, tests/ser2net/modem_lines_shim.cc). Each run ends as a
lost carrier (9), not as a wrong password (2) or the menu's Abort (5), and nothing
reaches the modem, in command state by then, after the words."""
import unittest

import harness
from session_runs import (HOME_NUMBER, MENU, NAME, PASSWORD_PROMPT, SessionRun,
                          until_call_back)

HANG_UP = [("wait", 0.5), ("drop",)]  # a person's pause at the prompt, then the hang-up
LATE = 1.5  # seconds the simulator's own carrier report comes after the words


class LateCarrierRuns:
    """The two hang-ups, on the line that `start()` gives."""

    def start(self, **scenario):
        raise NotImplementedError

    def assertEndedAsLostCarrier(self, line, run, call, name):
        result = self.finish_session(line, run)
        self.assertEqual(9, result.code, result.output[-2000:])
        self.assertLogEntries([("!", "Lost Carrier " + name)])
        after = self.events_since(line, ("caller-drop", call))
        self.assertEqual([], [what for what in after if what[0] in ("data", "command")],
                         "the door wrote to the modem after the hang-up")
        self.assertRecordUnchanged()
        self.assertDirectoryUnchanged()

    def test_a_hang_up_at_the_menu_is_a_lost_carrier_not_an_abort(self):
        line = self.start(caller=[("expect", MENU)] + HANG_UP)
        self.assertEndedAsLostCarrier(line, self.start_session(line), 0, NAME)

    def test_a_hang_up_at_the_password_is_a_lost_carrier_not_a_wrong_password(self):
        line = self.start(caller=until_call_back(), dial={HOME_NUMBER: "answer"},
                          answer=[("expect", PASSWORD_PROMPT)] + HANG_UP)
        self.assertEndedAsLostCarrier(line, self.start_session(line), 1,
                                      NAME + " at " + HOME_NUMBER)


class ModemSimLateReportTest(LateCarrierRuns, SessionRun):
    def start(self, **scenario):
        return self.start_line(carrier_report_delay=LATE, **scenario)


class Ser2NetTest(LateCarrierRuns, SessionRun):
    def start(self, **scenario):
        scenario.setdefault("delay", 0.05)
        line = harness.Ser2NetLine(**scenario)
        self.addCleanup(line.stop)
        return line


if __name__ == "__main__":
    unittest.main()
