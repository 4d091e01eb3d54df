"""Debian's SMS gateway, gammu-smsd, with gammu's dummy phone, for end-to-end tests.

    with GammuGateway() as gateway:
        box.config([..., "VERIFYBY TEXT", "TEXTCOMMAND " + gateway.text_command])
        ...                                        # the door sends the code
        message = gateway.wait_for_message()       # Message(number, text, path)
        code = re.search(r"\d{6}", message.text).group()

The gateway runs in the foreground as a child of the test (no daemon, no pid file),
everything it writes in a temporary folder (`folder`): its configuration (`config`, for
gammu-smsd-inject -c), the files service's `outbox`, `sent` and `error` folders (and an
inbox), its log (`log`, read by `log_text()`) and the dummy phone's folder.
`text_command` is the TEXTCOMMAND value that sends through it with examples/gammu-text.sh;
`wait_for_message()` returns the next message sent, or raises GatewayError; `stop()`
ends the gateway and returns its exit status (0 for a clean end). The dummy phone needs
no device: it "sends" every message at once, and the gateway then moves the message's file from the outbox to the sent folder (rewritten
first in the outbox, then renamed, so a file in the sent folder is whole). gammu-smsd
scans the outbox every second (CommTimeout 1). A message gammu-smsd-inject queues keeps
the text and the number in international form as given; the text is cut at 160
characters unless the injector asks for linked parts (-autolen), which land as one file.
"""
import binascii
import collections
import os
import shutil
import signal
import subprocess
import tempfile
import time

import harness

GAMMU_TEXT = os.path.join(harness.SOURCE, "examples", "gammu-text.sh")

Message = collections.namedtuple("Message", "number text path")

# Receiving is off (the dummy phone's inbox scan opens 10000 names a folder), and so is
# the status poll; CheckSecurity 0 because the dummy phone asks for no PIN.
CONFIG = """[gammu]
connection = none
model = dummy
device = {folder}/phone

[smsd]
service = files
logfile = {folder}/smsd.log
debuglevel = 1
inboxpath = {folder}/inbox/
outboxpath = {folder}/outbox/
sentsmspath = {folder}/sent/
errorsmspath = {folder}/error/
checksecurity = 0
receive = 0
statusfrequency = 0
commtimeout = 1
loopsleep = 1
"""


class GatewayError(Exception):
    pass


class GammuGateway:
    """A running gammu-smsd over the dummy phone; stop() (or leaving the `with`) ends it
    with SIGTERM, as its init script does, and removes the folder."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="ringstay-gammu-")
        for name in ("phone", "inbox", "outbox", "sent", "error"):
            os.mkdir(os.path.join(self.folder, name))
        self.config = os.path.join(self.folder, "smsdrc")
        self.outbox = os.path.join(self.folder, "outbox")
        self.sent = os.path.join(self.folder, "sent")
        self.error = os.path.join(self.folder, "error")
        self.log = os.path.join(self.folder, "smsd.log")
        with open(self.config, "w", encoding="utf-8") as f:
            f.write(CONFIG.format(folder=self.folder))
        # The TEXTCOMMAND value that queues through this gateway with the shipped example
        # (the door groups words by double quotes only).
        self.text_command = " ".join('"{}"'.format(part) if " " in part or "\t" in part
                                     else part for part in
                                     (os.path.abspath(GAMMU_TEXT), "{number}", self.config))
        self._taken = set()
        # Its own output is one line naming the log; both go to files of the folder.
        with open(os.path.join(self.folder, "smsd.out"), "wb") as out:
            self.process = subprocess.Popen(["gammu-smsd", "--config", self.config],
                                            stdin=subprocess.DEVNULL, stdout=out,
                                            stderr=subprocess.STDOUT, cwd=self.folder)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def log_text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def sent_files(self):
        return sorted(os.listdir(self.sent))

    def wait_for_message(self, timeout=30):
        """The next message to land in the sent folder, polled every 0.1 s for up to
        `timeout` seconds: its number, its text (linked parts joined) and its file.
        Raises GatewayError when none lands, when the message lands in the error folder,
        or when the gateway has ended."""
        deadline = time.monotonic() + timeout
        while True:
            fresh = [name for name in self.sent_files() if name not in self._taken]
            if fresh:
                self._taken.add(fresh[0])
                return read_message(os.path.join(self.sent, fresh[0]))
            failed = os.listdir(self.error)
            if failed:
                raise GatewayError("the gateway could not send {}:\n{}".format(
                    failed, self.log_text()[-3000:]))
            if self.process.poll() is not None:
                raise GatewayError("gammu-smsd ended with status {}:\n{}".format(
                    self.process.returncode, self.log_text()[-3000:]))
            if time.monotonic() >= deadline:
                raise GatewayError("no message in {} after {} s; outbox {}:\n{}".format(
                    self.sent, timeout, os.listdir(self.outbox), self.log_text()[-3000:]))
            time.sleep(0.1)

    def stop(self):
        """Ends the gateway (SIGTERM; SIGKILL only when it has not ended in 10 s) and
        removes the folder. Its status is checked: 0 is a clean end."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)
        return self.process.returncode


def read_message(path):
    """A message file of gammu's files service in its "detail" format (an INI-style
    backup): the number, and the text of each part in hexadecimal UTF-16. When it marks
    the message sent, gammu-smsd writes the sections again after the first ones (once a
    part), so only the first section of each name counts."""
    sections = {}
    current = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                name = line[1:-1]
                current = None if name in sections else sections.setdefault(name, {})
            elif current is not None and "=" in line and not line.startswith(";"):
                key, value = (part.strip() for part in line.split("=", 1))
                current.setdefault(key, value)
    parts = [sections[name] for name in sorted(sections) if name.startswith("SMSBackup")]
    if not parts:
        raise GatewayError("{} holds no message".format(path))
    number = parts[0].get("Number", "").strip('"')
    return Message(number, "".join(part_text(part) for part in parts), path)


def part_text(part):
    """A part's text: its lines Text00, Text01 ... joined, hexadecimal UTF-16."""
    lines = sorted(key for key in part if key.startswith("Text") and key[4:].isdigit())
    return binascii.unhexlify("".join(part[key] for key in lines)).decode("utf-16-be")
