"""The sysop's hot keys on a real terminal (a tmux pane) with a caller on a simulated
line: the chat, the DOS shell and the twit, as the operator and the caller see them, the
shell's descriptors, and hot keys pressed during start-up, which are none."""
import errno
import os
import shutil
import time
import unittest

import harness

SYSOP = "Sue Sysop"
TWITLINE = "SYS ERROR - disconnecting . . ."  # the default
MENU_PROMPT = "Select a Phone Number or Option: <1,A,E>: "
CHAT_HINT = "Press <ESC> to exit chat mode!"
SHELL_HINT = "Type  EXIT\u25c4\u255b  to return to Ringstay!"  # 17 and 190 of code page 437
STATUS_LABEL = "Upd: S T F P L"
HINT = " <F1>Chat <F2>DOS <F10>Twit"
HINT_WITHOUT_SHELL = " <F1>Chat         <F10>Twit"  # without DOSSHELL YES, F2 is not offered
BANNER = "\u2551 Ringstay; 1.28R"  # a double frame (WINDOWFRAME 2) and banner line 1
SCREEN = ["DISPLAY DIRECT", "FOREGROUND 14", "BACKGROUND 1", "WINDOWFOREGROUND 15",
          "WINDOWBACKGROUND 1", "WINDOWFRAME 2", "SYSOPNAME " + SYSOP]


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class ConsoleTest(unittest.TestCase):
    def start(self, caller, extra=(), term="xterm-256color", exports=None, prelude=()):
        """The binary in a pane, its line the simulator with a caller on line at 2400."""
        self.box = harness.Sandbox()
        self.addCleanup(self.box.close)
        sim = harness.start_modemsim(caller=caller, delay=0.05)
        self.addCleanup(sim.stop)
        self.box.line_setup(sim.url, SCREEN + list(extra))
        pane = harness.Pane(self.box, [], term=term, exports=exports, prelude=prelude)
        self.addCleanup(pane.close)
        return sim, pane

    def wait_for_menu(self, sim, pane, hint=HINT_WITHOUT_SHELL):
        """Waits until the whole menu prompt is out and on the screen; the status
        screen as it stands then, row by row, and the cursor."""
        self.assertTrue(sim.wait_for_text(MENU_PROMPT, harness.PATIENCE), sim.calls())
        pane.wait_for(lambda: pane.cursor_after(MENU_PROMPT), "the number menu")
        rows = pane.rows()
        self.assertTrue(rows[1].startswith(BANNER), rows[1])
        self.assertEqual(rows[23][63:], STATUS_LABEL, "the label from column 64")
        self.assertTrue(rows[24].startswith(hint + "   B: 2400"), rows[24])
        return rows, pane.cursor()

    def wait_for_status_screen(self, pane, rows, cursor):
        pane.wait_for(lambda: pane.rows() == rows and pane.cursor() == cursor,
                      "the status screen as it was, the cursor where it was")

    def test_chat_then_twit(self):
        record = harness.exitinfo_bytes()
        sim, pane = self.start(caller=[("expect", "Here's " + SYSOP + "\r\n"), ("type", "ab")])
        before, cursor = self.wait_for_menu(sim, pane)

        pane.press("F1")
        pane.wait_for(lambda: "ab" in pane.rows(), "the caller's letters in the chat")
        pane.type("xy")  # in one burst: both keys reach the chat
        pane.wait_for(lambda: "abxy" in pane.rows(), "the typed letters after the caller's")
        chat = pane.rows()
        self.assertEqual(chat[2], CHAT_HINT, chat)  # page 1, not the status screen
        self.assertEqual(chat[6], "Here's " + SYSOP, chat)
        self.assertEqual(chat[8], "abxy", chat)
        self.assertNotIn(STATUS_LABEL, "\n".join(chat))

        pane.press("Escape")
        self.wait_for_status_screen(pane, before, cursor)
        self.assertTrue(sim.wait_for_text("continue!\r\n", harness.PATIENCE), sim.calls())

        pane.press("F10")
        self.assertEqual(pane.exit_code(), 14, pane.text())
        self.assertTrue(sim.wait_disconnected(harness.PATIENCE))

        call = sim.calls()[0]
        received = call.received
        chat_start = received.index(b"\r\nHere's ")
        self.assertTrue(received[:chat_start].endswith(MENU_PROMPT.encode()), received)
        self.assertEqual(received[chat_start:],
                         b"\r\nHere's " + SYSOP.encode() + b"\r\n"
                         b"abxy\x1b"  # the caller's letters echoed, the sysop's, the ESC
                         b"\x0c\r\n\r\nReturning you to Ringstay - Hit <ENTER> to continue!\r\n"
                         b"\r\n" + TWITLINE.encode() + b"\r\n")
        self.assertIn(("dtr", False), sim.kinds("dtr"))
        self.assertEqual(call.end_reason, "dtr", "the twit hung up")

        twitted = bytearray(record)
        twitted[373:375] = b"\x00\x00"
        self.assertEqual(self.box.read("exitinfo.bbs"), bytes(twitted))
        log = self.box.log_lines()
        self.assertTrue(any(line.startswith("! ") and "Twitted User John Smith" in line
                            for line in log), log)

        # The last page is left readable: the banner and the status lines stay.
        after = pane.text()
        self.assertIn(STATUS_LABEL, after)
        self.assertIn(HINT_WITHOUT_SHELL, after)

    def test_shell_leaves_the_caller_alone_and_returns_to_the_menu(self):
        # screen has a full-screen buffer, vt100 (like the Linux console) has none.
        for term in ("screen", "vt100"):
            with self.subTest(term=term):
                self.shell_from_the_menu(term)

    def shell_from_the_menu(self, term):
        sim, pane = self.start(caller=[], extra=["DOSSHELL YES"], term=term,
                               exports={"COMSPEC": "/bin/sh", "PS1": "shell> "})
        before, cursor = self.wait_for_menu(sim, pane, HINT)
        sent_before = sim.calls()[0].received

        pane.press("F2")
        pane.wait_for(lambda: "shell>" in pane.text(), "the shell's prompt")
        shell = pane.rows()
        self.assertEqual(shell[:4], ["", SHELL_HINT, "", "shell>"], shell)
        pane.type("echo marker-$((6*7))")
        pane.press("Enter")
        pane.wait_for(lambda: "marker-42" in pane.rows(), "the command's output")
        pane.type("exit")
        pane.press("Enter")
        self.wait_for_status_screen(pane, before, cursor)
        self.assertEqual(sim.calls()[0].received, sent_before, "nothing went to the caller")

        # The menu's input goes on where it was: the caller aborts there.
        sim.caller_send(b"A\r")
        self.assertEqual(pane.exit_code(), 5, pane.text())

    def test_the_shell_gets_the_terminal_and_no_other_descriptor(self):
        # The BBS left a pseudo-terminal open to the door, as one that forgets
        # close-on-exec does: neither it nor the door's own descriptors reach the shell.
        sim, pane = self.start(caller=[], extra=["DOSSHELL YES"],
                               exports={"COMSPEC": "", "SHELL": "./shell.sh"},
                               prelude=["exec 9<>/dev/ptmx"])
        self.box.write("shell.sh",
                       "#!/bin/sh\necho $$ > pid.tmp\nmv pid.tmp shell.pid\nread x\n")
        os.chmod(self.box.path("shell.sh"), 0o755)
        self.wait_for_menu(sim, pane, HINT)
        self.assertIn("9", os.listdir("/proc/%d/fd" % pane.pid()), "the door has it")

        pane.press("F2")
        shell = int(pane.wait_for(lambda: self.box.read("shell.pid"), "the shell"))
        folder = "/proc/%d/fd" % shell
        held = {fd: os.readlink(os.path.join(folder, fd)) for fd in os.listdir(folder)}
        others = {fd: target for fd, target in held.items()
                  if fd not in ("0", "1", "2") and not target.endswith("/shell.sh")}
        self.assertEqual({}, others, held)
        pane.press("Enter")
        sim.caller_send(b"A\r")
        self.assertEqual(pane.exit_code(), 5, pane.text())

    def test_hot_keys_pressed_during_start_up_change_nothing(self):
        # The caller record is a FIFO that the test fills once the keys are pressed:
        # start-up waits there, after the banner and before the hot keys are enabled.
        box = harness.Sandbox()
        self.addCleanup(box.close)
        record = harness.exitinfo_bytes()
        os.mkfifo(box.path("gate.bbs"))
        sim = harness.start_modemsim(
            caller=[("expect", MENU_PROMPT), ("wait", 0.5), ("send", "A\r")], delay=0.05)
        self.addCleanup(sim.stop)
        box.line_setup(sim.url, SCREEN + ["EXITINFOPATH gate.bbs"])
        pane = harness.Pane(box, [], term="xterm-256color")
        self.addCleanup(pane.close)

        pane.wait_for(lambda: pane.rows()[1].startswith(BANNER), "the banner")
        gate = pane.wait_for(lambda: open_for_writing(box.path("gate.bbs")),
                             "start-up to read the caller record")
        try:
            pane.press("F10")
            pane.wait_for(lambda: pane.keys_waiting() > 0, "F10 in the terminal")
            after_f10 = pane.keys_waiting()
            pane.press("F1")
            pane.wait_for(lambda: pane.keys_waiting() > after_f10, "F1 in the terminal")
            os.write(gate, record)
        finally:
            os.close(gate)

        self.assertEqual(pane.exit_code(), 5, pane.text())  # the caller's own abort
        self.assertTrue(sim.wait_disconnected(harness.PATIENCE))
        received = sim.calls()[0].received
        self.assertTrue(received.startswith(b"\r\nRingstay 1.28R \r\n"), received[:80])
        self.assertNotIn(TWITLINE.encode(), received)
        self.assertNotIn(b"Here's", received)
        self.assertEqual(1, received.count(MENU_PROMPT.encode()), received)
        self.assertNotIn(("dtr", False), sim.kinds("dtr"), "the caller stays on line")
        log = box.log_lines()
        self.assertTrue(any("User Abort - John Smith" in line for line in log), log)
        self.assertFalse(any("Twitted" in line for line in log), log)


def open_for_writing(fifo):
    """The write end of a FIFO once a reader has opened it, else None."""
    try:
        return os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
    except OSError as error:
        if error.errno == errno.ENXIO:
            return None
        raise


if __name__ == "__main__":
    unittest.main()
