"""Helpers for end-to-end tests of the built ringstay binary.

A Sandbox is a temporary folder holding a configuration, a caller record and whatever
files a run needs; `run()` starts the binary there and returns its exit code and output.
"""
import os
import shutil
import struct
import subprocess
import tempfile

BINARY = os.environ.get("RINGSTAY_BIN", os.path.join(os.path.dirname(__file__), "..", "..",
                                                      "build", "release", "ringstay"))
SOURCE = os.environ.get("RINGSTAY_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))

RECORD_SIZE = 1493


def counted_text(text, width):
    data = text.encode("cp437")[:width]
    return bytes([len(data)]) + data.ljust(width, b" ")


def exitinfo_bytes(name="John Smith", password="secret", baud=2400, location="Springfield",
                   data_phone="555-123-4567", home_phone="(555)987-6543", flags=(0, 0, 0, 0),
                   security_level=10, time_limit=30, user_record_number=42):
    """A 1493-byte drop file; bytes the program does not use hold a pattern."""
    record = bytearray((i * 7 + 3) & 0xFF for i in range(RECORD_SIZE))
    record[0:2] = struct.pack("<h", baud)
    record[241:277] = counted_text(name, 35)
    record[277:303] = counted_text(location, 25)
    record[303:319] = counted_text(password, 15)
    record[319:332] = counted_text(data_phone, 12)
    record[332:345] = counted_text(home_phone, 12)
    record[361:365] = bytes(flags)
    record[373:375] = struct.pack("<h", security_level)
    record[435:437] = struct.pack("<h", time_limit)
    record[445:447] = struct.pack("<h", user_record_number)
    return bytes(record)


class Result:
    def __init__(self, code, output):
        self.code = code
        self.output = output


class Sandbox:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="ringstay-e2e-")

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        if isinstance(data, str):
            data = data.encode("cp437")
        with open(self.path(name), "wb") as f:
            f.write(data)

    def config(self, lines, name="rg.cfg"):
        """Writes configuration lines with CR LF line ends."""
        text = "".join(line + "\r\n" for line in lines)
        self.write(name, text)

    def read(self, name):
        try:
            with open(self.path(name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def log_lines(self, name="ringstay.log"):
        data = self.read(name)
        if data is None:
            return None
        return data.decode("cp437").split("\r\n")

    def run(self, *args, timeout=60, env=None):
        """Runs the binary in the sandbox with standard output captured (headless)."""
        process = subprocess.run([BINARY, *args], cwd=self.dir, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 timeout=timeout, env=env)
        return Result(process.returncode, process.stdout.decode("utf-8", "replace"))
