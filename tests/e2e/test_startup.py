"""End-to-end runs of the built binary that end during start-up."""
import os
import unittest

from harness import Sandbox, exitinfo_bytes, project_version

RULE = "     " + "%" * 48
HEADER_LINE = r"^     %%% Ringstay 1\.28R  Log File % \d\d-\d\d % \d\d:\d\d %%%$"
ABORTING = "Ringstay is aborting... Please notify the Sysop."


class StartupEnds(unittest.TestCase):
    def setUp(self):
        self.box = Sandbox()

    def tearDown(self):
        self.box.close()

    def test_two_arguments_end_with_13_and_one_usage_line(self):
        self.box.config(["SYSOPNAME Jim", "LOGPATH ringstay.log"])
        cases = (("rg.cfg", "extra"), ("--help", "rg.cfg"), ("rg.cfg", "--version"))
        # Started together: each run pauses three seconds before it ends.
        runs = [(args, self.box.start(*args)) for args in cases]
        for args, run in runs:
            with self.subTest(args):
                result = run.wait()
                self.assertEqual(result.code, 13)
                self.assertIn("Invalid # of Command Line Arguments... Aborting\n"
                              "usage: ringstay [CONFIG]  (ringstay --help tells more)\n",
                              result.output.replace("\r\n", "\n"))
                self.assertIsNone(self.box.read("ringstay.log"))

    def test_help_and_version_as_the_single_argument(self):
        self.box.config(["SYSOPNAME Jim", "LOGPATH ringstay.log"])
        version = self.box.run("--version")
        self.assertEqual((version.code, version.output),
                         (0, "ringstay {}\n".format(project_version())))
        help_text = self.box.run("--help")
        self.assertEqual(help_text.code, 0)
        self.assertTrue(help_text.output.startswith("usage: ringstay [CONFIG]\n"), help_text)
        for code in (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14):
            self.assertRegex(help_text.output, r"\n +{}  \w".format(code))
        self.assertLessEqual(max(len(line) for line in help_text.output.splitlines()), 80)
        # Nothing of a run: no screen, no log, no configuration read.
        self.assertNotIn("Ringstay 1.28R", help_text.output)
        self.assertEqual(sorted(os.listdir(self.box.dir)), ["rg.cfg"])

    def test_any_other_single_argument_is_a_configuration_path(self):
        result = self.box.run("--verbose")
        self.assertEqual(result.code, 1)
        self.assertIn("Could not open --verbose - aborting run.", result.output)

    def test_missing_configuration_ends_with_1_and_logs_nothing(self):
        # Named as the BBS gave it, with the system's words, on the screen and once more
        # on standard error.
        result = self.box.run_apart("ring.cfg")
        self.assertEqual(result.code, 1)
        self.assertEqual(result.out, "\r\nCould not open ring.cfg - aborting run.\r\n"
                                     "ring.cfg: open: No such file or directory\r\n")
        self.assertEqual(result.err, "ringstay: Could not open ring.cfg - aborting run.\n"
                                     "ringstay: ring.cfg: open: No such file or directory\n")
        self.assertEqual(os.listdir(self.box.dir), [])

    def test_missing_sysop_name_ends_with_3(self):
        self.box.config(["LOGPATH ringstay.log", "DEVICE /dev/null"])
        result = self.box.run()
        self.assertEqual(result.code, 3)
        self.assertIn(ABORTING, result.output)
        self.assertIn("SysopName missing in rg.cfg", result.output)
        lines = self.box.log_lines()
        self.assertEqual([lines[0], lines[1], lines[3], lines[4]], ["", RULE, RULE, ""])
        self.assertRegex(lines[2], HEADER_LINE)
        self.assertRegex(lines[5], r"^! \d\d [A-Z][a-z]{2} \d\d:\d\d:\d\d RGST ABORTED - $")
        self.assertRegex(lines[6], r"^  \d\d [A-Z][a-z]{2} \d\d:\d\d:\d\d RGST "
                                   r"ERROR: SysopName missing in rg\.cfg$")

    def test_flag_line_whose_record_file_is_missing_ends_with_1(self):
        # Logged wherever the LOGPATH line stands: the log is found before the lines are
        # applied, the last LOGPATH line as the file ends with.
        for log_first in (True, False):
            with self.subTest(log_first=log_first):
                box = Sandbox()
                self.addCleanup(box.close)
                box.write("node2.bbs", exitinfo_bytes())
                lines = ["SYSOPNAME Jim", "AFLAG X", "EXITINFOPATH node2.bbs"]
                logs = ["LOGPATH other.log", "LOGPATH ringstay.log"]
                box.config(logs + lines if log_first else lines[:2] + logs + lines[2:])
                result = box.run_apart()
                self.assertEqual(result.code, 1)
                self.assertIn("Could not open exitinfo.bbs - aborting run.", result.out)
                self.assertIn("ringstay: exitinfo.bbs: open: No such file or directory\n",
                              result.err)
                self.assertIsNone(box.read("other.log"))
                lines = box.log_lines()
                self.assertRegex(lines[2], HEADER_LINE, "logged before the status screen, with a title")
                self.assertTrue(lines[6].endswith(
                    "ERROR: exitinfo.bbs - exitinfo.bbs: open: No such file or directory"), lines)

    def test_missing_caller_record_ends_with_1(self):
        self.box.config(["SYSOPNAME Jim", "LOGPATH ringstay.log", "DEVICE /dev/null"])
        result = self.box.run()
        self.assertEqual(result.code, 1)
        self.assertIn("Could not open exitinfo.bbs - aborting run.", result.output)
        self.assertIn(ABORTING, result.output)
        log = "\r\n".join(self.box.log_lines())
        self.assertIn("RGST ABORTED - \r\n", log)
        self.assertIn("RGST ERROR: exitinfo.bbs - exitinfo.bbs: open: No such file or directory"
                      "\r\n", log)

    def test_device_that_cannot_be_opened_ends_with_6(self):
        self.box.write("exitinfo.bbs", exitinfo_bytes())
        self.box.config(["SYSOPNAME Jim", "LOGPATH ringstay.log", "DEVICE /nonexistent/tty"])
        result = self.box.run_apart()
        self.assertEqual(result.code, 6)
        self.assertIn("Ringstay could not Initialize FOSSIL driver.\r\n"
                      "/nonexistent/tty: No such file or directory\r\n", result.out)
        self.assertEqual(result.err, "ringstay: Ringstay could not Initialize FOSSIL driver.\n"
                                     "ringstay: /nonexistent/tty: No such file or directory\n")
        log = "\r\n".join(self.box.log_lines())
        self.assertIn("RGST ERROR: NO FOSSIL - /nonexistent/tty: No such file or directory\r\n",
                      log)


if __name__ == "__main__":
    unittest.main()
