"""What the end-to-end runs of whole sessions share: the configuration of a run with a
call-back, the caller's answers, the files a run may change, and checks on the log, the
caller record and the line."""
import datetime
import os
import re
import struct
import unittest

import harness

NAME = "John Smith"
PASSWORD = "secret"
HOME_NUMBER = "5559876543"  # the record's home phone (555)9876543, cleaned
LOCAL_NUMBER = "9876543"  # the same number dialled without its area code (AREACODE 555)
FLAGS = (0xF0, 0x05, 0x0C, 0x81)
# AFLAG XN-NNNN1 keeps the bits of 0xF0 marked N and sets the first and the last;
# CFLAG XXXXXXXX sets all; B and D have no setting and keep their bytes.
UPGRADED_FLAGS = (0xF1, 0x05, 0xFF, 0x81)
SECURITY_LEVEL, TIME_LIMIT = 50, 90

MENU = "<1,A,E>: "
LONG_DISTANCE_QUESTION = "<Y/N>"
GO_AHEAD = "Press <ENTER>."
PASSWORD_PROMPT = "Please enter your password carefully: "
RETURNING = b"\r\nReturning you to the BBS...\r\n"
ABORTING = b"\r\nRingstay is aborting... Please notify the Sysop.\r\n"
BELL = b"\x07"
BAD_NUMBER_HEADER = b"%%% Ringstay 1.28R  -  Bad Number Control File %%%\r\n"

GOODBYE_FILES = {
    "valid.txt": b"Welcome aboard: your number checks out.\r\n",
    "invalid.txt": b"Sorry, that was not your password.\r\n",
    "ld.txt": b"Long-distance call-backs are not made here.\r\n",
}

# Fast but not hasty: no pause between OFFHOOK and ONHOOK, a short dial wait, MODEMINIT
# in one piece. The caller answers every prompt within a second.
CALL_BACK_CONFIG = [
    "MODEMRESET ATZ|", "MODEMINIT AT&C1&D2|", "SLOWMODEM OFF", "OFFHOOK ATH1|",
    "ONHOOK ATH0|", "DIALPREFIX ATDT", "MAXATTEMPTS 2", "MODEMTIMEOUT 4", "WAITTIME 0",
    "USERTIMEOUT 30", "SYSNAME1 Test BBS", "SYSNAME2 Springfield", "YOURCITYST Springfield",
    "VALIDGOODBYE valid.txt", "INVALIDGOODBYE invalid.txt", "LDGOODBYE ld.txt",
    "USERDIR users.dir", "BADNUMBER bad.txt", "SECLEVEL 50", "TIMELIMIT 90",
    "AFLAG XN-NNNN1", "CFLAG XXXXXXXX",
]

LOG_ENTRY = re.compile(r"^(.) \d\d [A-Z][a-z]{2} \d\d:\d\d:\d\d RGST (.*)$")


def keyword(line):
    return line.split(None, 1)[0].upper() if line.strip() else ""


def configured(base, overrides):
    """`base` with every line whose keyword an override names replaced by the overrides."""
    replaced = {keyword(line) for line in overrides}
    return [line for line in base if keyword(line) not in replaced] + list(overrides)


def answer(prompt, text):
    """A caller who answers a prompt after a person's pause: the program purges its input
    when it starts to read, so an instant answer could be lost."""
    return [("expect", prompt), ("wait", 0.5), ("send", text)]


def until_call_back(long_distance="N"):
    """The first call: the home number chosen, the long-distance question answered, the
    go-ahead given, and the program's "Click!" heard."""
    return (answer(MENU, "1\r") + answer(LONG_DISTANCE_QUESTION, long_distance + "\r")
            + answer(GO_AHEAD, "\r") + [("expect", "Click!")])


def directory_record(phone, name, date, user_number):
    """One 60-byte record of the verified-number directory."""
    return (phone.encode("cp437").ljust(12, b" ")[:12] + harness.counted_text(name, 35)
            + date.encode("ascii") + struct.pack("<hh", user_number, 0))


# Two callers verified before, with numbers that are no duplicate of the home number.
EARLIER_ENTRIES = (directory_record("7771112222", "Ann Other", "01-02-91", 7)
                   + directory_record("3334445555", "Bob Else", "05-06-92", 8))


def today():
    return datetime.date.today().strftime("%m-%d-%y")


class SessionRun(unittest.TestCase):
    """A sandbox with the goodbye files and a directory of two earlier callers; runs the
    binary on a simulated line and checks what it left behind."""

    def setUp(self):
        self.box = harness.Sandbox()
        self.addCleanup(self.box.close)
        for name, text in GOODBYE_FILES.items():
            self.box.write(name, text)
        self.box.write("users.dir", EARLIER_ENTRIES)
        self.record_before = None

    def start_line(self, **scenario):
        scenario.setdefault("delay", 0.05)
        sim = harness.start_modemsim(**scenario)
        self.addCleanup(sim.stop)
        return sim

    def start_session(self, sim, *overrides, record=None, without=()):
        """Starts the binary on `sim` with the call-back configuration (lines of
        `overrides` replace those with their keyword, keywords in `without` are left out)
        and the caller record `record` (default: the harness's record with FLAGS); a
        harness.RunningBinary."""
        self.record_before = record if record is not None else harness.exitinfo_bytes(flags=FLAGS)
        lines = [line for line in configured(CALL_BACK_CONFIG, overrides)
                 if keyword(line) not in without]
        self.box.config(harness.line_config(sim.url, lines))
        self.box.write("exitinfo.bbs", self.record_before)
        return self.box.start()

    def finish_session(self, sim, run, timeout=120):
        """The Result of a started run, once the line has seen the end."""
        result = run.wait(timeout)
        self.assertTrue(sim.wait_disconnected(10), "the program never closed the line")
        return result

    def run_session(self, sim, *overrides, record=None, without=(), timeout=120):
        """start_session and finish_session."""
        return self.finish_session(
            sim, self.start_session(sim, *overrides, record=record, without=without), timeout)

    # The files.

    def forget_log(self):
        """Removes the log, so that the next run starts a new one with its header."""
        try:
            os.remove(self.box.path("ringstay.log"))
        except FileNotFoundError:
            pass

    def log_entries(self):
        """(mark, text) of every entry after the header block of the log."""
        lines = self.box.log_lines()
        if lines is None:
            return []
        self.assertEqual("", lines[-1], "the log's last line has no line end")
        entries = []
        for line in lines[5:-1]:
            match = LOG_ENTRY.match(line)
            self.assertIsNotNone(match, "not a log entry: {!r}".format(line))
            entries.append(match.groups())
        return entries

    def assertLogEntries(self, expected):
        self.assertEqual(expected, self.log_entries())

    def assertRecordUnchanged(self):
        self.assertEqual(self.record_before, self.box.read("exitinfo.bbs"))

    def assertDirectoryUnchanged(self):
        self.assertEqual(EARLIER_ENTRIES, self.box.read("users.dir"))

    # The line.

    @staticmethod
    def events_since(sim, event):
        """The line's events from the first `event` on (all of them for None)."""
        kinds = sim.kinds()
        return kinds if event is None else kinds[kinds.index(event):]

    def assertLineKept(self, sim, since=None):
        """The caller on line at the end is still there: no DTR drop since `since`."""
        self.assertNotIn(("dtr", False), self.events_since(sim, since))
        self.assertTrue(sim.carrier)

    def assertHungUp(self, sim, since):
        """The program dropped DTR after `since` and the line is down."""
        self.assertIn(("dtr", False), self.events_since(sim, since))
        self.assertFalse(sim.carrier)
