"""End-to-end runs of the ringstay binary on a serial line served over RFC 2217: by the
modem simulator, and by pyserial's PortManager, a server this project did not write."""
import unittest

import harness

TIMEOUT = 10
GREETING = b"\r\nRingstay 1.28R \r\n\r\n"
MENU_PROMPT = "Select a Phone Number"


def answer(prompt, text):
    """Steps of a caller who answers a prompt. The pause is a person's: the program
    purges its input when it starts to read, so an instant answer could be lost."""
    return [("expect", prompt), ("wait", 0.5), ("send", text)]


class LineRun(unittest.TestCase):
    def setUp(self):
        self.box = harness.Sandbox()
        self.addCleanup(self.box.close)

    def start_line(self, **scenario):
        scenario.setdefault("delay", 0.05)
        sim = harness.start_modemsim(**scenario)
        self.addCleanup(sim.stop)
        return sim

    def assertLogged(self, text):
        lines = self.box.log_lines() or []
        self.assertTrue(any(text in line for line in lines), lines)


class LineTest(LineRun):
    def test_the_caller_receives_the_greeting_exactly(self):
        sim = self.start_line(caller=[("expect", MENU_PROMPT), ("drop",)])
        result = self.box.run_on_line(sim)
        received = sim.calls()[0].received
        self.assertEqual(GREETING, received[:len(GREETING)], received[:80])
        self.assertIn("Ringstay 1.28R", result.output)
        self.assertEqual([], sim.commands())  # nothing reached the modem as a command

    def test_carrier_lost_at_the_first_prompt_ends_with_9(self):
        sim = self.start_line(caller=[("expect", MENU_PROMPT), ("wait", 0.5), ("drop",)])
        result = self.box.run_on_line(sim)
        self.assertEqual(9, result.code, result.output)
        self.assertIn("Carrier Lost... Aborting.", result.output)
        self.assertLogged("Lost Carrier ")
        # The program drops DTR after the loss, as its hang-up does.
        kinds = sim.kinds()
        drop = kinds.index(("caller-drop", 0))
        self.assertIn(("dtr", False), kinds[drop:])

    def test_a_caller_who_never_answers_ends_with_8_and_is_hung_up(self):
        sim = self.start_line(caller=[("expect", MENU_PROMPT)])
        result = self.box.run_on_line(sim, extra=["USERTIMEOUT 2"])
        self.assertEqual(8, result.code, result.output)
        self.assertLogged("Inactivity - ")
        self.assertEqual("dtr", sim.calls()[0].end_reason)
        self.assertFalse(sim.carrier)

    def test_a_caller_left_on_line_stays_on_line(self):
        # A missing caller record ends the run without a hang-up: the caller stays for the BBS.
        sim = self.start_line(caller=[])
        self.box.config(harness.line_config(sim.url, ["EXITINFOPATH missing.bbs"]))
        result = self.box.run()
        self.assertTrue(sim.wait_disconnected(TIMEOUT))
        self.assertEqual(1, result.code, result.output)
        self.assertTrue(sim.carrier)
        self.assertNotIn(("dtr", False), sim.kinds())

    def test_a_server_of_another_make_pyserial_port_manager(self):
        line = harness.PortManagerLine()
        self.addCleanup(line.close)
        self.box.line_setup(line.url)
        run = self.box.start()
        seen_prompt = line.wait_for_text(MENU_PROMPT, 30)
        line.drop()
        result = run.wait(60)
        self.assertTrue(seen_prompt, result.output)
        self.assertEqual(GREETING, bytes(line.received[:len(GREETING)]))
        self.assertEqual(9, result.code, result.output)
        self.assertLogged("Lost Carrier ")
        self.assertIn(("dtr", False), line.kinds())


CALLBACK_CONFIG = ["MAXATTEMPTS 2", "MODEMTIMEOUT 20", "DIALPREFIX ATDT", "MODEMRESET ATZ|",
                   "MODEMINIT AT&C1&D2|", "SLOWMODEM OFF", "OFFHOOK ATH1|", "ONHOOK ATH0|",
                   "SYSNAME1 Test BBS", "SYSNAME2 Springfield", "VALIDGOODBYE valid.txt",
                   "INVALIDGOODBYE invalid.txt"]
HOME_NUMBER = "5559876543"  # the record's (555)9876543, cleaned
CALLER_UNTIL_CALL_BACK = (answer("<1,A,E>: ", "1\r") + answer("<Y/N>", "N\r")
                          + answer("Press <ENTER>.", "\r") + [("expect", "Click!")])


class CallBackTest(LineRun):
    def setUp(self):
        super().setUp()
        self.box.write("valid.txt", "You are validated.\r\n")
        self.box.write("invalid.txt", "Not validated.\r\n")

    def test_a_busy_line_then_an_answered_call_back_validates(self):
        sim = self.start_line(caller=CALLER_UNTIL_CALL_BACK,
                              dial={HOME_NUMBER: ["busy", "answer,rings=1"]},
                              answer=answer("password carefully: ", "secret\r"))
        result = self.box.run_on_line(sim, extra=CALLBACK_CONFIG, timeout=120)
        self.assertEqual(0, result.code, result.output)
        self.assertLogged("User Validated - ")
        first, *call_backs = sim.calls()
        self.assertEqual("dtr", first.end_reason)  # the program hung up the first call
        self.assertEqual([HOME_NUMBER], [call.number for call in call_backs])
        self.assertIn(b"Hello John Smith...", call_backs[0].received)
        self.assertIn(b"You are validated.", call_backs[0].received)
        self.assertEqual(["busy", "answer"], [k[2] for k in sim.kinds("dial")])
        commands = sim.commands()
        self.assertEqual(["ATH1", "ATH0", "ATZ", "AT&C1&D2"], commands[:4])
        self.assertEqual(2, commands.count("ATDT" + HOME_NUMBER))
        self.assertTrue(sim.carrier)  # a validated caller stays on line

    def test_click_reaches_the_caller_whole_before_the_hang_up(self):
        # The simulated port carries the bytes at 1200 bit/s, as a port server's serial
        # line does, and the hang-up loses what has not crossed it yet. (At this rate
        # "Click!" takes a twelfth of a second, more than the simulator's own delays.)
        sim = self.start_line(caller=CALLER_UNTIL_CALL_BACK, paced=True, baud=1200)
        no_dial = [line for line in CALLBACK_CONFIG if not line.startswith("MAXATTEMPTS")]
        result = self.box.run_on_line(sim, extra=no_dial + ["MAXATTEMPTS 0"], timeout=120)
        self.assertEqual(2, result.code, result.output)
        first = sim.calls()[0]
        self.assertEqual("dtr", first.end_reason)
        self.assertTrue(first.received.endswith(b"\r\n\r\nClick!"), first.received[-40:])
        self.assertEqual([], sim.kinds("wire-lost"))

    def test_a_voice_answer_locks_the_number_out(self):
        sim = self.start_line(caller=CALLER_UNTIL_CALL_BACK, dial={HOME_NUMBER: "voice"})
        result = self.box.run_on_line(sim, extra=CALLBACK_CONFIG + ["BADNUMBER bad.txt"],
                                      timeout=120)
        self.assertEqual(10, result.code, result.output)
        self.assertIn("VOICE Connection... Aborting with Lockout.", result.output)
        self.assertTrue(self.box.read("bad.txt").rstrip(b"\r\n").endswith(HOME_NUMBER.encode()))
        self.assertLogged("Voice Connection - " + HOME_NUMBER)


if __name__ == "__main__":
    unittest.main()
