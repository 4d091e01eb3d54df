"""Sixteen nodes of a multi-line BBS writing the shared files at the same moment, through
the program's own routines (tests/nodes/node_writer.cc): every directory record and every
log line arrives whole, none is lost, and of callers who verify the same number on
several nodes at once exactly one is validated: the others are refused as duplicates,
and no caller record is upgraded whose number is not recorded for it."""
import os
import re
import struct
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

NODE_WRITER = os.environ.get("RINGSTAY_NODE_WRITER", os.path.join(
    os.path.dirname(__file__), "..", "..", "build", "ringstay_node_writer"))
NODES = 16
RUNS_PER_NODE = 250
RECORD = 60
RULE = " " * 5 + "%" * 48
ENTRY = re.compile(r"^(.) \d\d [A-Z][a-z]{2} \d\d:\d\d:\d\d RGST (.*)$")
WAITED = re.compile(r"^Waited (\d+) s for the lock on (users\.dat|badnum\.txt)$")


def run_nodes(folder, mode, values):
    """Starts NODES writers (node n with values[n - 1]), lets them go at once and waits for
    all; returns the exit codes and the seconds from the release to the last end."""
    nodes = [subprocess.Popen([NODE_WRITER, folder, str(node), mode, str(values[node - 1])],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE) for node in range(1, NODES + 1)]
    for node in nodes:
        assert node.stdout.readline().strip() == b"ready"
    started = time.monotonic()
    for node in nodes:
        node.stdin.write(b"go\n")
        node.stdin.flush()
    codes = []
    for node in nodes:
        _, errors = node.communicate(timeout=240)
        codes.append((node.returncode, errors.decode("utf-8", "replace")[-500:]))
    return codes, time.monotonic() - started


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


class SixteenNodes(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="ringstay-nodes-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def assertAllEndedWell(self, codes):
        self.assertEqual([0] * NODES, [code for code, _ in codes], codes)

    def log_entries(self):
        """The log split into lines; asserts that it is one header block and then whole
        entries only, each ending in CR LF. The entries of nodes that waited long for a
        lock (on a busy machine) are checked and left out."""
        data = read(self.folder, "node.log").decode("cp437")
        self.assertTrue(data.endswith("\r\n"), data[-200:])
        lines = data[:-2].split("\r\n")
        self.assertEqual(["", RULE], lines[:2])
        self.assertTrue(lines[2].startswith("     %%% Ringstay 1.28R  Log File % "), lines[2])
        self.assertEqual([RULE, ""], lines[3:5])
        entries = []
        for line in lines[5:]:
            match = ENTRY.match(line)
            self.assertIsNotNone(match, "a broken line: {!r}".format(line[:120]))
            entries.append((match.group(1), match.group(2)))
        self.assertNotIn("%%% Ringstay", data[len("\r\n".join(lines[:5])):])
        waits = [text for mark, text in entries if text.startswith("Waited ")]
        for text in waits:
            match = WAITED.match(text)
            self.assertIsNotNone(match, text)
            self.assertLessEqual(int(match.group(1)), 30, text)
        if waits:
            print("\n{} waits of more than 2 s for a lock, the longest {} s".format(
                len(waits), max(int(WAITED.match(text).group(1)) for text in waits)),
                file=sys.stderr)
        return [(mark, text) for mark, text in entries if not text.startswith("Waited ")]

    def test_every_record_and_line_of_sixteen_nodes_arrives_whole(self):
        codes, seconds = run_nodes(self.folder, "distinct", [RUNS_PER_NODE] * NODES)
        self.assertAllEndedWell(codes)
        total = NODES * RUNS_PER_NODE

        directory = read(self.folder, "users.dat")
        self.assertEqual(total * RECORD, len(directory))
        seen = {}
        for at in range(0, len(directory), RECORD):
            record = directory[at:at + RECORD]
            phone = record[:12].decode("ascii")
            node = int(phone[1:3])
            name = "Node {:02d}".format(node).encode()
            self.assertEqual(bytes([len(name)]) + name, record[12:13 + len(name)], record)
            self.assertEqual(b"03-05-26", record[48:56])
            self.assertEqual(bytes([node, 0, 0, 0]), record[56:60])
            seen[phone] = seen.get(phone, 0) + 1
        expected = {"5{:02d}{:07d}  ".format(node, i)
                    for node in range(1, NODES + 1) for i in range(RUNS_PER_NODE)}
        self.assertEqual(expected, set(seen))
        self.assertEqual({1}, set(seen.values()))

        entries = self.log_entries()
        self.assertEqual(2 * total, len(entries))
        notes = [text for mark, text in entries if text.startswith("NOTE ")]
        self.assertEqual(total, len(set(notes)))
        for text in notes:
            node = int(text[10:12])
            self.assertEqual(" " + chr(ord("a") + node % 26) * 200, text[26:], text[:40])
        validated = {text for mark, text in entries if mark == "+"}
        self.assertEqual({"User Validated - Node {:02d} at 5{:02d}{:07d}".format(n, n, i)
                          for n in range(1, NODES + 1) for i in range(RUNS_PER_NODE)},
                         validated)
        print("\n{} nodes x {} runs: {} records and {} log lines in {:.2f} s ({:.0f} runs/s)"
              .format(NODES, RUNS_PER_NODE, total, 2 * total, seconds, total / seconds),
              file=sys.stderr)

    def test_a_number_verified_on_several_nodes_at_once_validates_one_account(self):
        # Node n gives NUMBERS[n - 1]. Three callers on each of X and Y; two more give X's
        # last seven digits, a duplicate of X by the directory's rules; the rest their own.
        x, y, x_local = "5551234567", "5559876543", "1234567"
        numbers = [x] * 3 + [y] * 3 + [x_local] * 2 + ["5{:02d}7654321".format(n)
                                                       for n in range(9, NODES + 1)]
        groups = [{x, x_local}, {y}] + [{number} for number in numbers[8:]]
        record_sizes = set()
        for round_number in range(6):
            with self.subTest(round=round_number):
                folder = tempfile.mkdtemp(prefix="ringstay-nodes-")
                self.addCleanup(shutil.rmtree, folder, True)
                with open(os.path.join(folder, "valid.txt"), "wb") as f:
                    f.write(b"Welcome aboard.\r\n")
                codes, seconds = run_nodes(folder, "close", numbers)
                self.assertLessEqual({code for code, _ in codes}, {0, 4}, codes)

                directory = read(folder, "users.dat")
                self.assertEqual(0, len(directory) % RECORD)
                recorded = {}  # node -> number its record holds
                for at in range(0, len(directory), RECORD):
                    record = directory[at:at + RECORD]
                    node = struct.unpack_from("<h", record, 56)[0]
                    self.assertNotIn(node, recorded)
                    recorded[node] = record[:12].decode("ascii").strip()
                validated = {node for node in range(1, NODES + 1) if codes[node - 1][0] == 0}
                # Exactly one account per number, and it is the one recorded.
                self.assertEqual(validated, set(recorded))
                for group in groups:
                    members = {n for n in range(1, NODES + 1) if numbers[n - 1] in group}
                    self.assertEqual(1, len(members & validated), (group, codes))
                    for node in members - validated:
                        self.assertEqual(4, codes[node - 1][0], codes[node - 1])
                for node, number in recorded.items():
                    self.assertEqual(numbers[node - 1], number)

                # Nothing upgraded that is not recorded, and every recorded caller upgraded.
                for node in range(1, NODES + 1):
                    level = struct.unpack_from("<h", read(folder, "node%02d.bbs" % node), 373)[0]
                    record_sizes.add(len(read(folder, "node%02d.bbs" % node)))
                    self.assertEqual(50 if node in validated else 10, level, node)

                # The log says what the files say: "User Validated" for the recorded
                # callers, "Phone Dupe" with the number checked for the others.
                self.folder = folder
                entries = self.log_entries()
                self.assertEqual({"User Validated - Node {:02d} at {}".format(n, numbers[n - 1])
                                  for n in validated},
                                 {text for mark, text in entries if mark == "+"})
                self.assertEqual({"Phone Dupe - Node {:02d} at {}".format(n, numbers[n - 1])
                                  for n in set(range(1, NODES + 1)) - validated},
                                 {text for mark, text in entries if mark == "#"})
                self.assertEqual(NODES, len(entries), entries)
        self.assertEqual({1493}, record_sizes)
        print("\n{} nodes, 6 rounds of {} numbers: each validated once ({:.2f} s the last)"
              .format(NODES, len(groups), seconds), file=sys.stderr)

    def test_voice_numbers_of_sixteen_nodes_each_get_a_line_of_their_own(self):
        # The sysop's last line has no line end: exactly one node must add it.
        with open(os.path.join(self.folder, "badnum.txt"), "wb") as f:
            f.write(b"%%% list %%%\r\n1234")
        codes, _ = run_nodes(self.folder, "bad", ["-"] * NODES)
        self.assertAllEndedWell(codes)

        lines = read(self.folder, "badnum.txt").decode("ascii").split("\r\n")
        self.assertEqual(["%%% list %%%", "1234"], lines[:2])
        self.assertEqual("", lines[-1])
        self.assertEqual({"5{:02d}7654321".format(node) for node in range(1, NODES + 1)},
                         set(lines[2:-1]))
        self.assertEqual(NODES, len(lines[2:-1]), "no empty line, which would refuse every number")


if __name__ == "__main__":
    unittest.main()
