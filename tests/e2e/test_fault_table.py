"""End-to-end: a whole validated run of the built binary with each write, pwrite, sync,
close, rename, link, unlink or truncate of the run's files failing in turn (EIO). The
failures come from a file layer preloaded into the binary (tests/faults/fault_shim.cc)
that counts only the calls on the run's folder: strace's counters also count the local
screen's copy on standard output, one write a character, whose length depends on how
the modem's words arrive, and its -P cannot name a temporary file of a random name.

A first run lists the operations; each row then runs the same session with one of them
failing, side by side. After every row the exit code and the log agree with the files:
the number is in the directory for this caller exactly when the caller record holds the
whole upgrade and the code is 0, "User Validated" is logged only then, the directory
holds whole records and no temporary file stays. A row that fails the directory's sync
and then its take-back too ends in the one state the door cannot know, and says so."""
import concurrent.futures
import os
import subprocess
import sys
import unittest

import harness
from session_runs import (CALL_BACK_CONFIG, EARLIER_ENTRIES, FLAGS, GOODBYE_FILES, HOME_NUMBER,
                          LOG_ENTRY, NAME, PASSWORD, PASSWORD_PROMPT, answer, configured,
                          until_call_back)

SHIM = os.environ.get("RINGSTAY_FAULT_SHIM", os.path.join(
    os.path.dirname(harness.BINARY), "libringstay_fault_shim.so"))
RECORD = 60
ON_NUMBER = NAME + " at " + HOME_NUMBER
TEMPORARY = ".ringstay-save-"


def normal(name):
    """A file as the rows name it: a temporary file's random suffix left out."""
    at = name.find(TEMPORARY)
    return name if at < 0 else name[:at + len(TEMPORARY)] + "*"


def calls_of(log, injected=False):
    """(call, number, file) of each line of the shim's log: the calls counted, or with
    `injected` those made to fail."""
    found = []
    for line in log.splitlines():
        words = line.split(" ")
        if (words[0] == "injected") != injected:
            continue
        call, number, name = words[-3:]
        found.append((call, int(number), normal(name)))
    return found


def rows_of(calls):
    """The rows of the table: every call but a close of a file only read, of which the
    first of each file stays (the others are alike)."""
    rows = []
    read_closed = set()
    written = set()
    for call, number, name in calls:
        if call == "close":
            if name not in written:
                if name in read_closed:
                    continue
                read_closed.add(name)
            written.discard(name)
        else:
            written.add(name)
        rows.append((call, number, name))
    return rows


def session(faults, record_links=False):
    """One validated session of the binary with `faults` ((call, number) pairs) failing.
    The sandbox, the Result and the shim's log."""
    box = harness.Sandbox()
    for name, text in GOODBYE_FILES.items():
        box.write(name, text)
    box.write("users.dir", EARLIER_ENTRIES)
    box.write("exitinfo.bbs", harness.exitinfo_bytes(flags=FLAGS))
    if record_links:
        # A second name for the record: it is written in place, not replaced.
        os.link(box.path("exitinfo.bbs"), box.path("exitinfo.lnk"))
    sim = harness.start_modemsim(caller=until_call_back(), dial={HOME_NUMBER: "answer"},
                                 answer=answer(PASSWORD_PROMPT, PASSWORD + "\r"), delay=0.05)
    log_path = box.dir + ".faults"  # beside the sandbox, which must hold only the run's files
    env = dict(os.environ, LD_PRELOAD=os.path.abspath(SHIM), RINGSTAY_FAULT_LOG=log_path,
               RINGSTAY_FAULT_DIR=os.path.realpath(box.dir),
               RINGSTAY_FAULT=",".join("{}:{}".format(call, n) for call, n in faults),
               # The sanitizer build's runtime would otherwise insist on coming first.
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
    try:
        box.config(harness.line_config(sim.url, configured(CALL_BACK_CONFIG, [])))
        run = subprocess.run([os.path.abspath(harness.BINARY)], cwd=box.dir,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=120, env=env)
        result = harness.Result(run.returncode, run.stdout.decode("utf-8", "replace"))
        sim.wait_disconnected(10)
    finally:
        sim.stop()
    try:
        with open(log_path, encoding="utf-8", errors="replace") as f:
            log = f.read()
        os.remove(log_path)
    except FileNotFoundError:
        log = ""
    return box, result, log


@unittest.skipUnless(os.path.exists(SHIM), "the fault shim is not built")
class FaultTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        """The runs without a fault: what a validated run writes and which operations it
        makes, with the record replaced and with it written in place."""
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            cls.plain, cls.linked = pool.map(lambda links: session([], links), [False, True])

    @classmethod
    def tearDownClass(cls):
        cls.plain[0].close()
        cls.linked[0].close()

    def log_entries(self, box):
        """(mark, text) of the log's entries; asserts that every line is whole."""
        data = box.read("ringstay.log")
        if data is None:
            return []
        self.assertTrue(data.endswith(b"\r\n"), data[-100:])
        return [LOG_ENTRY.match(line).groups()
                for line in data.decode("cp437").split("\r\n")[5:-1] if LOG_ENTRY.match(line)]

    def assertAgree(self, box, result, upgraded, directory, log_failed):
        """The rule, for one row: the files, the code and the log say the same."""
        self.assertEqual([], [n for n in os.listdir(box.dir) if TEMPORARY in n])
        self.assertEqual(0, len(box.read("users.dir")) % RECORD, "whole records only")
        record = box.read("exitinfo.bbs")
        self.assertIn(record, (harness.exitinfo_bytes(flags=FLAGS), upgraded),
                      "the caller record is old or fully upgraded")
        on_file = box.read("users.dir")
        self.assertIn(on_file, (EARLIER_ENTRIES, directory))
        recorded = on_file == directory
        self.assertEqual(recorded, record == upgraded, "the upgrade with its number, or neither")
        self.assertEqual(recorded, result.code == 0, result.output[-1500:])
        entries = self.log_entries(box)
        if result.code == 0:
            if not log_failed:
                self.assertEqual(("+", "User Validated - " + ON_NUMBER), entries[-1], entries)
        else:
            self.assertEqual([], [text for mark, text in entries if mark == "+"])
            if not log_failed:
                self.assertTrue(any(text.startswith("ERROR: ") for _, text in entries), entries)

    def test_each_file_operation_of_a_validated_run_failing_in_turn(self):
        reference, result, log = self.plain
        self.assertEqual(0, result.code, result.output[-2000:])
        upgraded = reference.read("exitinfo.bbs")
        directory = reference.read("users.dir")
        self.assertEqual(len(EARLIER_ENTRIES) + RECORD, len(directory))
        rows = rows_of(calls_of(log))
        self.assertLessEqual({"exitinfo.bbs", "exitinfo.bbs.ringstay-save-*", "users.dir",
                              "ringstay.log"}, {name for _, _, name in rows}, rows)
        # The same run with the record written in place, where a close can fail last.
        linked, result, log = self.linked
        self.assertEqual(0, result.code, result.output[-2000:])
        in_place = [row for row in rows_of(calls_of(log)) if row[2] == "exitinfo.bbs"
                    and row[0] in ("pwrite64", "fsync", "close")][-3:]
        self.assertEqual(["pwrite64", "fsync", "close"], [call for call, _, _ in in_place])

        cases = [(row, False) for row in rows] + [(row, True) for row in in_place]
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(12, len(cases))) as pool:
            runs = [pool.submit(session, [(call, number)], linking)
                    for (call, number, _), linking in cases]
            for ((call, number, name), linking), run in zip(cases, runs):
                box, result, log = run.result()
                self.addCleanup(box.close)
                what = "{} {} #{}{}".format(call, name, number, " (linked)" if linking else "")
                with self.subTest(what):
                    if os.environ.get("RINGSTAY_FAULT_TABLE_SHOW"):
                        print(what, "->", result.code, self.log_entries(box)[-1:])
                    self.assertEqual([(call, number, name)], calls_of(log, injected=True))
                    self.assertAgree(box, result, upgraded, directory,
                                     name.startswith("ringstay.log"))
        print("\n{} rows, each a whole run with one file operation failing".format(len(cases)),
              file=sys.stderr)

    def test_a_record_whose_take_back_fails_too_is_reported_as_maybe_on_file(self):
        syncs = [number for call, number, name in calls_of(self.plain[2])
                 if call == "fsync" and name == "users.dir"]
        self.assertEqual(1, len(syncs))
        # The record's sync fails, and so does the first truncate: the take-back's.
        box, result, log = session([("fsync", syncs[0]), ("ftruncate", 1)])
        self.addCleanup(box.close)
        self.assertEqual([("fsync", syncs[0], "users.dir"), ("ftruncate", 1, "users.dir")],
                         calls_of(log, injected=True))
        self.assertEqual(1, result.code, result.output[-2000:])
        self.assertEqual(harness.exitinfo_bytes(flags=FLAGS), box.read("exitinfo.bbs"))
        entries = self.log_entries(box)
        self.assertEqual([], [text for mark, text in entries if mark == "+"])
        self.assertEqual([("!", "ERROR: users.dir: " + ON_NUMBER
                           + " may be on file: check with ringstay-admin dir find "
                           + HOME_NUMBER),
                          ("!", "ABORTED - " + ON_NUMBER),
                          (" ", "ERROR: users.dir - users.dir: sync: Input/output error")],
                         entries[-3:])
        self.assertEqual(0, len(box.read("users.dir")) % RECORD)


if __name__ == "__main__":
    unittest.main()
