"""The built binary on a real terminal (a tmux pane): what the operator sees, and the
terminal modes it leaves behind however the run ends."""
import itertools
import os
import shlex
import shutil
import signal
import subprocess
import time
import unittest

import harness

MESSAGE = "Invalid # of Command Line Arguments... Aborting"
PATIENCE = 60  # seconds; only a hung run takes this long
# A server of its own for every pane: one that was just killed may still hold its socket.
SERVER_NUMBERS = itertools.count()


class Pane:
    """One tmux pane of 80 x 25 running the binary from a small script that records the
    terminal modes before and after it, its process id and its exit code."""

    def __init__(self, sandbox, args, term=None):
        self.sandbox = sandbox
        self.tmux = ["tmux", "-u", "-f", "/dev/null", "-L",
                     "ringstay-e2e-%d-%d" % (os.getpid(), next(SERVER_NUMBERS))]
        command = " ".join(shlex.quote(a) for a in [harness.BINARY, *args])
        # In a sanitizer build: fatal signals go to the program's own handlers, as in a
        # plain build, and the block ncurses keeps when it refuses a terminal is no leak
        # of ours. A plain build ignores both settings.
        sandbox.write("lsan.supp", "leak:new_prescr\n")
        script = "\n".join([
            "cd %s" % shlex.quote(sandbox.dir),
            "export ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_abort=0",
            "export LSAN_OPTIONS=suppressions=%s" % shlex.quote(sandbox.path("lsan.supp")),
            "stty -g > before",
            ("export TERM=%s" % shlex.quote(term)) if term else ":",
            "sh -c 'echo $$ > pid; exec \"$@\"' run %s" % command,
            "echo $? > code",
            "stty -g > after",
            "exec sleep 600",
        ])
        sandbox.write("pane.sh", script + "\n")
        env = dict(os.environ, LC_ALL="C.UTF-8")
        self.env = env
        subprocess.run(self.tmux + ["new-session", "-d", "-x", "80", "-y", "25",
                                    "sh " + shlex.quote(sandbox.path("pane.sh"))],
                       check=True, env=env)

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], env=self.env, stderr=subprocess.DEVNULL)

    def text(self):
        return subprocess.run(self.tmux + ["capture-pane", "-p"], env=self.env,
                              capture_output=True, check=True).stdout.decode("utf-8")

    def modes_now(self):
        tty = subprocess.run(self.tmux + ["display", "-p", "#{pane_tty}"], env=self.env,
                             capture_output=True, check=True).stdout.decode().strip()
        return subprocess.run(["stty", "-g", "-F", tty], capture_output=True,
                              check=True).stdout.decode().strip()

    def wait_for(self, condition, what):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError("gave up waiting for " + what + "; the pane shows:\n" + self.text())

    def file(self, name):
        data = self.sandbox.read(name)
        return data.decode().strip() if data is not None and data.endswith(b"\n") else None

    def exit_code(self):
        return int(self.wait_for(lambda: self.file("code"), "the run to end"))

    def pid(self):
        return int(self.wait_for(lambda: self.file("pid"), "the run to start"))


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
        self.pane = Pane(self.sandbox, args, term)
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
                pane = Pane(sandbox, ["one", "two"])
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
        self.assertEqual(result.output, "\r\n" + MESSAGE + "\r\n")


if __name__ == "__main__":
    unittest.main()
