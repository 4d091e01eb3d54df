"""End-to-end: files that a BBS shares with the door, as real systems set them up, and
what a killed run or a hostile sysop file leaves behind. Each row of the table is a
whole validated session of the built binary (run side by side, as nodes are); the
checks are on the files afterwards and on what the caller received. A second table
runs the operator tool's directory rewrite over the same kinds of files."""
import concurrent.futures
import os
import stat
import struct
import subprocess
import time
import unittest

import harness
from session_runs import (CALL_BACK_CONFIG, EARLIER_ENTRIES, FLAGS, GOODBYE_FILES, HOME_NUMBER,
                          PASSWORD, PASSWORD_PROMPT, SECURITY_LEVEL, answer, configured,
                          until_call_back)

NOBODY = 65534  # Debian's nobody and nogroup
ADMIN = os.path.join(os.path.dirname(harness.BINARY), "ringstay-admin")
LONG_LINE = 2 << 20  # a goodbye file line of 2 MiB without a line end in it
STALE_TEMPORARY = "EXITINFO.BBS.ringstay-save-k3x9qa"  # left by a save killed an hour ago


def is_root():
    return os.geteuid() == 0


def as_user(uid):
    """subprocess arguments that run a program as `uid`, in its group alone."""
    return {"user": uid, "group": uid, "extra_groups": []}


def level_of(record):
    return struct.unpack_from("<h", record, 373)[0]


def make_old(path):
    an_hour_ago = time.time() - 3600
    os.utime(path, (an_hour_ago, an_hour_ago))


def give_to_nobody(box, *names):
    for name in names:
        os.chown(box.path(name), NOBODY, NOBODY)


# Each row: what it is, whether it needs root, how the node folder is set up, how the
# door is run (user, umask) and what must hold afterwards.

def link_to_the_bbs_file(box):
    os.mkdir(box.path("bbs"))
    box.write("bbs/EXITINFO.BBS", harness.exitinfo_bytes(flags=FLAGS))
    box.write("bbs/" + STALE_TEMPORARY, b"half a record")
    make_old(box.path("bbs/" + STALE_TEMPORARY))
    os.symlink("bbs/EXITINFO.BBS", box.path("exitinfo.bbs"))


def check_link(test, box, result, received):
    test.assertTrue(os.path.islink(box.path("exitinfo.bbs")), "the node's link is kept")
    test.assertEqual(SECURITY_LEVEL, level_of(box.read("bbs/EXITINFO.BBS")))
    test.assertEqual(["EXITINFO.BBS"], os.listdir(box.path("bbs")))
    test.assertEqual([], [n for n in os.listdir(box.dir) if ".ringstay-" in n])


def owned_by_the_bbs_user(box):
    box.write("exitinfo.bbs", harness.exitinfo_bytes(flags=FLAGS))
    give_to_nobody(box, "exitinfo.bbs")
    os.chmod(box.path("exitinfo.bbs"), 0o640)


def check_owner(test, box, result, received):
    info = os.stat(box.path("exitinfo.bbs"))
    test.assertEqual((NOBODY, NOBODY, 0o640), (info.st_uid, info.st_gid,
                                                  stat.S_IMODE(info.st_mode)))
    test.assertEqual(SECURITY_LEVEL, level_of(box.read("exitinfo.bbs")))


def a_folder_the_door_may_not_write(box):
    # The door runs as nobody; the folder is root's, the files it changes are nobody's.
    os.chmod(box.dir, 0o755)
    box.write("exitinfo.bbs", harness.exitinfo_bytes(flags=FLAGS))
    box.write("ringstay.log", b"")
    box.write("bad.txt", b"%%% bad numbers %%%\r\n")
    give_to_nobody(box, "exitinfo.bbs", "ringstay.log", "users.dir")


def check_in_place(test, box, result, received):
    test.assertEqual(SECURITY_LEVEL, level_of(box.read("exitinfo.bbs")))
    test.assertEqual(NOBODY, os.stat(box.path("exitinfo.bbs")).st_uid)
    test.assertEqual(len(EARLIER_ENTRIES) + 60, len(box.read("users.dir")))


def a_goodbye_file_with_a_long_line(box):
    box.write("exitinfo.bbs", harness.exitinfo_bytes(flags=FLAGS))
    box.write("valid.txt", b"x" * LONG_LINE + b"\r\n" + GOODBYE_FILES["valid.txt"])


def check_long_line(test, box, result, received):
    # The line is cut after 64 KiB, as a DOS program's line buffer would have cut it.
    cut = b"\r\n" + b"x" * 65536 + b"\r\n" + GOODBYE_FILES["valid.txt"]
    test.assertTrue(cut in received, "the line's first 64 KiB, its line end, the next line")
    test.assertEqual(-1, received.find(b"x" * 65537), "nothing more of the line")


def a_new_log_and_bad_number_list_under_umask_077(box):
    box.write("exitinfo.bbs", harness.exitinfo_bytes(flags=FLAGS))


def check_umask(test, box, result, received):
    for name in ("ringstay.log", "bad.txt"):
        test.assertEqual(0o600, stat.S_IMODE(os.stat(box.path(name)).st_mode), name)


SESSIONS = [
    # what, needs root, set-up, run as nobody, umask, check
    ("EXITINFO.BBS a link to the BBS's own file", False, link_to_the_bbs_file, False, None,
     check_link),
    ("EXITINFO.BBS owned by the BBS's user", True, owned_by_the_bbs_user, False, None,
     check_owner),
    ("a node folder the door may not write", True, a_folder_the_door_may_not_write, True, None,
     check_in_place),
    ("a goodbye file with a 2 MiB line", False, a_goodbye_file_with_a_long_line, False, None,
     check_long_line),
    ("a new log and bad-number list under umask 077", False,
     a_new_log_and_bad_number_list_under_umask_077, False, 0o077, check_umask),
]


def validated_session(set_up, as_nobody, umask):
    """One validated run of the binary in a fresh sandbox prepared by `set_up`; the
    sandbox, the Result and what the call-back's caller received."""
    box = harness.Sandbox()
    for name, text in GOODBYE_FILES.items():
        box.write(name, text)
    box.write("users.dir", EARLIER_ENTRIES)
    sim = harness.start_modemsim(caller=until_call_back(), dial={HOME_NUMBER: "answer"},
                                 answer=answer(PASSWORD_PROMPT, PASSWORD + "\r"), delay=0.05)
    try:
        box.config(harness.line_config(sim.url, configured(CALL_BACK_CONFIG, [])))
        set_up(box)
        process = subprocess.run([harness.BINARY], cwd=box.dir, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 timeout=120, umask=-1 if umask is None else umask,
                                 **(as_user(NOBODY) if as_nobody else {}))
        sim.wait_disconnected(10)
        calls = sim.calls()
        received = calls[-1].received if len(calls) > 1 else b""
        return box, harness.Result(process.returncode,
                                   process.stdout.decode("utf-8", "replace")), received
    finally:
        sim.stop()


class HostileFilesTest(unittest.TestCase):
    def test_a_validation_keeps_what_the_bbs_relies_on(self):
        rows = [row for row in SESSIONS if is_root() or not row[1]]
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(rows)) as pool:
            runs = [pool.submit(validated_session, set_up, as_nobody, umask)
                    for _, _, set_up, as_nobody, umask, _ in rows]
            for (what, _, _, _, _, check), run in zip(rows, runs):
                box, result, received = run.result()
                self.addCleanup(box.close)
                with self.subTest(what):
                    self.assertEqual(0, result.code, result.output[-3000:])
                    check(self, box, result, received)

    def test_the_directory_rewrite_keeps_links_owners_and_a_folder_it_may_not_write(self):
        rows = [
            # what, needs root, the directory's name, run as nobody
            ("a link to a file of the BBS's user", True, "users.dir", False),
            ("a folder the tool may not write", True, "users.dir", True),
            ("a link to the BBS's file", False, "users.dir", False),
        ]
        for what, needs_root, name, as_nobody in rows:
            if needs_root and not is_root():
                continue
            with self.subTest(what):
                box = harness.Sandbox()
                self.addCleanup(box.close)
                os.chmod(box.dir, 0o755)
                os.mkdir(box.path("bbs"))
                box.write("bbs/USERS.DIR", EARLIER_ENTRIES)
                if what.startswith("a link"):
                    os.symlink("bbs/USERS.DIR", box.path(name))
                else:
                    os.rename(box.path("bbs/USERS.DIR"), box.path(name))
                target = os.path.realpath(box.path(name))
                if needs_root:
                    os.chown(target, NOBODY, NOBODY)
                    os.chmod(target, 0o640)
                before = os.stat(target)

                process = subprocess.run([ADMIN, "dir", "--file", name, "remove", "7771112222"],
                                         cwd=box.dir, capture_output=True, timeout=60,
                                         **(as_user(NOBODY) if as_nobody else {}))
                self.assertEqual(0, process.returncode, process.stdout + process.stderr)
                self.assertEqual(what.startswith("a link"), os.path.islink(box.path(name)))
                after = os.stat(target)
                self.assertEqual((before.st_uid, before.st_gid, before.st_mode),
                                 (after.st_uid, after.st_gid, after.st_mode))
                self.assertEqual(EARLIER_ENTRIES[60:], box.read(name))


if __name__ == "__main__":
    unittest.main()
