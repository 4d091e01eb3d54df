"""End-to-end: a caller tries the modem's escape at every prompt and in the sysop's
chat: a second of silence, "+++", a second of silence, then "ATH0". The door echoes
what the caller types, so unguarded the BBS's modem would take its own echo as the
escape and hang up. The simulated modem obeys the escape; the run must leave it on
line, in data mode, having obeyed no command of the caller's."""
import shutil
import unittest

import harness

SYSOP = "Sue Sysop"
MENU = "<1,A,E>: "
NEW_NUMBER = "Enter New Phone Number: "
CORRECT = "Is this correct? "
LONG_DISTANCE = "<Y/N>"
GO_AHEAD = "Press <ENTER>."
PASSWORD = "password carefully: "
NUMBER = "5559876543"
CONFIG = ["DISPLAY DIRECT", "SYSOPNAME " + SYSOP, "EDITPHONE 1", "MAXATTEMPTS 1",
          "MODEMTIMEOUT 20", "DIALPREFIX ATDT", "MODEMRESET ATZ|", "MODEMINIT AT&C1&D2|",
          "SLOWMODEM OFF", "OFFHOOK ATH1|", "ONHOOK ATH0|", "WAITTIME 0",
          "SYSNAME1 Test BBS", "SYSNAME2 Springfield", "VALIDGOODBYE valid.txt",
          "INVALIDGOODBYE invalid.txt"]


def escape_then(answer=""):
    """The try at the escape, the command, then the caller's real answer (if any)."""
    steps = [("wait", 1.2), ("send", "+++"), ("wait", 1.2), ("send", "ATH0\r")]
    return steps + ([("wait", 0.5), ("send", answer)] if answer else [])


def at(prompt, *steps):
    return [("expect", prompt)] + [step for part in steps for step in part]


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class ModemEscapeTest(unittest.TestCase):
    def test_the_escape_tried_at_every_prompt_and_in_the_chat_leaves_the_modem_on_line(self):
        box = harness.Sandbox()
        self.addCleanup(box.close)
        box.write("valid.txt", "Validated.\r\n")
        box.write("invalid.txt", "Not validated.\r\n")
        first_call = (
            # F1 at the first menu: the chat echoes every key back to the caller.
            at("Here's " + SYSOP + "\r\n", escape_then())
            + at("continue!\r\n", [("wait", 0.5), ("send", "\r")])
            + at(MENU, escape_then())                 # not a choice: the menu again
            + at(MENU, [("wait", 0.5), ("send", "E\r")])
            + at(NEW_NUMBER, escape_then())           # "You entered +++ATH0" comes back
            + at(CORRECT, escape_then())              # not Y: the number is asked again
            + at(NEW_NUMBER, [("wait", 0.5), ("send", NUMBER + "\r")])
            + at(CORRECT, [("wait", 0.5), ("send", "Y\r")])
            + at(LONG_DISTANCE, escape_then("N\r"))   # not Y or N: asked again
            + at(GO_AHEAD, escape_then()))            # any answer goes ahead
        call_back = (at(PASSWORD, [("wait", 0.5), ("send", "wrong\r")])
                     + at(PASSWORD, [("wait", 0.5), ("send", "secret\r")]))
        sim = harness.start_modemsim(caller=first_call, answer=call_back, delay=0.05,
                                     dial={NUMBER: "answer,rings=1"})
        self.addCleanup(sim.stop)
        box.line_setup(sim.url, CONFIG)
        pane = harness.Pane(box, [])
        self.addCleanup(pane.close)

        self.assertTrue(sim.wait_for_text(MENU, harness.PATIENCE), sim.calls())
        pane.wait_for(lambda: pane.cursor_after(MENU), "the number menu")
        pane.press("F1")
        pane.wait_for(lambda: any(row.startswith("+++ATH0") for row in pane.rows()),
                      "the caller's try in the chat")
        pane.press("Escape")
        self.assertEqual(pane.exit_code(), 0, pane.text())
        self.assertTrue(sim.wait_disconnected(harness.PATIENCE))

        self.assertEqual([], sim.kinds("escape"))
        kinds = sim.kinds()
        while_on_line = kinds[:kinds.index(("call", 0, "end", "dtr"))]
        self.assertEqual([], [k for k in while_on_line if k[0] == "command"])
        first, call_back_call = sim.calls()
        self.assertEqual("dtr", first.end_reason, "only the door's own hang-up ended it")
        self.assertNotIn(b"+++", first.received)
        self.assertIn(b"++\x00+ATH0", first.received)  # the caller's echo, broken up
        self.assertIn(b"You entered ++\x00+ATH0", first.received)
        self.assertIsNone(call_back_call.end_reason)
        self.assertTrue(sim.carrier)
        self.assertEqual("online", sim.modem_state)


if __name__ == "__main__":
    unittest.main()
