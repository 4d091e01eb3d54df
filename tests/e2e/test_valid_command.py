"""End-to-end: nothing a VALIDCOMMAND starts outlives it. Each command leaves work behind
in its own way: a sleep in the background, a writer that holds the output, a sleep in a
session of its own while the command runs past its time limit, and a command still
running when the door itself is killed outright. After each run no process that came
from the command is left."""
import os
import signal
import time
import unittest

from session_runs import (HOME_NUMBER, PASSWORD_PROMPT, SessionRun, answer, until_call_back)

PATIENCE = 60  # seconds; only a guard against a hang


def session_of(pid):
    try:
        return os.getsid(pid)
    except ProcessLookupError:
        return None


class ValidCommandLeftoversTest(SessionRun):
    def setUp(self):
        super().setUp()
        self.sim = self.start_line(caller=until_call_back(), dial={HOME_NUMBER: "answer"},
                                   answer=answer(PASSWORD_PROMPT, "secret\r"))

    def from_the_command(self):
        """The processes the command started, wherever they went: each carries the
        command's RINGSTAY_RECORD_FILE, which names this sandbox (the door's own
        environment has none)."""
        entry = ("RINGSTAY_RECORD_FILE=" + self.box.path("exitinfo.bbs")).encode()
        found = []
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                with open(os.path.join("/proc", name, "environ"), "rb") as f:
                    variables = f.read().split(b"\0")
                with open(os.path.join("/proc", name, "cmdline"), "rb") as f:
                    command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
            except OSError:
                continue  # gone meanwhile, or not ours to read
            if entry in variables:
                found.append((int(name), command))
        return found

    def kill_leftovers(self):
        for pid, _ in self.from_the_command():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

    def run_command(self, command):
        self.addCleanup(self.kill_leftovers)  # a failing test leaves nothing behind either
        return self.run_session(self.sim, "VALIDCOMMAND " + command)

    def assertEndedWithNothingLeft(self, command):
        result = self.run_command(command)
        self.assertEqual(0, result.code, result.output[-2000:])
        self.assertIn("started", result.output)
        # The door reports the command's end only once all it started is gone.
        self.assertEqual([], self.from_the_command())

    def test_a_sleep_left_in_the_background_is_ended_with_the_command(self):
        self.assertEndedWithNothingLeft('/bin/sh -c "sleep 77 & echo started"')

    def test_a_writer_holding_the_output_is_ended_with_the_command(self):
        self.assertEndedWithNothingLeft(
            # A writer that a closed pipe does not end: it runs on for as long as it is let.
            '/bin/sh -c "(trap \'\' PIPE; while :; do echo tick; sleep 0.2; done) & echo started"')

    def test_a_sleep_in_its_own_session_is_ended_at_the_time_limit(self):
        result = self.run_command('/bin/sh -c "setsid sleep 78 & exec sleep 40"')
        self.assertEqual(1, result.code, result.output[-2000:])
        self.assertIn("stopped after 30 seconds", result.output)
        self.assertEqual([], self.from_the_command())

    def test_a_door_killed_outright_takes_the_command_with_it(self):
        self.addCleanup(self.kill_leftovers)
        # Sleeps far longer than the test waits for them to be gone.
        run = self.start_session(self.sim,
                                 'VALIDCOMMAND /bin/sh -c "setsid sleep 300 & sleep 301"')
        deadline = time.monotonic() + PATIENCE
        while not any(command == "sleep 300" and session_of(pid) == pid
                      for pid, command in self.from_the_command()):
            self.assertLess(time.monotonic(), deadline, "the command never started")
            self.assertIsNone(run.process.poll(), "the run ended before its command")
            time.sleep(0.05)
        run.process.kill()
        self.assertEqual(-signal.SIGKILL, run.wait(PATIENCE).code)
        left = self.from_the_command()
        deadline = time.monotonic() + PATIENCE
        while left and time.monotonic() < deadline:
            time.sleep(0.05)
            left = self.from_the_command()
        self.assertEqual([], left, "outlived the door")


if __name__ == "__main__":
    unittest.main()
