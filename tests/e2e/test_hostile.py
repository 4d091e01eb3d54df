"""End-to-end: a caller on the line types terminal escape sequences and control bytes at
the menu. The binary runs headless, so its standard output is the operator's screen: it
shows the bytes as glyphs and holds none that could steer a terminal."""
import unittest

import harness

CLEAR_AND_RETITLE = "\x1b[2J\x1b]0;pwned\x07"
RED = "\x1b[31m"
MENU_PROMPT = "<1,A,E>: "


def answer(prompt, text):
    """A person's pause after the prompt: the program purges its input as it starts to read."""
    return [("expect", prompt), ("wait", 0.5), ("send", text)]


class HostileCallerTest(unittest.TestCase):
    def setUp(self):
        self.box = harness.Sandbox()
        self.addCleanup(self.box.close)

    def test_escape_sequences_at_the_menu_reach_standard_output_as_glyphs(self):
        caller = (answer(MENU_PROMPT, CLEAR_AND_RETITLE + "\r")
                  + answer(MENU_PROMPT, RED + "\x00\xff\n\x08\r")
                  + answer(MENU_PROMPT, "A\r"))
        sim = harness.start_modemsim(caller=caller, delay=0.05)
        self.addCleanup(sim.stop)
        result = self.box.run_on_line(sim)
        self.assertEqual(5, result.code, result.output)
        for control in ("\x1b", "\x07", "\x00", "\x9b"):
            self.assertNotIn(control, result.output)
        self.assertIn("\u2190[2J\u2190]0;pwned", result.output)  # ESC's glyph is an arrow
        self.assertIn("\u2190[31m \u00a0", result.output)       # NUL and 0xFF as blanks
        log = self.box.read("ringstay.log")
        self.assertIn(b"User Abort - John Smith\r\n", log)

    def test_a_typed_c1_byte_and_caret_reach_the_log_in_a_form_that_cannot_steer_a_terminal(self):
        # 0x9B is the 8-bit CSI; "^[" typed as two characters must not read as an ESC.
        caller = (answer(MENU_PROMPT, "E\r")
                  + answer("Enter New Phone Number: ", "\x9b2J^[555\r")
                  + answer("Is this correct? ", "Y\r"))
        sim = harness.start_modemsim(caller=caller, delay=0.05)
        self.addCleanup(sim.stop)
        result = self.box.run_on_line(sim, extra=["EDITPHONE 1"])
        self.assertEqual(14, result.code, result.output)
        log = self.box.read("ringstay.log")
        self.assertIn(b" NEW: \\x9B2J^^[555\r\n", log)
        self.assertNotIn(b"\x9b", log)


if __name__ == "__main__":
    unittest.main()
