"""The BBS ends the door: SIGHUP or SIGTERM sent to the ringstay binary while it waits for
the caller; or the sysop presses Ctrl-C at the console (SIGINT). The run ends at once with
code 2, the caller's line stays up (no DTR drop), and the log ends in a whole line saying
who ended it."""
import signal
import sys
import time
import unittest

import harness

MENU_PROMPT = "Select a Phone Number"
ENDS_WITHIN = 10  # seconds; only a guard against a hang, the run takes a fraction of one


class BbsEndsTheDoor(unittest.TestCase):
    def stop_at_the_menu(self, signal_number):
        self.box = harness.Sandbox()
        self.addCleanup(self.box.close)
        sim = harness.start_modemsim(caller=[("expect", MENU_PROMPT)], delay=0.05)
        self.addCleanup(sim.stop)
        self.box.line_setup(sim.url)
        run = self.box.start()
        self.assertTrue(sim.wait_for_text(MENU_PROMPT, 30), "the menu never came")
        time.sleep(0.3)  # the program is waiting for the caller's choice
        sent = time.monotonic()
        run.process.send_signal(signal_number)
        result = run.wait(ENDS_WITHIN)
        took = time.monotonic() - sent
        self.assertTrue(sim.wait_disconnected(ENDS_WITHIN))
        return sim, result, took

    def test_a_stop_signal_at_the_menu_ends_with_code_2_and_the_caller_on_line(self):
        for signal_number, name, reason in (
                (signal.SIGTERM, "SIGTERM", "Ended by the BBS (SIGTERM)"),
                (signal.SIGHUP, "SIGHUP", "Ended by the BBS (SIGHUP)"),
                (signal.SIGINT, "SIGINT", "Ended at the console (SIGINT)")):
            with self.subTest(name):
                sim, result, took = self.stop_at_the_menu(signal_number)
                self.assertEqual(2, result.code, result.output)
                self.assertIn(reason + ".", result.output)
                self.assertNotIn(("dtr", False), sim.kinds())
                self.assertTrue(sim.carrier, "the caller is still on line for the BBS")
                log = self.box.read("ringstay.log")
                self.assertTrue(log.endswith(b"\r\n"), log[-120:])
                lines = self.box.log_lines()
                self.assertIn(" RGST ABORTED - John Smith", lines[-3])
                self.assertTrue(lines[-2].endswith(" RGST ERROR: " + reason), lines[-2])
                print("\n{}: ended {:.3f} s after the signal".format(name, took), file=sys.stderr)


class BbsEndsTheDoorDuringTheDial(unittest.TestCase):
    def test_a_stop_while_the_call_back_rings_hangs_the_modem_up(self):
        box = harness.Sandbox()
        self.addCleanup(box.close)
        caller = [step for prompt, text in (("<1,A,E>: ", "1\r"), ("<Y/N>", "N\r"),
                                            ("Press <ENTER>.", "\r"))
                  for step in (("expect", prompt), ("wait", 0.5), ("send", text))]
        sim = harness.start_modemsim(caller=caller, dial={"*": "no-answer"}, delay=0.05)
        self.addCleanup(sim.stop)
        box.line_setup(sim.url, ["MAXATTEMPTS 1", "MODEMTIMEOUT 60", "DIALPREFIX ATDT",
                                 "WAITTIME 0", "VALIDGOODBYE v.txt", "INVALIDGOODBYE i.txt"])
        run = box.start()
        self.assertTrue(sim.wait_until(lambda s: s.kinds("dial"), 60), "no dial came")
        run.process.send_signal(signal.SIGTERM)
        result = run.wait(ENDS_WITHIN)
        self.assertTrue(sim.wait_disconnected(ENDS_WITHIN))
        self.assertEqual(2, result.code, result.output)
        self.assertIn("Ended by the BBS (SIGTERM).", result.output)
        kinds = sim.kinds()
        self.assertIn(("dial-aborted", "dtr"), kinds[kinds.index(sim.kinds("dial")[0]):])
        self.assertFalse(sim.off_hook, "the modem is back on hook")


if __name__ == "__main__":
    unittest.main()
