"""End-to-end: a whole validated run of the built binary with each write, pwrite, sync,
close, rename, link, unlink or truncate of the run's files failing in turn (EIO, by
strace's fault injection). A first run, traced, lists those operations; each row then
runs the same session with one of them failing, side by side. After every row the exit
code and the log agree with the files: the number is in the directory for this caller
exactly when the caller record holds the whole upgrade and the code is 0, "User
Validated" is logged only then, the directory holds whole records and no temporary file
stays. A row that fails a sync and then the take-back too ends in the one state the
door cannot know, and says so."""
import concurrent.futures
import os
import re
import shutil
import subprocess
import unittest

import harness
from session_runs import (CALL_BACK_CONFIG, EARLIER_ENTRIES, FLAGS, GOODBYE_FILES, HOME_NUMBER,
                          LOG_ENTRY, NAME, PASSWORD, PASSWORD_PROMPT, answer, configured,
                          until_call_back)

STRACE = shutil.which("strace")
CALLS = ["write", "pwrite64", "fsync", "close", "rename", "link", "unlink", "ftruncate"]
RECORD = 60
ON_NUMBER = NAME + " at " + HOME_NUMBER
# One traced line: pid, call, its arguments, its result.
TRACED = re.compile(r"^(\d+) (\w+)\((.*)\) += (-?\d+)(.*)$")
FD_PATH = re.compile(r"^\d+<([^>]*)>")
QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')


def normal(box, path):
    """A path of the run as the rows name it: inside the sandbox, a temporary file's
    random suffix left out."""
    if path.startswith(box.dir + "/"):
        path = path[len(box.dir) + 1:]
    if path.startswith("./"):
        path = path[2:]
    return re.sub(r"\.ringstay-save-[a-z0-9]{6}$", ".ringstay-save-*", path)


def run_file(box, path):
    """The file of the sandbox a traced path names, or None for anything else (the
    serial line, the terminal, pipes, the folder itself)."""
    if path.startswith(box.dir + "/") or not path.startswith(("/", "socket:", "pipe:", "anon")):
        name = normal(box, path)
        return name if name and "/" not in name else None
    return None


def operations(box, trace):
    """Each (call, its number among the calls of that name, the file) of a traced run
    that concerns a file of the run: every write, sync, rename, link, unlink and
    truncate, every close after a write, and the first close of each file read."""
    counts = dict.fromkeys(CALLS, 0)
    written = {}  # fd -> written since its open
    closed_unwritten = set()
    found = []
    for line in trace.splitlines():
        match = TRACED.match(line)
        if match is None or match.group(2) not in counts:
            continue
        call, args = match.group(2), match.group(3)
        counts[call] += 1
        if call in ("rename", "link", "unlink"):
            paths = [run_file(box, p) for p in QUOTED.findall(args)]
            name = next((p for p in reversed(paths) if p), None)
            fd = None
        else:
            fd_match = FD_PATH.match(args)
            if fd_match is None:
                continue
            fd = args.split("<", 1)[0]
            name = run_file(box, fd_match.group(1))
        if name is None:
            continue
        if call == "close":
            was_written = written.pop(fd, False)
            if not was_written:
                if name in closed_unwritten:
                    continue
                closed_unwritten.add(name)
        elif fd is not None:
            written[fd] = True
        found.append((call, counts[call], name))
    return found


def injected(box, trace):
    """The (call, file) that a traced run with one injected fault saw fail."""
    for line in trace.splitlines():
        if "(INJECTED)" not in line:
            continue
        match = TRACED.match(line)
        call, args = match.group(2), match.group(3)
        if call in ("rename", "link", "unlink"):
            paths = [run_file(box, p) for p in QUOTED.findall(args)]
            return call, next((p for p in reversed(paths) if p), None)
        fd_match = FD_PATH.match(args)
        return call, run_file(box, fd_match.group(1)) if fd_match else None
    return None


def session(faults, record_links=False):
    """One validated session under strace with `faults` ((call, number) pairs) injected;
    with none, every call of CALLS is traced. The sandbox, the Result and the trace."""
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
    trace_path = box.path("strace.out")
    traced = sorted({call for call, _ in faults}) or CALLS
    command = [STRACE, "-f", "-qq", "-y", "--seccomp-bpf", "-o", trace_path,
               "-e", "trace=" + ",".join(traced)]
    for call, number in faults:
        command += ["-e", "inject={}:error=EIO:when={}".format(call, number)]
    try:
        box.config(harness.line_config(sim.url, configured(CALL_BACK_CONFIG, [])))
        process = subprocess.run(command + [os.path.abspath(harness.BINARY)], cwd=box.dir,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, timeout=120)
        sim.wait_disconnected(10)
    finally:
        sim.stop()
    with open(trace_path, encoding="utf-8", errors="replace") as f:
        trace = f.read()
    os.remove(trace_path)
    return box, harness.Result(process.returncode,
                               process.stdout.decode("utf-8", "replace")), trace


@unittest.skipIf(STRACE is None, "strace is not installed (scripts/install-deps)")
class FaultTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        """The traced runs without a fault: what a validated run writes and which
        operations it makes, with the record replaced and with it written in place."""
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

    def assertAgree(self, box, result, what, upgraded, directory, log_failed):
        """The rule, for one row: the files, the code and the log say the same."""
        self.assertEqual([], [n for n in os.listdir(box.dir) if ".ringstay-save-" in n])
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
        validated = [text for mark, text in entries if mark == "+"]
        if result.code == 0:
            if not log_failed:
                self.assertEqual(("+", "User Validated - " + ON_NUMBER),
                                 entries[-1], entries)
        else:
            self.assertEqual([], validated)
            if not log_failed:
                self.assertTrue(any(text.startswith("ERROR: ") for _, text in entries), entries)

    def test_each_file_operation_of_a_validated_run_failing_in_turn(self):
        reference, result, trace = self.plain
        self.assertEqual(0, result.code, result.output[-2000:])
        upgraded = reference.read("exitinfo.bbs")
        directory = reference.read("users.dir")
        self.assertEqual(len(EARLIER_ENTRIES) + RECORD, len(directory))
        rows = operations(reference, trace)
        names = {name for _, _, name in rows}
        self.assertLessEqual({"exitinfo.bbs", "exitinfo.bbs.ringstay-save-*", "users.dir",
                              "ringstay.log"}, names, rows)
        # The same run with the record written in place, where a close can fail last.
        linked, result, trace = self.linked
        self.assertEqual(0, result.code, result.output[-2000:])
        in_place = [(call, number, name) for call, number, name in operations(linked, trace)
                    if name == "exitinfo.bbs" and call in ("pwrite64", "fsync", "close")][-3:]
        self.assertEqual(["pwrite64", "fsync", "close"], [call for call, _, _ in in_place])

        cases = ([(row, False) for row in rows] + [(row, True) for row in in_place])
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(12, len(cases))) as pool:
            runs = [pool.submit(session, [(call, number)], linking)
                    for (call, number, _), linking in cases]
            for ((call, number, name), linking), run in zip(cases, runs):
                box, result, trace = run.result()
                self.addCleanup(box.close)
                what = "{} {} #{}{}".format(call, name, number, " (linked)" if linking else "")
                with self.subTest(what):
                    if os.environ.get("RINGSTAY_FAULT_TABLE_SHOW"):
                        print(what, "->", result.code, self.log_entries(box)[-1:])
                    self.assertEqual((call, name), injected(box, trace), "the fault hit")
                    self.assertAgree(box, result, what, upgraded, directory,
                                     name.startswith("ringstay.log"))
        print("\n{} rows, each a whole run with one file operation failing".format(len(cases)),
              file=__import__("sys").stderr)

    def test_a_record_whose_take_back_fails_too_is_reported_as_maybe_on_file(self):
        reference, _, trace = self.plain
        syncs = [number for call, number, name in operations(reference, trace)
                 if call == "fsync" and name == "users.dir"]
        self.assertEqual(1, len(syncs))
        # The record's sync fails, and so does the first truncate: the take-back's.
        box, result, trace = session([("fsync", syncs[0]), ("ftruncate", 1)])
        self.addCleanup(box.close)
        self.assertEqual(1, result.code, result.output[-2000:])
        self.assertEqual(harness.exitinfo_bytes(flags=FLAGS), box.read("exitinfo.bbs"))
        entries = self.log_entries(box)
        self.assertEqual([], [text for mark, text in entries if mark == "+"])
        self.assertIn(("!", "ABORTED - " + ON_NUMBER), entries)
        self.assertEqual((" ", "ERROR: users.dir: " + ON_NUMBER
                          + " may be on file: check with ringstay-admin dir find "
                          + HOME_NUMBER), entries[-1])
        self.assertEqual(0, len(box.read("users.dir")) % RECORD)


if __name__ == "__main__":
    unittest.main()
