"""End-to-end runs of the built binary on a pseudo-terminal, driven from the operator's
keyboard: a local log-on (baud 0) validated at the console, and the F10 twit of a remote
caller. The screen may be painted by the terminal renderer, which splits texts with
escape sequences, so the checks are on the exit code and the files; prompts are waited
for by short texts, with a pause before every answer."""
import struct
import time
import unittest

import harness
from session_runs import (CALL_BACK_CONFIG, EARLIER_ENTRIES, FLAGS, HOME_NUMBER, NAME,
                          SECURITY_LEVEL, TIME_LIMIT, UPGRADED_FLAGS, SessionRun, configured)

PATIENCE = 30  # seconds for a prompt to be painted; only a hung run takes this long
F10 = "\x1b[21~"  # as xterm sends it


class ConsoleRun(SessionRun):
    def start_console(self):
        terminal = harness.PtyProcess([harness.BINARY], cwd=self.box.dir)
        self.addCleanup(terminal.close)
        return terminal

    def type_at(self, terminal, prompt, keys):
        """Types keys (a text, one character a key, or a list of keys) once the prompt has
        been painted, or PATIENCE has passed: a prompt cut up on the screen is still
        answered, and the checks at the end tell whether the run went on."""
        terminal.read_until(prompt, PATIENCE)
        time.sleep(0.5)
        for key in keys:
            terminal.send(key)
            time.sleep(0.05)

    def require_keyboard(self, terminal, prompt):
        """Skips when the build shows the screen as plain text: it then reads no keys."""
        terminal.read_until(prompt, PATIENCE)
        if b"\x1b" not in terminal.output:
            self.skipTest("this build has no terminal renderer and reads no local keyboard")


class LocalModeTest(ConsoleRun):
    def test_a_local_log_on_validates_without_a_directory_record(self):
        self.box.config(harness.line_config("/dev/null", configured(CALL_BACK_CONFIG, [])))
        record = harness.exitinfo_bytes(baud=0, flags=FLAGS)
        self.box.write("exitinfo.bbs", record)
        terminal = self.start_console()
        self.require_keyboard(terminal, "<1,A,E>:")
        self.type_at(terminal, "<1,A,E>:", "1\r")
        self.type_at(terminal, "<Y/N>", "N\r")
        self.type_at(terminal, "<ENTER>.", "\r")
        self.type_at(terminal, "carefully:", "secret\r")
        code = terminal.wait(60)
        self.assertEqual(0, code, terminal.text()[-3000:])
        # A local log-on proves no number: the directory gets nothing.
        self.assertEqual(EARLIER_ENTRIES, self.box.read("users.dir"))
        after = self.box.read("exitinfo.bbs")
        self.assertEqual(SECURITY_LEVEL, struct.unpack_from("<h", after, 373)[0])
        self.assertEqual(TIME_LIMIT, struct.unpack_from("<h", after, 435)[0])
        self.assertEqual(UPGRADED_FLAGS, tuple(after[361:365]))
        self.assertLogEntries([("+", "User Validated - " + NAME + " at " + HOME_NUMBER)])


class TwitTest(ConsoleRun):
    def test_f10_at_the_menu_twits_a_remote_caller_with_14(self):
        sim = self.start_line(caller=[("expect", "<1,A,E>: ")])
        self.box.config(harness.line_config(sim.url, configured(
            CALL_BACK_CONFIG, ["TWITLINE Line noise, goodbye."])))
        record = harness.exitinfo_bytes(flags=FLAGS)
        self.box.write("exitinfo.bbs", record)
        terminal = self.start_console()
        self.require_keyboard(terminal, "<1,A,E>:")
        self.type_at(terminal, "<1,A,E>:", [F10])
        code = terminal.wait(60)
        self.assertTrue(sim.wait_disconnected(10))
        self.assertEqual(14, code, terminal.text()[-3000:])
        self.assertIn(b"Line noise, goodbye.", sim.calls()[0].received)
        # The twit writes the record back with security level 0 and nothing else changed.
        expected = bytearray(record)
        expected[373:375] = struct.pack("<h", 0)
        self.assertEqual(bytes(expected), self.box.read("exitinfo.bbs"))
        self.assertLogEntries([("!", "Twitted User " + NAME)])
        self.assertHungUp(sim, since=None)


if __name__ == "__main__":
    unittest.main()
