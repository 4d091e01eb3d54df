"""Helpers for end-to-end tests of the built ringstay binary.

A Sandbox is a temporary folder holding a configuration, a caller record and whatever
files a run needs; `run()` starts the binary there and returns its exit code and output.
The line helpers serve the binary's serial port with the modem simulator
(tools/modemsim, in-process or as a process) or with pyserial's own RFC 2217 server,
PtyProcess runs a program on a pseudo-terminal for runs that need one, and Pane runs
the binary in a tmux pane, the operator's terminal, whose keys the test presses.
"""
import fcntl
import itertools
import json
import os
import select
import shlex
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import zlib

BINARY = os.environ.get("RINGSTAY_BIN", os.path.join(os.path.dirname(__file__), "..", "..",
                                                      "build", "release", "ringstay"))
ADMIN_BINARY = os.environ.get("RINGSTAY_ADMIN_BIN", os.path.join(os.path.dirname(BINARY),
                                                                  "ringstay-admin"))
SOURCE = os.environ.get("RINGSTAY_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
MODEMSIM_DIR = os.path.join(SOURCE, "tools", "modemsim")
MODEMSIM_COMMAND = os.path.join(MODEMSIM_DIR, "modemsim")

sys.path.insert(0, os.path.abspath(MODEMSIM_DIR))
import modemsim  # noqa: E402  (the simulator library, from tools/modemsim)

# Where each EXITINFO.BBS layout keeps the fields (offsets from 0).
LAYOUTS = {
    "ra1": dict(size=1493, password=303, crc=None, data=319, home=332, phone=12, flags=361,
                level=373, time=435, user=445),
    "qbbs": dict(size=903, password=None, crc=None, data=319, home=332, phone=12, flags=361,
                 level=373, time=435, user=445),
    "ra2": dict(size=2363, password=None, crc=624, data=628, home=644, phone=15, flags=677,
                level=691, time=1293, user=1299),
}
RECORD_SIZE = LAYOUTS["ra1"]["size"]


def counted_text(text, width):
    data = text.encode("cp437")[:width]
    return bytes([len(data)]) + data.ljust(width, b" ")


def password_crc(text):
    """The CRC RemoteAccess 2.x keeps of a password: CRC-32 of the capitals, not inverted."""
    return zlib.crc32(text.upper().encode("cp437")) ^ 0xFFFFFFFF


def exitinfo_bytes(name="John Smith", password="secret", baud=2400, location="Springfield",
                   data_phone="555-123-4567", home_phone="(555)9876543", flags=(0, 0, 0, 0),
                   security_level=10, time_limit=30, user_record_number=42, layout="ra1",
                   crc=None):
    """A drop file of the layout ("ra1", "ra2" or "qbbs"); bytes the program does not
    use hold a pattern. An RA 2.x record holds the CRC of the password, or `crc`."""
    at = LAYOUTS[layout]
    record = bytearray((i * 7 + 3) & 0xFF for i in range(at["size"]))
    record[0:2] = struct.pack("<h", baud)
    record[241:277] = counted_text(name, 35)
    record[277:303] = counted_text(location, 25)
    if at["password"] is not None:
        record[at["password"]:at["password"] + 16] = counted_text(password, 15)
    if at["crc"] is not None:
        record[at["crc"]:at["crc"] + 4] = struct.pack(
            "<I", password_crc(password) if crc is None else crc)
    width = at["phone"]
    record[at["data"]:at["data"] + width + 1] = counted_text(data_phone, width)
    record[at["home"]:at["home"] + width + 1] = counted_text(home_phone, width)
    record[at["flags"]:at["flags"] + 4] = bytes(flags)
    record[at["level"]:at["level"] + 2] = struct.pack("<h", security_level)
    record[at["time"]:at["time"] + 2] = struct.pack("<h", time_limit)
    record[at["user"]:at["user"] + 2] = struct.pack("<h", user_record_number)
    return bytes(record)


def flag_letters(flags):
    """DOOR.SYS line 23: set A bit 0 is A ... set D bit 1 is Z."""
    return "".join(chr(ord("A") + bit) for bit in range(26) if flags[bit // 8] >> (bit % 8) & 1)


def door_sys_lines(name="John Smith", password="secret", baud=2400, location="Springfield",
                   data_phone="555-123-4567", home_phone="555-987-6543", flags=(0, 0, 0, 0),
                   security_level=10, time_limit=30, user_record_number=42, lines=52):
    """The lines of a DOOR.SYS as a host writes it, other lines holding their line number."""
    values = {1: "COM0:" if baud == 0 else "COM1:", 2: str(baud), 10: name, 11: location,
              12: home_phone, 13: data_phone, 14: password, 15: str(security_level),
              19: str(time_limit), 23: flag_letters(flags), 26: str(user_record_number)}
    return [values.get(n, "line %d" % n) for n in range(1, lines + 1)]


def door_sys_bytes(**fields):
    return "".join(line + "\r\n" for line in door_sys_lines(**fields)).encode("cp437")


class Result:
    def __init__(self, code, output):
        self.code = code
        self.output = output

    def __repr__(self):
        return "Result(code={!r}, output={!r})".format(self.code, self.output[-2000:])


class AdminResult:
    def __init__(self, code, out, err):
        self.code = code
        self.out = out
        self.err = err

    def __repr__(self):
        return "AdminResult(code={!r}, out={!r}, err={!r})".format(self.code, self.out[-2000:],
                                                                   self.err[-2000:])


def project_version():
    """The release number that CMakeLists.txt gives the project."""
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if words[:1] == ["project(ringstay"] and "VERSION" in words:
                return words[words.index("VERSION") + 1].rstrip(")")
    raise RuntimeError("no project(ringstay VERSION ...) in CMakeLists.txt")


def line_config(device, extra=()):
    """The smallest configuration for a run on a line: the given DEVICE, a log, a
    60-second input limit and the home phone number offered. A line of `extra` whose
    keyword is one of these replaces it; the others are added."""
    def keyword(line):
        return line.split(None, 1)[0].upper() if line.strip() else ""
    replaced = {keyword(line) for line in extra}
    base = ["SYSOPNAME Sysop", "DEVICE " + device, "LOGPATH ringstay.log", "USERTIMEOUT 60",
            "QUICKPHONE HOMEPHONE"]
    return [line for line in base if keyword(line) not in replaced] + list(extra)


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

    def run_apart(self, *args, timeout=60):
        """Runs the binary headless with standard output and standard error apart;
        AdminResult(code, out, err)."""
        process = subprocess.run([BINARY, *args], cwd=self.dir, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        return AdminResult(process.returncode, process.stdout.decode("utf-8", "replace"),
                           process.stderr.decode("utf-8", "replace"))

    def line_setup(self, device, extra=(), **record):
        """Writes line_config(device, extra) as rg.cfg and a caller record at 2400 baud
        (keyword arguments change its fields, see exitinfo_bytes)."""
        self.config(line_config(device, extra))
        self.write("exitinfo.bbs", exitinfo_bytes(**record))

    def admin(self, *args, timeout=60):
        """Runs ringstay-admin in the sandbox; AdminResult with its two streams apart."""
        process = subprocess.run([ADMIN_BINARY, *args], cwd=self.dir, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        return AdminResult(process.returncode, process.stdout.decode("utf-8", "replace"),
                           process.stderr.decode("utf-8", "replace"))

    def start(self, *args, env=None):
        """Starts the binary headless and returns a RunningBinary; for runs that are
        watched while they go on (the benchmarks)."""
        return RunningBinary(subprocess.Popen(
            [BINARY, *args], cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, env=env))

    def run_on_line(self, line, *args, extra=(), timeout=60, env=None, **record):
        """Runs the binary headless with its serial port on `line` (a ModemSim, a
        ModemSimProcess or a PortManagerLine: anything with a `url`), after writing
        line_setup for it. Returns when the binary has ended and the line has seen the
        connection close, so the line's record is complete."""
        self.line_setup(line.url, extra, **record)
        result = self.run(*args, timeout=timeout, env=env)
        line.wait_disconnected(10)
        return result

    def run_in_pty(self, *args, timeout=60, env=None):
        """Runs the binary on a pseudo-terminal until it ends; Result with the terminal
        output."""
        with PtyProcess([BINARY, *args], cwd=self.dir, env=env) as process:
            code = process.wait(timeout)
            return Result(code, process.text())


class RunningBinary:
    def __init__(self, process):
        self.process = process
        self.pid = process.pid

    def wait(self, timeout=60):
        try:
            output, _ = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            output, _ = self.process.communicate()
        return Result(self.process.returncode, output.decode("utf-8", "replace"))


# The line.

def start_modemsim(**scenario):
    """A ModemSim serving in a background thread; the arguments are ModemSim's."""
    return modemsim.ModemSim(**scenario).start()


class ModemSimProcess:
    """The simulator as a separate process (the modemsim command) with a JSON scenario:
    keys caller, answer, dial, caller_on_line, delay, baud, texts as str."""

    def __init__(self, scenario=None, args=()):
        self._dir = tempfile.mkdtemp(prefix="modemsim-")
        self.log_path = os.path.join(self._dir, "events.jsonl")
        command = [sys.executable, MODEMSIM_COMMAND, "--port", "0", "--once",
                   "--log", self.log_path, *args]
        if scenario is not None:
            scenario_path = os.path.join(self._dir, "scenario.json")
            with open(scenario_path, "w", encoding="utf-8") as f:
                json.dump(scenario, f)
            command += ["--scenario", scenario_path]
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        first_line = self.process.stdout.readline()
        if not first_line.strip().isdigit():
            self.process.kill()
            _, errors = self.process.communicate()
            raise RuntimeError("modemsim did not start: " + errors.decode("utf-8", "replace"))
        self.port = int(first_line)
        self.url = "rfc2217://127.0.0.1:{}".format(self.port)

    def events(self):
        return modemsim.read_log(self.log_path)

    def kinds(self, kind=None):
        return [e.what for e in self.events() if kind is None or e.what[0] == kind]

    def wait_disconnected(self, timeout):
        """With --once the simulator ends when its client has gone."""
        return self.wait(timeout) is not None

    def wait(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.wait(5)
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()
        shutil.rmtree(self._dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False


SHIM = os.environ.get("RINGSTAY_MODEM_LINES_SHIM",
                      os.path.join(os.path.dirname(BINARY), "libringstay_modem_lines_shim.so"))


def tcp_states(port):
    """The states of the TCP sockets on `port` of 127.0.0.1, from /proc (a trial
    connection would be a client to the server): "0A" listening, "01" connected."""
    wanted = "0100007F:%04X" % port
    with open("/proc/net/tcp", encoding="ascii") as f:
        return [fields[3] for fields in (line.split() for line in list(f)[1:])
                if fields[1] == wanted]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Ser2NetLine:
    """Debian's ser2net serving a modemsim line (the arguments are ModemSim's) on a
    pseudo-terminal over RFC 2217, the pty given modem-control lines by the shim loaded
    into ser2net. `sim` is the simulator; `url` is ser2net's port."""

    def __init__(self, **scenario):
        if not os.path.exists(SHIM):
            raise RuntimeError("no shim for the modem lines at " + SHIM)
        self._dir = tempfile.mkdtemp(prefix="ser2net-")
        self.sim = modemsim.ModemSim(pty_lines=self._dir, **scenario).start()
        port = free_port()
        self.url = "rfc2217://127.0.0.1:{}".format(port)
        config = os.path.join(self._dir, "ser2net.yaml")
        with open(config, "w", encoding="ascii") as f:
            f.write("connection: &line\n"
                    "  accepter: telnet(rfc2217),tcp,127.0.0.1,{}\n"
                    "  connector: serialdev,{},9600n81\n".format(port, self.sim.url))
        env = dict(os.environ, LD_PRELOAD=SHIM, RINGSTAY_SHIM_PTY=self.sim.url,
                   RINGSTAY_SHIM_CARRIER=os.path.join(self._dir, "carrier"),
                   RINGSTAY_SHIM_DTR=os.path.join(self._dir, "dtr"))
        self._output = os.path.join(self._dir, "ser2net.out")
        with open(self._output, "wb") as output:
            self.process = subprocess.Popen(
                ["ser2net", "-n", "-u", "-P", os.path.join(self._dir, "ser2net.pid"),
                 "-c", config], stdin=subprocess.DEVNULL, stdout=output,
                stderr=subprocess.STDOUT, env=env)
        deadline = time.monotonic() + 30
        self._port = port
        while "0A" not in tcp_states(port):
            if self.process.poll() is not None or time.monotonic() > deadline:
                with open(self._output, "rb") as f:
                    said = f.read().decode(errors="replace")
                self.stop()
                raise RuntimeError("ser2net did not start: " + said)
            time.sleep(0.02)

    def kinds(self, kind=None):
        """The simulator's events, as ModemSim.kinds."""
        return self.sim.kinds(kind)

    def wait_disconnected(self, timeout):
        """Waits until ser2net has no client left."""
        deadline = time.monotonic() + timeout
        while "01" in tcp_states(self._port):
            if time.monotonic() > deadline:
                return False
            time.sleep(0.02)
        return True

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.sim.stop()
        shutil.rmtree(self._dir, ignore_errors=True)


class FakeSerialPort:
    """The serial port behind a PortManagerLine, standing for a modem with a caller on
    line: carrier is up, and dropping DTR hangs up as a modem does."""

    def __init__(self, line):
        self._line = line
        self.baudrate = 9600
        self.bytesize = 8
        self.parity = "N"
        self.stopbits = 1
        self.xonxoff = False
        self.rtscts = False
        self.rts = True
        self.break_condition = False
        self.cts = True
        self.dsr = True
        self.ri = False
        self.cd = True
        self._dtr = True

    @property
    def dtr(self):
        return self._dtr

    @dtr.setter
    def dtr(self, on):
        self._line.record("dtr", on)
        was_on, self._dtr = self._dtr, on
        if was_on and not on and self.cd:
            self.cd = False
            self._line.record("carrier", False)
            self._line.modem_lines_changed()

    def reset_input_buffer(self):
        self._line.record("purge", 1)

    def reset_output_buffer(self):
        self._line.record("purge", 2)


class PortManagerLine:
    """An RFC 2217 server this project did not write: pyserial's PortManager on a
    loopback port, bridged to a fake serial port whose far end the test plays.

    `received` is what the program sent to the caller; `send()` types as the caller;
    `drop()` drops carrier; `kinds()` lists the control requests as ("dtr", bool),
    ("purge", n), ("carrier", bool).
    """

    def __init__(self):
        import serial.rfc2217
        self._rfc2217 = serial.rfc2217
        self._lock = threading.Condition()
        self._events = []
        self.received = bytearray()
        self.port = FakeSerialPort(self)
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(1)
        self.url = "rfc2217://127.0.0.1:{}".format(self._listener.getsockname()[1])
        self._conn = None
        self._manager = None
        self._closed = False
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def record(self, *what):
        with self._lock:
            self._events.append(what)
            self._lock.notify_all()

    def kinds(self, kind=None):
        with self._lock:
            return [e for e in self._events if kind is None or e[0] == kind]

    def write(self, data):
        """The PortManager's connection: what it sends to the client."""
        with self._lock:
            if self._conn is not None:
                try:
                    self._conn.sendall(data)
                except OSError:
                    pass

    def _serve(self):
        try:
            conn, _ = self._listener.accept()
        except OSError:
            return
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        with self._lock:
            self._conn = conn
            self._manager = self._rfc2217.PortManager(self.port, self)
        while True:
            try:
                data = conn.recv(65536)
            except OSError:
                data = b""
            if not data:
                break
            with self._lock:
                self.received += b"".join(self._manager.filter(data))
                self._lock.notify_all()
        with self._lock:
            self._conn = None
            self._closed = True
            self._lock.notify_all()
        conn.close()

    def send(self, data):
        with self._lock:
            if self._manager is not None:
                self.write(b"".join(self._manager.escape(data)))

    def drop(self):
        with self._lock:
            if self.port.cd:
                self.port.cd = False
                self.record("carrier", False)
                self.modem_lines_changed()

    def modem_lines_changed(self):
        """PortManager reports the modem lines only when asked to look at them."""
        with self._lock:
            if self._manager is not None:
                self._manager.check_modem_lines()

    def wait_for_text(self, text, timeout):
        text = text.encode("latin-1") if isinstance(text, str) else text
        with self._lock:
            return self._lock.wait_for(lambda: text in self.received or self._closed, timeout) \
                and text in self.received

    def wait_disconnected(self, timeout):
        with self._lock:
            return self._lock.wait_for(lambda: self._closed, timeout)

    def close(self):
        self._listener.close()
        with self._lock:
            if self._conn is not None:
                try:
                    self._conn.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass


# The terminal.

def wait_for_exit(pid, timeout, pump):
    """The exit code of the child `pid`, reading what it sends meanwhile with `pump(t)`
    (which waits up to t seconds and is False once nothing more can come); the child is
    killed, and the code negative, when it does not end within timeout."""
    deadline = time.monotonic() + timeout
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        left = deadline - time.monotonic()
        if left <= 0:
            os.kill(pid, signal.SIGKILL)
            _, status = os.waitpid(pid, 0)
            return os.waitstatus_to_exitcode(status)
        if not pump(min(left, 0.05)):
            time.sleep(min(left, 0.01))


class PtyProcess:
    """A program on its own pseudo-terminal (rows x cols, TERM given), as a person
    would run it. `send()` types, `read_until()` waits for output, `wait()` collects
    the exit code; the output is kept as bytes in `output`."""

    def __init__(self, argv, cwd=None, env=None, rows=25, cols=80, term="xterm"):
        environment = dict(os.environ if env is None else env)
        environment["TERM"] = term
        pid, master = os.forkpty()
        if pid == 0:  # the child: only exec-safe calls until exec
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
                if cwd:
                    os.chdir(cwd)
                os.execvpe(argv[0], argv, environment)
            finally:
                os._exit(127)
        self.pid = pid
        self._master = master
        self.output = bytearray()
        self.code = None

    def send(self, data):
        if isinstance(data, str):
            data = data.encode("utf-8")
        os.write(self._master, data)

    def _read(self, timeout):
        """Reads what is there within timeout; False once the terminal is closed."""
        if self._master is None:
            return False
        ready, _, _ = select.select([self._master], [], [], max(0.0, timeout))
        if not ready:
            return True
        try:
            data = os.read(self._master, 65536)
        except OSError:  # EIO: every process on the terminal has gone
            data = b""
        if not data:
            os.close(self._master)
            self._master = None
            return False
        self.output += data
        return True

    def read_until(self, text, timeout):
        """Waits until the output holds text (bytes or UTF-8 str); False on time-out."""
        if isinstance(text, str):
            text = text.encode("utf-8")
        deadline = time.monotonic() + timeout
        while text not in self.output:
            left = deadline - time.monotonic()
            if left <= 0 or not self._read(left):
                return text in self.output
        return True

    def wait(self, timeout=60):
        """The exit code; the process is killed (and the code is negative) when it does
        not end within timeout."""
        if self.code is None:
            self.code = wait_for_exit(self.pid, timeout, self._read)
        while self._read(0):
            pass
        return self.code

    def text(self):
        return self.output.decode("utf-8", "replace")

    def close(self):
        if self.code is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.wait(5)
        if self._master is not None:
            os.close(self._master)
            self._master = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


# The operator's terminal: a tmux pane.

PATIENCE = 60  # seconds; only a hung run takes this long
# A server of its own for every pane: one that was just killed may still hold its socket.
SERVER_NUMBERS = itertools.count()


class Pane:
    """One tmux pane (80 x 25 unless `size` says otherwise) running the binary from a
    small script that records the terminal modes before and after it, its process id
    and its exit code. `term` sets TERM in the pane ("" unsets it), `exports` further
    environment variables; `prelude` lines of shell run just before the binary, as a
    BBS would prepare its start; `runner` is a command that the binary is started
    through (setpriv, to run it as the BBS's user)."""

    def __init__(self, sandbox, args, term=None, exports=None, size=(80, 25), prelude=(),
                 runner=()):
        self.sandbox = sandbox
        self.tmux = ["tmux", "-u", "-f", "/dev/null", "-L",
                     "ringstay-e2e-%d-%d" % (os.getpid(), next(SERVER_NUMBERS))]
        command = " ".join(shlex.quote(a) for a in [*runner, BINARY, *args])
        # In a sanitizer build: fatal signals go to the program's own handlers, as in a
        # plain build, and the block ncurses keeps when it refuses a terminal is no leak
        # of ours. A plain build ignores both settings.
        sandbox.write("lsan.supp", "leak:new_prescr\n")
        script = "\n".join([
            "cd %s" % shlex.quote(sandbox.dir),
            "export ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_abort=0",
            "export LSAN_OPTIONS=suppressions=%s" % shlex.quote(sandbox.path("lsan.supp")),
            "stty -g > before",
            ("export TERM=%s" % shlex.quote(term)) if term
            else ("unset TERM" if term == "" else ":"),
            *("export %s=%s" % (name, shlex.quote(value))
              for name, value in (exports or {}).items()),
            *prelude,
            "sh -c 'echo $$ > pid; exec \"$@\"' run %s" % command,
            # The modes first: a test reads them as soon as the code is there.
            "status=$?",
            "stty -g > after",
            "echo $status > code",
            "exec sleep 600",
        ])
        sandbox.write("pane.sh", script + "\n")
        env = dict(os.environ, LC_ALL="C.UTF-8")
        self.env = env
        self.size = size
        subprocess.run(self.tmux + ["new-session", "-d", "-x", str(size[0]), "-y", str(size[1]),
                                    "sh " + shlex.quote(sandbox.path("pane.sh"))],
                       check=True, env=env)

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], env=self.env, stderr=subprocess.DEVNULL)

    def text(self):
        return subprocess.run(self.tmux + ["capture-pane", "-p"], env=self.env,
                              capture_output=True, check=True).stdout.decode("utf-8")

    def history(self):
        """The pane's text with the lines that scrolled off its top."""
        return subprocess.run(self.tmux + ["capture-pane", "-p", "-S", "-"], env=self.env,
                              capture_output=True, check=True).stdout.decode("utf-8")

    def rows(self):
        """The pane's rows, trailing blanks cut (tmux leaves off empty last rows)."""
        height = self.size[1]
        rows = self.text().split("\n")[:height]
        return [row.rstrip() for row in rows] + [""] * (height - len(rows))

    def cursor(self):
        """The cursor as (row, column), counted from 1."""
        where = subprocess.run(self.tmux + ["display", "-p", "#{cursor_y},#{cursor_x}"],
                               env=self.env, capture_output=True, check=True).stdout
        row, column = where.decode().strip().split(",")
        return int(row) + 1, int(column) + 1

    def cursor_after(self, text):
        """True when the cursor stands right after the text on its row, as it does while
        the program waits for an answer to a prompt."""
        row, column = self.cursor()
        line = self.rows()[row - 1].ljust(80)
        return line[:column - 1].endswith(text)

    def press(self, *keys):
        """Presses keys by tmux name (F1, Escape, Enter), as the operator would."""
        subprocess.run(self.tmux + ["send-keys", *keys], env=self.env, check=True)

    def type(self, text):
        """Types the text literally; tmux may hand it over in one burst."""
        subprocess.run(self.tmux + ["send-keys", "-l", text], env=self.env, check=True)

    def keys_waiting(self):
        """How many bytes of typed keys the pane's terminal holds that the program has
        not read yet."""
        tty = subprocess.run(self.tmux + ["display", "-p", "#{pane_tty}"], env=self.env,
                             capture_output=True, check=True).stdout.decode().strip()
        fd = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            waiting = fcntl.ioctl(fd, termios.FIONREAD, struct.pack("i", 0))
        finally:
            os.close(fd)
        return struct.unpack("i", waiting)[0]

    def modes_now(self):
        tty = subprocess.run(self.tmux + ["display", "-p", "#{pane_tty}"], env=self.env,
                             capture_output=True, check=True).stdout.decode().strip()
        return subprocess.run(["stty", "-g", "-F", tty], capture_output=True,
                              check=True).stdout.decode().strip()

    def wait_for(self, condition, what):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError("gave up waiting for " + what + "; the pane shows:\n" + self.text())

    def file(self, name):
        data = self.sandbox.read(name)
        return data.decode().strip() if data is not None and data.endswith(b"\n") else None

    def exit_code(self):
        code = int(self.wait_for(lambda: self.file("code"), "the run to end"))
        # The script notes the terminal's modes just after the code; on a busy machine a
        # test could otherwise look for them before they are there.
        self.wait_for(lambda: self.file("after"), "the terminal's modes after the run")
        return code

    def pid(self):
        return int(self.wait_for(lambda: self.file("pid"), "the run to start"))
