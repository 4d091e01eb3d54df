"""The TEXTCOMMAND scripts of examples/ as the door runs them (the number as an argument
or in RINGSTAY_NUMBER, the message on standard input): gammu-text.sh through the real
gammu-smsd with gammu's dummy phone, http-text.sh against a local HTTP service that
checks the key and the form, and each failing with a clear reason and a status that is
not 0."""
import http.server
import os
import shutil
import stat
import subprocess
import tempfile
import threading
import unittest
import urllib.parse

import harness
from gammu_gateway import GammuGateway

EXAMPLES = os.path.join(harness.SOURCE, "examples")
GAMMU_TEXT = os.path.join(EXAMPLES, "gammu-text.sh")
HTTP_TEXT = os.path.join(EXAMPLES, "http-text.sh")
NUMBER = "+15551234567"
MESSAGE = "382915 is your code for The Demo Board"
KEY = "k3y-0f+the/service="


def run(argv, message=MESSAGE, env=None):
    return subprocess.run(argv, input=message.encode(), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60,
                          env=dict(os.environ, **(env or {})))


class GammuText(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.gateway = GammuGateway()

    @classmethod
    def tearDownClass(cls):
        status = cls.gateway.stop()
        if status != 0:
            raise AssertionError("gammu-smsd ended with status {} on SIGTERM".format(status))

    def test_the_message_lands_in_the_sent_folder_with_the_number_and_the_text(self):
        # As the door runs the gateway's TEXTCOMMAND.
        argv = self.gateway.text_command.replace("{number}", NUMBER).split()
        self.assertEqual([os.path.abspath(GAMMU_TEXT), NUMBER, self.gateway.config], argv)
        done = run(argv, message=MESSAGE + "\n")
        self.assertEqual(0, done.returncode, done.stderr)
        message = self.gateway.wait_for_message()
        self.assertEqual((NUMBER, MESSAGE), (message.number, message.text))

        # The number from the door's environment; a long text goes as linked parts, whole.
        long_text = MESSAGE + ", valid for 10 minutes. " + "Welcome aboard! " * 12
        done = run([GAMMU_TEXT, "", self.gateway.config], message=long_text,
                   env={"RINGSTAY_NUMBER": "+445550001"})
        self.assertEqual(0, done.returncode, done.stderr)
        message = self.gateway.wait_for_message()
        self.assertEqual(("+445550001", long_text), (message.number, message.text))

    def test_what_cannot_be_queued_fails_with_its_reason(self):
        missing = os.path.join(self.gateway.folder, "no-such-smsdrc")
        broken = os.path.join(self.gateway.folder, "broken-smsdrc")
        with open(self.gateway.config, encoding="utf-8") as f:
            text = f.read()
        with open(broken, "w", encoding="utf-8") as f:
            f.write(text.replace("/outbox/", "/no-outbox/"))
        cases = [
            ([NUMBER, missing], MESSAGE, "cannot read the gateway's configuration"),
            (["5551234567", self.gateway.config], MESSAGE, "not a number in international"),
            (["+1555-1234", self.gateway.config], MESSAGE, "not a number in international"),
            (["", self.gateway.config], MESSAGE, "no number"),
            ([NUMBER, self.gateway.config], "", "the message on standard input is empty"),
            ([NUMBER, broken], MESSAGE, "could not queue the message to " + NUMBER),
        ]
        for arguments, message, reason in cases:
            with self.subTest(arguments=arguments, message=message):
                done = run([GAMMU_TEXT] + arguments, message=message,
                           env={"RINGSTAY_NUMBER": ""})
                self.assertEqual(1, done.returncode)
                self.assertIn(reason, done.stderr.decode())
        self.assertEqual([], os.listdir(self.gateway.outbox))
        # gammu-smsd-inject's own words say why it failed.
        self.assertIn("no-outbox", done.stderr.decode())


class SmsService(http.server.BaseHTTPRequestHandler):
    """An SMS service's API: a form with `to` and `text`, the key as a bearer token."""
    status = 200

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        self.server.requests.append((self.path, dict(self.headers), body))
        if self.headers.get("Authorization") != "Bearer " + KEY:
            self.answer(401, b'{"error": "bad key"}')
        elif self.headers.get("Content-Type") != "application/x-www-form-urlencoded":
            self.answer(415, b'{"error": "not a form"}')
        else:
            self.answer(self.server.status, b'{"id": "m-1"}')

    def answer(self, status, body):
        self.send_response(status)
        if 300 <= status < 400:
            self.send_header("Location", "/elsewhere")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class HttpText(unittest.TestCase):
    def setUp(self):
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), SmsService)
        self.server.requests = []
        self.server.status = 200
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)
        self.url = "http://127.0.0.1:{}/v1/messages".format(self.server.server_address[1])
        self.folder = tempfile.mkdtemp(prefix="ringstay-http-text-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.key_file = os.path.join(self.folder, "sms.key")
        with open(self.key_file, "w", encoding="utf-8") as f:
            f.write(KEY + "\r\n")
        os.chmod(self.key_file, stat.S_IRUSR | stat.S_IWUSR)
        # curl as the script finds it on PATH, noting each argument it was given.
        os.mkdir(os.path.join(self.folder, "bin"))
        self.curl_arguments = os.path.join(self.folder, "curl-arguments")
        shim = os.path.join(self.folder, "bin", "curl")
        with open(shim, "w", encoding="utf-8") as f:
            f.write('#!/bin/sh\nprintf "%s\\n" "$@" >> {}\nexec {} "$@"\n'.format(
                self.curl_arguments, shutil.which("curl")))
        os.chmod(shim, stat.S_IRWXU)
        self.env = {"PATH": os.path.dirname(shim) + os.pathsep + os.environ["PATH"]}

    def send(self, *arguments, message=MESSAGE, env=None):
        return run([HTTP_TEXT, *arguments], message=message, env=dict(self.env, **(env or {})))

    def test_the_service_gets_the_key_in_its_header_and_the_number_and_text_in_the_form(self):
        text = MESSAGE + " & 100% \"yours\""
        done = self.send(self.key_file, self.url, NUMBER, message=text + "\n")
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertIn(b"HTTP 200", done.stdout)
        [(path, headers, body)] = self.server.requests
        self.assertEqual("/v1/messages", path)
        self.assertEqual({"to": [NUMBER], "text": [text]},
                         urllib.parse.parse_qs(body.decode(), strict_parsing=True))
        # Neither the key nor the message (the code) was on curl's command line.
        with open(self.curl_arguments, encoding="utf-8") as f:
            arguments = f.read()
        self.assertNotIn(KEY, arguments)
        self.assertNotIn("382915", arguments)
        self.assertIn(NUMBER, arguments)

        # The number as the door also gives it, in the environment.
        done = self.send(self.key_file, self.url, env={"RINGSTAY_NUMBER": "+15550001111"})
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertEqual(["+15550001111"], urllib.parse.parse_qs(
            self.server.requests[-1][2].decode())["to"])

    def test_an_answer_that_is_not_2xx_fails(self):
        for status, said in ((500, "answered HTTP 500"), (302, "answered HTTP 302"),
                             (429, "answered HTTP 429")):
            with self.subTest(status=status):
                self.server.status = status
                done = self.send(self.key_file, self.url, NUMBER)
                self.assertEqual(1, done.returncode)
                self.assertIn(said + ": the message to " + NUMBER + " was not taken",
                              done.stderr.decode())
        # A wrong key: the service's own words are shown too.
        with open(self.key_file, "w", encoding="utf-8") as f:
            f.write("wrong\n")
        self.server.status = 200
        done = self.send(self.key_file, self.url, NUMBER)
        self.assertEqual(1, done.returncode)
        self.assertIn("answered HTTP 401", done.stderr.decode())
        self.assertIn("bad key", done.stderr.decode())

    def test_nothing_is_sent_without_a_key_a_number_a_message_or_a_service(self):
        empty_key = os.path.join(self.folder, "empty.key")
        open(empty_key, "w", encoding="utf-8").close()
        blank_key = os.path.join(self.folder, "blank.key")
        with open(blank_key, "w", encoding="utf-8") as f:
            f.write("two words\n")
        missing = os.path.join(self.folder, "missing.key")
        cases = [
            ((missing, self.url, NUMBER), MESSAGE, "cannot read the key file " + missing),
            ((empty_key, self.url, NUMBER), MESSAGE, "holds no key on its first line"),
            ((blank_key, self.url, NUMBER), MESSAGE, "holds a blank, a quote or a backslash"),
            ((self.key_file, self.url), MESSAGE, "no number"),
            ((self.key_file, self.url, "15551234567"), MESSAGE, "not a number in international"),
            ((self.key_file, self.url, NUMBER), "", "the message on standard input is empty"),
            ((self.key_file,), MESSAGE, "usage: http-text.sh KEYFILE URL [NUMBER]"),
        ]
        for arguments, message, reason in cases:
            with self.subTest(arguments=arguments, message=message):
                done = self.send(*arguments, message=message, env={"RINGSTAY_NUMBER": ""})
                self.assertEqual(1, done.returncode)
                self.assertIn(reason, done.stderr.decode())
        self.assertEqual([], self.server.requests)

        # No service listening.
        port = harness.free_port()
        done = self.send(self.key_file, "http://127.0.0.1:{}/v1".format(port), NUMBER)
        self.assertEqual(1, done.returncode)
        self.assertIn("no answer from", done.stderr.decode())


if __name__ == "__main__":
    unittest.main()
