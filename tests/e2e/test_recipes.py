"""End-to-end runs of the recipes in HOSTS.md: each VALIDCOMMAND script of examples/ in a
whole validated run of the built binary, against a stand-in of the host's tool (wwivutil,
oputil.js) that records what it was asked, and the dosemu2 door wrapper as the DOS
BBS's batch runs it."""
import os
import stat
import struct
import subprocess
import unittest

import harness
from session_runs import CALL_BACK_CONFIG, EARLIER_ENTRIES, FLAGS, SECURITY_LEVEL, configured
from test_hosts import HostRun

EXAMPLES = os.path.join(harness.SOURCE, "examples")

# A host's tool as the recipes call it: it writes each argument on a line of its own.
STAND_IN = """#!/bin/sh
for argument in "$@"; do printf '%s\\n' "$argument"; done > "$(dirname "$0")/asked.txt"
"""


def example(name):
    return os.path.join(EXAMPLES, name)


class Recipes(HostRun):
    def setUp(self):
        super().setUp()
        os.mkdir(self.box.path("bin"))

    def stand_in(self, name):
        path = self.box.path(os.path.join("bin", name))
        self.box.write(os.path.join("bin", name), STAND_IN)
        os.chmod(path, stat.S_IRWXU)

    def asked(self):
        """What the stand-in was asked, one argument a line."""
        said = self.box.read(os.path.join("bin", "asked.txt"))
        self.assertIsNotNone(said, "the host's tool was never run")
        return said.decode().splitlines()

    def validated_run(self, command):
        """A validated run from a DOOR.SYS with the caller's password, the stand-ins on
        PATH ahead of the rest."""
        sim = self.answered_call_back("hunter2\r")
        self.box.config(harness.line_config(sim.url, ["EXITINFOPATH door.sys"] + configured(
            CALL_BACK_CONFIG, ["VALIDCOMMAND " + command])))
        self.box.write("door.sys", harness.door_sys_bytes(flags=FLAGS, password="Hunter2"))
        env = dict(os.environ, PATH=self.box.path("bin") + os.pathsep + os.environ["PATH"])
        result = self.finish_session(sim, self.box.start(env=env))
        self.assertEqual(0, result.code, result.output)
        return result

    def test_wwiv_gets_the_preset_for_the_callers_user_number(self):
        self.stand_in("wwivutil")
        self.validated_run(example("wwiv-validate.sh") + " 3")
        self.assertEqual(["users", "asv", "--user=42", "--asv=3"], self.asked())

        self.box.write("users.dir", EARLIER_ENTRIES)  # the number may be verified again
        self.validated_run(example("wwiv-validate.sh") + " 2 /opt/wwiv")
        self.assertEqual(["--bbsdir=/opt/wwiv", "users", "asv", "--user=42", "--asv=2"],
                         self.asked())

    def test_enigma_puts_the_caller_in_the_group_by_name(self):
        self.stand_in("oputil.js")
        self.validated_run(example("enigma-validate.sh") + " validated")
        # The caller's name is one argument, blanks and all.
        self.assertEqual(["user", "group", "John Smith", "+validated"], self.asked())

    def test_mystic_gets_the_upgrade_left_for_its_own_script(self):
        os.mkdir(self.box.path("temp1"))
        result = self.validated_run(example("mystic-validate.sh") + " " + self.box.path("temp1"))
        self.assertIn("upgrade for Mystic user 42 left in", result.output)
        self.assertEqual(["ringstay-42.txt"], os.listdir(self.box.path("temp1")))
        # Set D's bits past Z have no letter in a DOOR.SYS, so the record holds none of them.
        self.assertEqual("user=42\nsecurity={}\nflags=11110001 00000101 11111111 00000001\n"
                         .format(SECURITY_LEVEL),
                         self.box.read("temp1/ringstay-42.txt").decode())


class DosemuDoor(HostRun):
    """The wrapper as dosemu2's unix runs it: from dosemu's own folder, not the node's."""

    def run_wrapper(self, *arguments, env=None):
        return subprocess.run(
            [example("dosemu-door.sh"), self.box.dir, *arguments], cwd="/",
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            timeout=120, env=dict(env or os.environ, RINGSTAY=harness.BINARY))

    def test_the_exit_code_is_left_as_a_file_the_batch_can_test_for(self):
        sim = self.answered_call_back("secret\r")
        self.box.config(harness.line_config(sim.url, CALL_BACK_CONFIG))
        self.box.write("exitinfo.bbs", harness.exitinfo_bytes(flags=FLAGS))
        self.box.write("RINGSTAY.2", "left by an earlier run")
        process = self.run_wrapper()
        self.assertTrue(sim.wait_disconnected(10))
        self.assertEqual(0, process.returncode, process.stdout)
        self.assertEqual(["RINGSTAY.0"], [n for n in os.listdir(self.box.dir)
                                          if n.startswith("RINGSTAY.")])
        self.assertEqual(b"0\n", self.box.read("RINGSTAY.0"))
        self.assertEqual(SECURITY_LEVEL, struct.unpack_from("<h", self.box.read("exitinfo.bbs"),
                                                            harness.LAYOUTS["ra1"]["level"])[0])

        # A run that ends otherwise leaves its own code.
        os.remove(self.box.path("exitinfo.bbs"))
        process = self.run_wrapper("rg.cfg")
        self.assertEqual(1, process.returncode, process.stdout)
        self.assertIsNotNone(self.box.read("RINGSTAY.1"))
        self.assertIsNone(self.box.read("RINGSTAY.0"))


if __name__ == "__main__":
    unittest.main()
