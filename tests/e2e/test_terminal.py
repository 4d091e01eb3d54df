"""The built binary on a real terminal (a tmux pane): what the operator sees, and the
terminal modes it leaves behind however the run ends."""
import os
import shutil
import signal
import unittest

import harness

MESSAGE = "Invalid # of Command Line Arguments... Aborting"
USAGE = "usage: ringstay [CONFIG]  (ringstay --help tells more)"


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class TerminalTest(unittest.TestCase):
    def setUp(self):
        self.sandbox = harness.Sandbox()
        self.pane = None

    def tearDown(self):
        if self.pane is not None:
            self.pane.close()
        self.sandbox.close()

    def start(self, args, term=None):
        self.pane = harness.Pane(self.sandbox, args, term)
        return self.pane

    def wait_until_drawn(self, pane):
        pane.wait_for(lambda: MESSAGE in pane.text(), "the message on the screen")
        before = pane.file("before")
        self.assertNotEqual(pane.modes_now(), before, "the program holds the terminal")

    def test_last_message_stays_readable_and_modes_come_back(self):
        pane = self.start(["one", "two"])
        self.wait_until_drawn(pane)
        self.assertEqual(pane.exit_code(), 13)
        self.assertIn(MESSAGE, pane.text())
        self.assertIn(USAGE, pane.text())
        self.assertEqual(pane.file("after"), pane.file("before"))

    def test_stop_signal_ends_the_run_with_the_terminal_restored(self):
        pane = self.start(["one", "two"])
        self.wait_until_drawn(pane)
        os.kill(pane.pid(), signal.SIGTERM)
        code = pane.exit_code()
        self.assertLess(code, 128, "the program ended by itself, not by the signal")
        self.assertEqual(pane.file("after"), pane.file("before"))

    def test_crash_leaves_the_terminal_restored(self):
        for fatal in (signal.SIGSEGV, signal.SIGABRT, signal.SIGQUIT):
            with self.subTest(signal=fatal.name):
                sandbox = harness.Sandbox()
                pane = harness.Pane(sandbox, ["one", "two"])
                try:
                    self.wait_until_drawn(pane)
                    os.kill(pane.pid(), fatal)
                    self.assertEqual(pane.exit_code(), 128 + fatal)
                    self.assertEqual(pane.file("after"), pane.file("before"))
                finally:
                    pane.close()
                    sandbox.close()

    def test_unknown_terminal_gets_the_screen_as_plain_text(self):
        pane = self.start(["one", "two"], term="no-such-terminal")
        self.assertEqual(pane.exit_code(), 13)
        self.assertIn(MESSAGE, pane.text())
        self.assertEqual(pane.file("after"), pane.file("before"))

    def test_output_that_is_no_terminal_gets_the_screen_as_text(self):
        result = self.sandbox.run("one", "two")
        self.assertEqual(result.code, 13)
        self.assertEqual(result.output, "\r\n" + MESSAGE + "\r\n" + USAGE + "\r\n")


if __name__ == "__main__":
    unittest.main()
