"""End-to-end: a dial-up caller verified by a texted code (VERIFYBY TEXT) over the modem
simulator, with EXITINFO.BBS. The TEXTCOMMAND is a script that records what it was given
(its standard input, its arguments, its environment) in the folder `sent/` of the
sandbox; the test reads the code out of the recorded message and types it, as the
caller would from his phone. Nothing is hung up or dialled, the code is nowhere but in
the message, the limits hold across eight nodes at once, and codes differ run to run."""
import glob
import os
import re
import signal
import stat
import threading
import time
import unittest

import harness
from gammu_gateway import GammuGateway
from session_runs import (HOME_NUMBER, MENU, NAME, SECURITY_LEVEL, SessionRun, answer)

PATIENCE = 60  # seconds; only a guard against a hang
NUMBER = "+1" + HOME_NUMBER
CODE_PROMPT = "Enter the code (Enter alone for a new one): "

RECORDER = """#!/bin/sh
# Records its standard input, arguments and environment, each in a file of its own.
out="$(pwd)/sent"
mkdir -p "$out"
at="$out/$(date +%s%N)-$$"
printf '%s\\n' "$@" > "$at.args"
env > "$at.env"
cat > "$at.tmp" && mv "$at.tmp" "$at.in"
"""
FAILING = "#!/bin/sh\ncat > /dev/null\necho 'modem not ready' >&2\nexit 3\n"
HANGING = "#!/bin/sh\nexec sleep 300\n"

TEXT_CONFIG = ["VERIFYBY TEXT", "TEXTCOMMAND ./send.sh {number} --user={user}", "CODEMINUTES 5"]


def write_script(box, name, text):
    box.write(name, text)
    os.chmod(box.path(name), stat.S_IRWXU)


def messages(folder):
    """The recorded messages, oldest first: (stdin, args, env) of each."""
    found = []
    for path in sorted(glob.glob(os.path.join(folder, "sent", "*.in"))):
        base = path[:-3]
        with open(path, "rb") as f:
            text = f.read().decode("cp437")
        with open(base + ".args", "rb") as f:
            args = f.read().decode("cp437")
        with open(base + ".env", "rb") as f:
            env = f.read().decode("cp437")
        found.append((text, args, env))
    return found


def code_of(message):
    match = re.fullmatch(r"(\d{6}) is your code for Test BBS", message)
    assert match, "not the message: {!r}".format(message)
    return match.group(1)


def prompts(sim):
    calls = sim.calls()
    return calls[-1].received.count(CODE_PROMPT.encode()) if calls else 0


class TextVerificationRun(SessionRun):
    def start_text_session(self, sim, *overrides, command=RECORDER, env=None):
        write_script(self.box, "send.sh", command)
        self.record_before = harness.exitinfo_bytes()
        from session_runs import CALL_BACK_CONFIG, configured
        self.box.config(harness.line_config(sim.url, configured(CALL_BACK_CONFIG,
                                                                TEXT_CONFIG + list(overrides))))
        self.box.write("exitinfo.bbs", self.record_before)
        return self.box.start(env=env)

    def wait_message(self, count):
        """The code of the count-th message, once the script has recorded it."""
        deadline = time.monotonic() + PATIENCE
        while len(messages(self.box.dir)) < count:
            self.assertLess(time.monotonic(), deadline, "no message was sent")
            time.sleep(0.05)
        return code_of(messages(self.box.dir)[count - 1][0])

    def type_at_prompt(self, sim, count, text):
        """Types `text` once the count-th code prompt has been sent, after a person's pause
        (the door purges its input when it starts to read)."""
        self.assertTrue(sim.wait_until(lambda s: prompts(s) >= count, PATIENCE), "no prompt")
        time.sleep(0.5)
        sim.caller_send(text.encode("latin-1"))

    def assertCodeNowhereElse(self, code, result):
        self.assertNotIn(code, result.output, "on the sysop's screen")
        self.assertNotIn(code.encode(), self.box.read("ringstay.log"))
        for _, args, env in messages(self.box.dir):
            self.assertNotIn(code, args)
            self.assertNotIn(code, env)
        for name in os.listdir(self.box.dir):
            if name != "sent" and os.path.isfile(self.box.path(name)):
                self.assertNotIn(code.encode(), self.box.read(name), name)

    def assertNoDialNoHangUp(self, sim):
        self.assertNotIn(("dtr", False), sim.kinds("dtr"))
        sent = b"".join(e[1] for e in sim.kinds("data"))
        self.assertNotIn(b"ATD", sent)
        self.assertNotIn(b"ATH", sent)
        self.assertTrue(sim.carrier, "the caller is still on line for the BBS")


class TextVerificationTest(TextVerificationRun):
    def test_the_code_typed_back_validates_without_hang_up_or_dial(self):
        sim = self.start_line(caller=answer(MENU, "1\r"))
        run = self.start_text_session(sim)
        code = self.wait_message(1)
        self.type_at_prompt(sim, 1, code + "\r")
        result = self.finish_session(sim, run)
        self.assertEqual(0, result.code, result.output[-3000:])

        text, args, env = messages(self.box.dir)[0]
        self.assertEqual([NUMBER, "--user=42"], args.splitlines())
        self.assertIn("RINGSTAY_NUMBER=" + NUMBER + "\n", env)
        self.assertEqual(("+", "User Validated - {} at {}".format(NAME, NUMBER)),
                         self.log_entries()[-1])
        self.assertEqual(SECURITY_LEVEL, harness.struct.unpack_from(
            "<h", self.box.read("exitinfo.bbs"), harness.LAYOUTS["ra1"]["level"])[0])
        self.assertEqual(HOME_NUMBER.encode(), self.box.read("users.dir")[-60:][:10])
        self.assertIn("Code sent", result.output)
        self.assertNoDialNoHangUp(sim)
        self.assertCodeNowhereElse(code, result)
        # The texts file holds the one message of the day, whole.
        self.assertEqual(64, len(self.box.read("texts.dat")))

    def test_a_wrong_code_three_times_is_not_validated(self):
        sim = self.start_line(caller=answer(MENU, "1\r"))
        run = self.start_text_session(sim)
        code = self.wait_message(1)
        wrong = "%06d" % ((int(code) + 1) % 1000000)
        for attempt in (1, 2, 3):
            self.type_at_prompt(sim, attempt, wrong + "\r")
        result = self.finish_session(sim, run)
        self.assertEqual(2, result.code, result.output[-3000:])
        self.assertEqual((" ", "User NOT Validated - {} at {}".format(NAME, NUMBER)),
                         self.log_entries()[-1])
        self.assertIn("Code wrong (3)", result.output)
        self.assertRecordUnchanged()
        self.assertDirectoryUnchanged()
        self.assertNoDialNoHangUp(sim)
        self.assertCodeNowhereElse(code, result)

    def test_an_empty_line_asks_for_a_new_code_which_replaces_the_first(self):
        sim = self.start_line(caller=answer(MENU, "1\r"))
        run = self.start_text_session(sim)
        first = self.wait_message(1)
        self.type_at_prompt(sim, 1, "\r")
        second = self.wait_message(2)
        if first != second:  # one chance in a million that they are the same
            self.type_at_prompt(sim, 2, first + "\r")
            self.type_at_prompt(sim, 3, second + "\r")
        else:
            self.type_at_prompt(sim, 2, second + "\r")
        result = self.finish_session(sim, run)
        self.assertEqual(0, result.code, result.output[-3000:])
        self.assertEqual(2 * 64, len(self.box.read("texts.dat")), "both count")
        self.assertCodeNowhereElse(first, result)
        self.assertCodeNowhereElse(second, result)

    def test_a_code_not_typed_within_code_minutes_expires(self):
        # One minute: USERTIMEOUT (30 s here) does not end the code prompt.
        sim = self.start_line(caller=answer(MENU, "1\r"))
        run = self.start_text_session(sim, "CODEMINUTES 1")
        self.wait_message(1)
        result = self.finish_session(sim, run, timeout=180)
        self.assertEqual(2, result.code, result.output[-3000:])
        self.assertIn(b"The code has expired.", sim.calls()[-1].received)
        self.assertEqual((" ", "User NOT Validated - {} at {}".format(NAME, NUMBER)),
                         self.log_entries()[-1])
        self.assertNoDialNoHangUp(sim)

    def test_a_command_that_fails_hangs_or_cannot_start_sends_no_message(self):
        cases = [
            ("fails", FAILING, "TEXTCOMMAND ./send.sh {number} --user={user}", "exit status 3"),
            ("hangs", HANGING, "TEXTCOMMAND ./send.sh {number} --user={user}",
             "stopped after 30 seconds"),
            ("cannot start", RECORDER, "TEXTCOMMAND no-such-sender {number}",
             "cannot be started: no-such-sender: not found on PATH"),
        ]
        for what, script, line, why in cases:
            with self.subTest(what):
                self.forget_log()
                try:
                    os.remove(self.box.path("texts.dat"))
                except FileNotFoundError:
                    pass
                sim = self.start_line(caller=answer(MENU, "1\r"))
                run = self.start_text_session(sim, line, command=script)
                result = self.finish_session(sim, run)
                self.assertEqual(2, result.code, result.output[-3000:])
                entries = self.log_entries()
                self.assertTrue(entries[-2][1].startswith("TEXTCOMMAND "), entries)
                self.assertTrue(entries[-2][1].endswith(": " + why), entries)
                self.assertEqual((" ", "NO MESSAGE - {} at {}".format(NAME, NUMBER)), entries[-1])
                self.assertIn(b"The code could not be sent.", sim.calls()[-1].received)
                self.assertNotIn("modem not ready", result.output, "its output is not shown")
                self.assertEqual(64, len(self.box.read("texts.dat")), "a failed send counts")
                self.assertNoDialNoHangUp(sim)
                self.assertEqual([], self.sleeps_left(), "nothing of the command is left")

    def sleeps_left(self):
        """The hanging script's sleep, wherever it went: it carries RINGSTAY_NUMBER and
        runs in this sandbox."""
        found = []
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                if os.readlink(os.path.join("/proc", name, "cwd")) != self.box.dir:
                    continue
                with open(os.path.join("/proc", name, "cmdline"), "rb") as f:
                    command = f.read()
            except OSError:
                continue
            if command.startswith(b"sleep\0300"):
                found.append(int(name))
                os.kill(int(name), signal.SIGKILL)
        return found


class TextThroughGammuTest(TextVerificationRun):
    """The real gateway: the shipped gammu-smsd example as TEXTCOMMAND, Debian's
    gammu-smsd over gammu's dummy phone, the code read from the message it sent."""

    def test_a_dial_up_caller_is_validated_by_a_code_sent_through_gammu_smsd(self):
        gateway = GammuGateway()
        self.addCleanup(gateway.stop)
        sim = self.start_line(caller=answer(MENU, "1\r"))
        run = self.start_text_session(sim, "TEXTCOMMAND " + gateway.text_command)
        message = gateway.wait_for_message(timeout=PATIENCE)
        self.assertEqual(NUMBER, message.number)
        code = code_of(message.text)
        self.type_at_prompt(sim, 1, code + "\r")
        result = self.finish_session(sim, run)
        self.assertEqual(0, result.code, result.output[-3000:])
        self.assertEqual(("+", "User Validated - {} at {}".format(NAME, NUMBER)),
                         self.log_entries()[-1])
        self.assertEqual(HOME_NUMBER.encode(), self.box.read("users.dir")[-60:][:10])
        self.assertNoDialNoHangUp(sim)
        self.assertNotIn(code, result.output, "on the sysop's screen")
        self.assertNotIn(code.encode(), self.box.read("ringstay.log"))


class TextLimitsAcrossNodesTest(unittest.TestCase):
    NODES = 8

    def test_eight_nodes_at_once_send_no_more_than_the_limit(self):
        shared = harness.Sandbox()
        self.addCleanup(shared.close)
        texts = shared.path("texts.dat")
        nodes = []
        for index in range(self.NODES):
            node = TextVerificationRun("run")
            node.setUp()
            self.addCleanup(node.doCleanups)
            # Callers of their own, one number: the number's limit of 3 holds across nodes.
            sim = node.start_line(caller=answer(MENU, "1\r"))
            run = node.start_text_session(sim, "TEXTLIMIT 3 50", "TEXTLOG " + texts)
            nodes.append((node, sim, run))

        def finish(node, sim, run, results, index):
            deadline = time.monotonic() + PATIENCE
            while time.monotonic() < deadline and run.process.poll() is None:
                sent = messages(node.box.dir)
                if sent and prompts(sim) >= 1:
                    time.sleep(0.5)
                    sim.caller_send((code_of(sent[0][0]) + "\r").encode())
                    break
                time.sleep(0.05)
            results[index] = run.wait(PATIENCE)

        results = [None] * self.NODES
        threads = [threading.Thread(target=finish, args=(*nodes[i], results, i))
                   for i in range(self.NODES)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

        codes = sorted(r.code for r in results)
        self.assertEqual([0, 0, 0, 2, 2, 2, 2, 2], codes, [r.output[-500:] for r in results])
        sent = sum(len(messages(node.box.dir)) for node, _, _ in nodes)
        self.assertEqual(3, sent)
        with open(texts, "rb") as f:
            data = f.read()
        self.assertEqual(3 * 64, len(data), "three whole records")
        limited = [node for (node, _, _), r in zip(nodes, results) if r.code == 2]
        for node in limited:
            self.assertEqual((" ", "Message Limit - {} at {}".format(NAME, NUMBER)),
                             node.log_entries()[-1])


class CodesDifferTest(unittest.TestCase):
    RUNS = 20

    def test_twenty_runs_draw_twenty_codes(self):
        failures = []

        def one_run(index, codes):
            node = TextVerificationRun("run")
            node.setUp()
            try:
                # The caller goes once the code is sent: nothing more is needed of the run.
                sim = node.start_line(caller=answer(MENU, "1\r") + [("expect", CODE_PROMPT),
                                                                    ("drop",)])
                run = node.start_text_session(sim, "TEXTLIMIT 100 100")
                result = node.finish_session(sim, run)
                self.assertEqual(9, result.code, result.output[-2000:])
                code = code_of(messages(node.box.dir)[0][0])
                node.assertCodeNowhereElse(code, result)
                codes[index] = code
            except Exception as error:  # noqa: BLE001  (reported by the test's own thread)
                failures.append(error)
            finally:
                node.doCleanups()

        codes = [None] * self.RUNS
        for start in range(0, self.RUNS, 5):
            threads = [threading.Thread(target=one_run, args=(i, codes))
                       for i in range(start, min(start + 5, self.RUNS))]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
        self.assertEqual([], failures)
        self.assertNotIn(None, codes)
        # Twenty draws of a million codes coincide once in some 5000 suites; twice, never.
        self.assertGreaterEqual(len(set(codes)), self.RUNS - 1, codes)


if __name__ == "__main__":
    unittest.main()
