"""End-to-end runs of the built ringstay-admin binary, as a sysop types its commands in
the door's folder: the configuration check, the directory commands, the caller-record
commands, and the exit status and streams of each."""
import os
import pwd
import select
import socket
import struct
import subprocess
import time
import unittest

import harness

NOBODY = 65534  # Debian's nobody and nogroup


def sound_config(device):
    return ["SYSOPNAME Jane Sysop", "DEVICE " + device, "MAXATTEMPTS 3", "MODEMTIMEOUT 45",
            "USERTIMEOUT 120", "VALIDGOODBYE valid.txt", "INVALIDGOODBYE invalid.txt",
            "LOGPATH ringstay.log", "USERDIR users.dir"]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Ser2net:
    """ser2net serving one pseudo-terminal (the device) on a TCP port of 127.0.0.1, through
    `protocol` ("telnet(rfc2217)", "telnet", or "" for raw TCP)."""

    def __init__(self, protocol):
        self.master, slave = os.openpty()
        self.port = free_port()
        self.url = "rfc2217://127.0.0.1:{}".format(self.port)
        config = ("connection: &trial\n"
                  "  accepter: {}tcp,127.0.0.1,{}\n"
                  "  connector: serialdev,{},9600n81,local\n").format(
                      protocol + "," if protocol else "", self.port, os.ttyname(slave))
        self._slave = slave
        self.process = subprocess.Popen(["ser2net", "-n", "-u", "-Y", config],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 30
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                break
            except OSError:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    self.process.kill()
                    raise RuntimeError("ser2net did not start: " +
                                       self.process.communicate()[1].decode())
                time.sleep(0.1)

    def device_received(self):
        """What reached the device so far."""
        received = b""
        while select.select([self.master], [], [], 0.5)[0]:
            received += os.read(self.master, 1024)
        return received

    def stop(self):
        self.process.terminate()
        self.process.wait(30)
        self.process.stderr.close()
        os.close(self.master)
        os.close(self._slave)


class AdminTool(unittest.TestCase):
    def setUp(self):
        self.box = harness.Sandbox()
        self.addCleanup(self.box.close)
        self.box.write("valid.txt", "Welcome\r\n")
        self.box.write("invalid.txt", "Sorry\r\n")
        self.box.write("exitinfo.bbs", harness.exitinfo_bytes())

    def test_check_passes_a_sound_configuration_against_a_real_port_server(self):
        sim = harness.start_modemsim()
        self.addCleanup(sim.stop)
        self.box.config(sound_config(sim.url))
        result = self.box.admin("check")
        self.assertEqual(0, result.code, result)
        self.assertTrue(result.out.endswith("rg.cfg: no warnings\n"), result.out)
        self.assertIn("   2  DEVICE           \"{}\"".format(sim.url), result.out)
        self.assertEqual("", result.err)
        self.assertEqual(sorted(os.listdir(self.box.dir)),
                         ["exitinfo.bbs", "invalid.txt", "rg.cfg", "valid.txt"],
                         "the check writes no log, directory or anything else")

    def test_check_warns_about_wrong_values_and_a_port_without_modem_lines(self):
        self.box.config(sound_config("/dev/null") + [
            "SLOWMODEM NO", "LDSTART 9999", "LDGOODBYE valid.txt", "AFLAG XX?NNNNN",
            "AREACODE 5A5", "QUICKPHONE homephone"])
        result = self.box.admin("check")
        self.assertEqual(1, result.code, result)
        for warning in (
                "rg.cfg:2: warning: DEVICE /dev/null is not a terminal: it has no modem-control "
                "lines, so a remote caller's run ends at once with exit code 9",
                "rg.cfg:10: warning: SLOWMODEM NO is not OFF: the init string is sent one "
                "character at a time\n",
                "rg.cfg:11: warning: LDSTART 9999 is not a time of day as hhmm (0000 to 2359)",
                "rg.cfg:13: warning: AFLAG XX?NNNNN holds \"?\"",
                "rg.cfg:14: warning: AREACODE 5A5 holds a character that is not a digit"):
            self.assertIn(warning, result.out)
        self.assertTrue(result.out.endswith("rg.cfg: 5 warnings\n"), result.out)

    def test_check_tries_the_port_server_without_a_word_to_the_modem(self):
        """Only a port server that takes the COM-PORT option up passes; nothing of the
        trial reaches the device, which a node may be using."""
        cases = [
            ("telnet(rfc2217)", None),
            ("telnet", "it refused the COM-PORT option"),
            ("", "no answer to the COM-PORT option within 5 seconds"),
        ]
        for protocol, failure in cases:
            with self.subTest(protocol or "raw TCP"):
                server = Ser2net(protocol)
                self.addCleanup(server.stop)
                server.device_received()  # whatever ser2net sent the device at its start
                self.box.config(sound_config(server.url))
                result = self.box.admin("check")
                if failure is None:
                    self.assertEqual(0, result.code, result)
                    self.assertEqual(b"", server.device_received())
                else:
                    self.assertEqual(1, result.code, result)
                    self.assertIn("rg.cfg:2: warning: DEVICE \"{}\" takes a connection but is "
                                  "no RFC 2217 port server ({}".format(server.url, failure),
                                  result.out)

    def test_check_judges_the_files_a_run_writes_as_the_user_it_runs_as(self):
        """A log, a caller record and a bad-number list the BBS's user may only read, and a
        directory in a folder that does not exist, each fail a run; the check says so."""
        self.box.write("ringstay.log", b"")
        self.box.write("bad.txt", b"%%% bad numbers %%%\r\n")
        self.box.config(sound_config("/dev/null")[:-1] + ["USERDIR gone/users.dir",
                                                         "BADNUMBER bad.txt"])
        for name in ("rg.cfg", "valid.txt", "invalid.txt", "exitinfo.bbs", "ringstay.log",
                     "bad.txt"):
            os.chmod(self.box.path(name), 0o444)
        os.chmod(self.box.dir, 0o555)
        self.addCleanup(os.chmod, self.box.dir, 0o755)
        if os.geteuid() == 0:
            # Root may write anything: the check runs as the BBS's user would.
            process = subprocess.run([harness.ADMIN_BINARY, "check"], cwd=self.box.dir,
                                     stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                     timeout=60, user=NOBODY, group=NOBODY, extra_groups=[])
            result = harness.AdminResult(process.returncode, process.stdout, process.stderr)
            user = "nobody (uid {})".format(NOBODY)
        else:
            result = self.box.admin("check")
            user = "{} (uid {})".format(pwd.getpwuid(os.geteuid()).pw_name, os.geteuid())
        self.assertEqual(1, result.code, result)
        for line in (
                "rg.cfg: note: files are judged as {}, the user this check runs as".format(user),
                "rg.cfg:8: warning: LOGPATH \"ringstay.log\": it may not be written by {} "
                "(Permission denied): ringstay says so on the screen".format(user),
                "rg.cfg:9: warning: USERDIR \"gone/users.dir\": it does not exist and cannot be "
                "made in gone by {} (No such file or directory): every run ends with exit "
                "code 1 at the duplicate check".format(user),
                "rg.cfg:10: warning: BADNUMBER \"bad.txt\": it may not be written by {} "
                "(Permission denied): a voice answer's number cannot be added".format(user),
                "rg.cfg: warning: EXITINFOPATH \"exitinfo.bbs\": it may not be written by {} "
                "(Permission denied): the save of a validated caller's upgrade".format(user)):
            self.assertIn(line, result.out)

    def test_check_of_a_missing_file_or_a_closed_port(self):
        result = self.box.admin("check", "door.cfg")
        self.assertEqual(2, result.code, result)
        self.assertEqual("", result.out)
        self.assertEqual("ringstay-admin check: door.cfg: open: No such file or directory\n",
                         result.err)

        sim = harness.start_modemsim()
        closed = sim.url
        sim.stop()
        self.box.config(sound_config(closed), name="door.cfg")
        result = self.box.admin("check", "door.cfg")
        self.assertEqual(1, result.code, result)
        self.assertIn("door.cfg:2: warning: the port cannot be opened: {}: Connection refused "
                      "(ringstay ends with exit code 6)\n".format(closed), result.out)

    def test_directory_from_first_record_to_last(self):
        self.box.config(sound_config("/dev/null"))
        steps = [
            (("dir", "list"), 0, "users.dir: 0 records (there is no such file yet)\n"),
            (("dir", "add", "555-123-4567", "Jane Caller", "03-07-91", "--user-record", "12"),
             0, "users.dir: added record 1\n"),
            (("dir", "add", "(556)765-4321", "Second Caller"), 0, "users.dir: added record 2\n"),
            (("dir", "add", "1234567", "Third Caller"), 1,
             "users.dir: refused: ringstay would take 1234567 as a duplicate"),
            (("dir", "list"), 0, "users.dir: 2 records\n"),
            (("dir", "find", "1234567"), 0, "users.dir: 1234567 is a duplicate of 1 record\n"),
            (("dir", "find", "5557654321"), 1, "no record makes 5557654321 a duplicate\n"),
            (("dir", "remove", "5551234567"), 0, "users.dir: 1 record remains\n"),
            (("dir", "remove", "5551234567"), 1, "no record holds 5551234567"),
        ]
        for arguments, code, said in steps:
            with self.subTest(" ".join(arguments)):
                result = self.box.admin(*arguments)
                self.assertEqual(code, result.code, result)
                self.assertIn(said, result.out)
                self.assertEqual("", result.err)
        directory = self.box.read("users.dir")
        self.assertEqual(60, len(directory))
        self.assertEqual(b"5567654321  ", directory[:12])
        self.assertEqual(b"\x0dSecond Caller", directory[12:26])

    def test_caller_record_made_then_shown(self):
        os.remove(self.box.path("exitinfo.bbs"))
        made = self.box.admin("exitinfo", "make", "EXITINFO.BBS", "--name", "Jane Caller",
                              "--password", "SECRET", "--baud", "2400", "--home-phone",
                              "5551234567", "--security", "10", "--flags", "10000001,0,255,4")
        self.assertEqual(0, made.code, made)
        self.assertEqual("EXITINFO.BBS: RemoteAccess 1.x record written (1493 bytes)\n", made.out)
        record = self.box.read("EXITINFO.BBS")
        self.assertEqual(harness.RECORD_SIZE, len(record))
        self.assertEqual(2400, struct.unpack("<h", record[0:2])[0])
        self.assertEqual(b"\x0bJane Caller", record[241:253])
        self.assertEqual(bytes([0x81, 0, 0xFF, 4]), record[361:365])

        again = self.box.admin("exitinfo", "make", "EXITINFO.BBS", "--name", "X", "--password",
                               "Y", "--baud", "0")
        self.assertEqual(1, again.code, again)
        self.assertIn("exists; nothing was written (--force replaces it)", again.err)
        self.assertEqual(record, self.box.read("EXITINFO.BBS"))

        # The file name is found without regard to case, as ringstay finds it.
        shown = self.box.admin("exitinfo", "show", "exitinfo.bbs")
        self.assertEqual(0, shown.code, shown)
        for line in ("  baud              2400\n", "  callerName        \"Jane Caller\"\n",
                     "  password          \"******\"\n", "  flagsA            10000001\n",
                     "  securityLevel     10\n"):
            self.assertIn(line, shown.out)
        secret = self.box.admin("exitinfo", "show", "EXITINFO.BBS", "--show-password")
        self.assertIn("  password          \"SECRET\"\n", secret.out)

        self.box.write("short.bbs", record[:300])
        short = self.box.admin("exitinfo", "show", "short.bbs")
        self.assertEqual(1, short.code, short)
        self.assertIn("short.bbs holds 300 bytes, too few for a caller record", short.out)

    def test_usage_errors_are_one_line_and_the_hint(self):
        cases = [
            ((), ""),
            (("frobnicate",), ""),
            (("check", "a.cfg", "b.cfg"), " check"),
            (("dir", "sort"), " dir"),
            (("dir", "find"), " dir"),
            (("dir", "add", "5551234567", "Name", "13-01-99"), " dir"),
            (("exitinfo", "make", "x.bbs", "--baud", "0"), " exitinfo"),
            (("exitinfo", "show", "x.bbs", "--colour", "red"), " exitinfo"),
        ]
        for arguments, command in cases:
            with self.subTest(" ".join(arguments)):
                result = self.box.admin(*arguments)
                self.assertEqual(2, result.code, result)
                self.assertEqual("", result.out)
                lines = result.err.splitlines(keepends=True)
                self.assertEqual(2, len(lines), result.err)
                self.assertTrue(lines[0].startswith("ringstay-admin{}: ".format(command)),
                                lines[0])
                self.assertEqual("Try 'ringstay-admin{} --help' for more information.\n"
                                 .format(command), lines[1])
        self.assertFalse(os.path.exists(self.box.path("x.bbs")))

    def test_help_and_version(self):
        version = self.box.admin("--version")
        self.assertEqual(0, version.code, version)
        self.assertEqual("ringstay-admin {}\n".format(harness.project_version()), version.out)
        for arguments, usage in ((("--help",), "usage: ringstay-admin COMMAND"),
                                 (("check", "--help"), "usage: ringstay-admin check"),
                                 (("dir", "--help"), "usage: ringstay-admin dir"),
                                 (("exitinfo", "--help"), "usage: ringstay-admin exitinfo")):
            with self.subTest(" ".join(arguments)):
                result = self.box.admin(*arguments)
                self.assertEqual(0, result.code, result)
                self.assertTrue(result.out.startswith(usage), result.out)
                self.assertEqual("", result.err)
                width = max(len(line) for line in result.out.splitlines())
                self.assertLessEqual(width, 80, "the help fits a terminal of 80 columns")


if __name__ == "__main__":
    unittest.main()
