"""Sixteen nodes of a multi-line BBS writing the shared files at the same moment, through
the program's own routines (tests/nodes/node_writer.cc): every directory record and every
log line arrives whole, none is lost, and a number verified on all nodes at once is
recorded exactly once."""
import os
import re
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


def run_nodes(folder, mode, count=1):
    """Starts NODES writers, lets them go at once and waits for all; returns the exit
    codes and the seconds from the release to the last end."""
    nodes = [subprocess.Popen([NODE_WRITER, folder, str(node), str(count), mode],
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
        entries only, each ending in CR LF."""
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
        return entries

    def test_every_record_and_line_of_sixteen_nodes_arrives_whole(self):
        codes, seconds = run_nodes(self.folder, "distinct", RUNS_PER_NODE)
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

    def test_a_number_verified_on_every_node_at_once_is_recorded_once(self):
        codes, seconds = run_nodes(self.folder, "same")
        self.assertAllEndedWell(codes)  # each caller proved the number: all validated

        directory = read(self.folder, "users.dat")
        self.assertEqual(RECORD, len(directory))
        self.assertEqual(b"5551234567  ", directory[:12])

        entries = self.log_entries()
        validated = [text for mark, text in entries if mark == "+"]
        dupes = [text for mark, text in entries if mark == "#"]
        self.assertEqual(NODES, len(validated))
        self.assertEqual(NODES - 1, len(dupes))
        recorded_by = {int(text[len("User Validated - Node "):][:2]) for text in validated}
        duped_by = {int(text[len("Phone Dupe - Node "):][:2]) for text in dupes}
        self.assertEqual(1, len(recorded_by - duped_by))
        self.assertTrue(all(text.endswith(" at 5551234567") for text in dupes), dupes)
        print("\n{} nodes, one number: 1 record, {} duplicates logged, {:.3f} s"
              .format(NODES, len(dupes), seconds), file=sys.stderr)

    def test_voice_numbers_of_sixteen_nodes_each_get_a_line_of_their_own(self):
        # The sysop's last line has no line end: exactly one node must add it.
        with open(os.path.join(self.folder, "badnum.txt"), "wb") as f:
            f.write(b"%%% list %%%\r\n1234")
        codes, _ = run_nodes(self.folder, "bad")
        self.assertAllEndedWell(codes)

        lines = read(self.folder, "badnum.txt").decode("ascii").split("\r\n")
        self.assertEqual(["%%% list %%%", "1234"], lines[:2])
        self.assertEqual("", lines[-1])
        self.assertEqual({"5{:02d}7654321".format(node) for node in range(1, NODES + 1)},
                         set(lines[2:-1]))
        self.assertEqual(NODES, len(lines[2:-1]), "no empty line, which would refuse every number")


if __name__ == "__main__":
    unittest.main()
