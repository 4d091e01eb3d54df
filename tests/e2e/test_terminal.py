"""The built binary on a real terminal (a tmux pane): what the operator sees, and the
terminal modes it leaves behind however the run ends."""
import os
import select
import shutil
import signal
import subprocess
import time
import unittest

import harness

MESSAGE = "Invalid # of Command Line Arguments... Aborting"
USAGE = "usage: ringstay [CONFIG]  (ringstay --help tells more)"
MENU_PROMPT = "Select a Phone Number or Option: <1,A,E>: "
STATUS_LABEL = "Upd: S T F P L"
HINT = " <F1>Chat         <F10>Twit"  # F2 opens no shell without DOSSHELL YES
BANNER_2 = " RemoteAccess Version door: reads and updates EXITINFO.BBS"
NOBODY = 65534  # Debian's nobody and nogroup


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

    def start_local(self, term="xterm-256color", size=(80, 25)):
        """A local log-on (baud 0, no modem) with the status screen, in a pane."""
        self.sandbox.line_setup("/dev/null", ["DISPLAY DIRECT"], baud=0)
        return self.start_sized([], term, size)

    def start_sized(self, args, term, size):
        self.pane = harness.Pane(self.sandbox, args, term, size=size)
        return self.pane

    def test_both_status_lines_stay_on_an_80_by_24_terminal(self):
        pane = self.start_local(size=(80, 24))
        pane.wait_for(lambda: pane.cursor_after(MENU_PROMPT), "the number menu")
        rows = pane.rows()
        self.assertEqual(rows[22][63:], STATUS_LABEL, rows)
        self.assertTrue(rows[23].startswith(HINT + "   B: 0"), rows)
        # The banner's upper frame gave way; its text is still there.
        self.assertIn("Ringstay; 1.28R", rows[0])
        pane.press("F10")
        self.assertEqual(pane.exit_code(), 14, pane.text())

    def test_a_terminal_too_small_is_told_so_and_gets_the_screen_as_text(self):
        pane = self.start_local(size=(60, 20))
        pane.wait_for(lambda: MENU_PROMPT.strip() in pane.text(), "the number menu as text")
        self.assertEqual(pane.rows()[0], "the status screen needs 80 x 24; this terminal is 60 x 20")
        self.assertEqual(1, pane.text().count("the status screen needs"))
        os.kill(pane.pid(), signal.SIGTERM)
        self.assertEqual(pane.exit_code(), 2, pane.text())

    def test_without_a_known_term_the_screen_is_drawn_for_ansi_and_f10_works(self):
        for term in ("", "no-such-terminal"):
            with self.subTest(term=term or "unset"):
                if self.pane is not None:
                    self.pane.close()
                    self.sandbox.close()
                    self.sandbox = harness.Sandbox()
                pane = self.start_local(term=term)
                pane.wait_for(lambda: pane.cursor_after(MENU_PROMPT), "the number menu")
                what = "TERM is not set" if not term else "TERM %s is not known" % term
                self.assertEqual(pane.rows()[0], what + "; using the ansi terminal description")
                rows = pane.rows()
                self.assertEqual(rows[23][63:], STATUS_LABEL, "the page's top row gave way")
                self.assertTrue(rows[24].startswith(HINT), rows)
                pane.press("F10")
                self.assertEqual(pane.exit_code(), 14, pane.text())
                self.assertEqual(pane.file("after"), pane.file("before"))

    # The ends by fault of a local log-on at 80 x 25 with DISPLAY DIRECT (and one with
    # PLAIN): what the sysop must mend, where he looks, then once more on standard error.
    # Each row: what, configuration lines, whether the record is there, whether the run
    # needs root (to run as nobody), what the sysop does, the code, the reason's lines
    # ({dir} is the run's folder).
    FAULTS = [
        ("missing EXITINFO.BBS", ["DISPLAY DIRECT"], False, False, None, 1,
         ["Could not open exitinfo.bbs - aborting run.",
          "exitinfo.bbs: open: No such file or directory"]),
        ("missing EXITINFO.BBS, DISPLAY PLAIN", ["DISPLAY PLAIN"], False, False, None, 1,
         ["Could not open exitinfo.bbs - aborting run.",
          "exitinfo.bbs: open: No such file or directory"]),
        ("an absent DEVICE", ["DISPLAY DIRECT", "DEVICE {dir}/ttyUSB0"], True, False, None, 6,
         ["Ringstay could not Initialize FOSSIL driver.",
          "{dir}/ttyUSB0: No such file or directory"]),
        ("USERDIR in a missing folder", ["DISPLAY DIRECT", "USERDIR /nonexistent/userdir.dat"],
         True, False, "1", 1, ["/nonexistent/userdir.dat: open: No such file or directory"]),
        ("a door folder the BBS user may not write", ["DISPLAY DIRECT", "USERDIR userdir.dat"],
         True, True, "1", 1, ["userdir.dat: open: Permission denied"]),
        ("Ctrl-C at the menu", ["DISPLAY DIRECT"], True, False, "C-c", 2,
         ["Ended at the console (SIGINT)."]),
    ]

    def test_the_reason_of_an_end_by_fault_stays_and_goes_to_standard_error(self):
        for what, extra, record, needs_root, sysop, code, reason in self.FAULTS:
            with self.subTest(what):
                if needs_root and os.geteuid() != 0:
                    self.skipTest("running the door as another user needs root")
                self.fault_run(extra, record, needs_root, sysop, code, reason)

    def fault_run(self, extra, record, as_nobody, sysop, code, reason):
        sandbox = harness.Sandbox()
        self.addCleanup(sandbox.close)
        extra = [line.replace("{dir}", sandbox.dir) for line in extra]
        reason = [line.replace("{dir}", sandbox.dir) for line in reason]
        sandbox.line_setup("/dev/null", extra, baud=0)
        if not record:
            os.remove(sandbox.path("exitinfo.bbs"))
        runner = ()
        if as_nobody:
            # The BBS's user may read the door's folder but not write it.
            os.chmod(sandbox.dir, 0o755)
            runner = ("setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
                      "--clear-groups")
        # The pane's shell leaves Ctrl-C to the door, as a BBS that runs it would.
        pane = harness.Pane(sandbox, [], "xterm-256color", prelude=["trap '' INT"],
                            runner=runner)
        self.addCleanup(pane.close)
        if sysop is not None:
            pane.wait_for(lambda: pane.cursor_after(MENU_PROMPT), "the number menu")
            if sysop == "C-c":
                pane.press("C-c")
            else:
                pane.type(sysop)
                pane.press("Enter")
        pane.wait_for(lambda: reason[-1] in pane.text(), "the reason on the screen")
        pane.press("Enter")  # the sysop has read it: the wait ends
        self.assertEqual(pane.exit_code(), code, pane.text())
        after = pane.wait_for(lambda: pane.file("after"), "the modes after the run")
        self.assertEqual(after, pane.file("before"))
        # The last page is printed once the terminal is the shell's again: the banner
        # as it was drawn, the reason below it in the text window, not cleared away;
        # then the reason once more, from standard error.
        shown = [line.rstrip() for line in pane.history().split("\n")]
        page = shown[:shown.index("ringstay: " + reason[0])]
        at = [page.index(line) for line in reason]
        self.assertEqual(at, sorted(at), page)
        if "DISPLAY DIRECT" in extra:
            banner = [i for i, line in enumerate(page) if line.endswith(BANNER_2)]
            self.assertEqual(len(banner), 1, page)
            self.assertLess(banner[0], at[0], page)
        self.assertEqual(shown[len(page):len(page) + len(reason)],
                         ["ringstay: " + line for line in reason], shown)

    def test_standard_output_that_is_the_callers_line_gets_no_screen(self):
        # A BBS that starts the door with the modem line as its terminal. A pseudo-terminal
        # has no carrier, so the caller is one at the local console (baud 0), whose run
        # the BBS ends once the menu is there.
        master, line = os.openpty()
        self.addCleanup(os.close, master)
        self.sandbox.line_setup(os.ttyname(line), ["DISPLAY DIRECT"], baud=0)
        process = subprocess.Popen([harness.BINARY], cwd=self.sandbox.dir, stdin=line,
                                   stdout=line, stderr=line, env=dict(os.environ, TERM="xterm"))
        os.close(line)
        received = bytearray()
        deadline = time.monotonic() + harness.PATIENCE
        while process.poll() is None and time.monotonic() < deadline:
            if select.select([master], [], [], 0.1)[0]:
                try:
                    received += os.read(master, 65536)
                except OSError:
                    break
            if b"Select a Phone Number" in received and b"E>: " in received:
                process.terminate()
        self.assertEqual(process.wait(), 2, bytes(received))
        self.assertIn(b"Ringstay 1.28R", received)
        for screen_text in (b"\x1b[", b"Upd: S T F P L", b"Ended by the BBS"):
            self.assertNotIn(screen_text, received)

    def test_standard_error_that_is_the_callers_line_gets_no_reason(self):
        # As above, and the run ends by fault once the line is open: the caller is told
        # the door is aborting, never what the sysop must mend.
        master, line = os.openpty()
        self.addCleanup(os.close, master)
        self.sandbox.line_setup(os.ttyname(line), ["DISPLAY DIRECT"], baud=0)
        os.remove(self.sandbox.path("exitinfo.bbs"))
        process = subprocess.Popen([harness.BINARY], cwd=self.sandbox.dir, stdin=line,
                                   stdout=line, stderr=line, env=dict(os.environ, TERM="xterm"))
        os.close(line)
        received = bytearray()
        while True:
            if select.select([master], [], [], 0.1)[0]:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    break
                if not data:
                    break
                received += data
            elif process.poll() is not None:
                break
        self.assertEqual(process.wait(harness.PATIENCE), 1, bytes(received))
        self.assertIn(b"Ringstay is aborting... Please notify the Sysop.", received)
        for sysop_text in (b"ringstay:", b"exitinfo.bbs", b"No such file"):
            self.assertNotIn(sysop_text, received)

    def test_output_that_is_no_terminal_gets_the_screen_as_text(self):
        result = self.sandbox.run_apart("one", "two")
        self.assertEqual(result.code, 13)
        self.assertEqual(result.out, "\r\n" + MESSAGE + "\r\n" + USAGE + "\r\n")
        self.assertEqual(result.err, "ringstay: " + MESSAGE + "\nringstay: " + USAGE + "\n")


if __name__ == "__main__":
    unittest.main()
