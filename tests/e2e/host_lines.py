"""The door started as a host starts its native doors, with the test as the caller.

Two ways a host hands a door its caller, each a class with the same interface:

- StdioCaller: the caller on the door's standard input and output (DEVICE STDIO, or
  DEVICE DOOR32 with comm type 0): a pseudo-terminal as forkpty gives it (the door is
  the session leader, the terminal its controlling terminal, standard error on it
  too), or with pty=False a pair of pipes, standard error captured apart.
- SocketCaller: the caller on a connected socket whose descriptor the door inherits and
  DOOR32.SYS names (DEVICE DOOR32, comm type 2). The test's end speaks telnet: what
  the door sends is split into data (with 0xFF undoubled) and the telnet commands.

Both take a harness.Sandbox whose configuration and caller record are already written
(door32_sys() makes the record; SocketCaller.handle is the descriptor number to write
on its line 2 before start()), and the door's arguments. The interface:

    start()               starts the door (SocketCaller: the socket already exists)
    send(data)            the caller types bytes (str is encoded as cp437)
    read_until(text, t)   waits up to t seconds for text in data(); True when it came
    data()                what the caller was sent, as bytes (telnet commands removed)
    terminal_modes()      StdioCaller on a pty: the terminal's modes now, to compare
                          with fresh_terminal_modes() once the door has ended
    hang_up()             the caller goes: the terminal's host end closed (EIO and
                          SIGHUP), the pipe or socket closed (end of file)
    signal(sig)           a signal to the door, as a host sends SIGHUP
    wait(t)               the door's exit code; killed (negative code) after t seconds
    close()               ends everything left; also the context manager's exit

SocketCaller also has commands(), the telnet commands the door sent, as tuples
(verb, option) with verb one of "WILL", "WONT", "DO", "DONT".
"""
import os
import select
import signal as signals
import socket
import subprocess
import termios
import time

import harness

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
VERBS = {WILL: "WILL", WONT: "WONT", DO: "DO", DONT: "DONT"}


def door32_sys(comm_type=2, handle=0, name="Ann Caller", rate=38400, security_level=20,
               minutes_left=45, user_record=7, node=1):
    """A DOOR32.SYS as hosts write it, CR LF after each of its eleven lines."""
    lines = [comm_type, handle, rate, "Test BBS 1.0", user_record, name, "ann",
             security_level, minutes_left, 1, node]
    return "".join(str(line) + "\r\n" for line in lines)


def fresh_terminal_modes():
    """The modes a new pseudo-terminal starts with, as forkpty gives them to the door."""
    host, door = os.openpty()
    try:
        return termios.tcgetattr(door)
    finally:
        os.close(host)
        os.close(door)


class _Caller:
    """What both lines share: the exit code and the caller's reading."""

    def __init__(self, sandbox, args):
        self.sandbox = sandbox
        self.args = list(args)
        self.process = None
        self.pid = None
        self.code = None
        self.raw = bytearray()  # every byte the door sent, as it came
        self._reader = None     # the descriptor the caller reads, None once closed

    def _pump(self, timeout):
        """Reads what arrives within timeout; False once the door's end is closed."""
        if self._reader is None:
            return False
        ready, _, _ = select.select([self._reader], [], [], max(0.0, timeout))
        if not ready:
            return True
        try:
            data = os.read(self._reader, 65536)
        except OSError:  # EIO: everything on the terminal has gone
            data = b""
        if not data:
            self._close_reader()
            return False
        self.raw += data
        return True

    def _close_reader(self):
        if self._reader is not None:
            os.close(self._reader)
            self._reader = None

    def data(self):
        return bytes(self.raw)

    def read_until(self, text, timeout):
        if isinstance(text, str):
            text = text.encode("cp437")
        deadline = time.monotonic() + timeout
        while text not in self.data():
            left = deadline - time.monotonic()
            if left <= 0 or not self._pump(left):
                return text in self.data()
        return True

    def signal(self, sig):
        os.kill(self.pid, sig)

    def wait(self, timeout=60):
        if self.code is None:
            self.code = harness.wait_for_exit(self.pid, timeout, self._pump)
        # What the door sent before it ended; a socket the host keeps open stays idle.
        while self._reader is not None and select.select([self._reader], [], [], 0)[0]:
            self._pump(0)
        return self.code

    def close(self):
        if self.pid is not None and self.code is None:
            try:
                os.kill(self.pid, signals.SIGKILL)
            except ProcessLookupError:
                pass
            self.wait(5)
        self._close_reader()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


class StdioCaller(_Caller):
    """The caller on the door's standard input and output (see the module's text)."""

    def __init__(self, sandbox, args=(), pty=True, env=None):
        super().__init__(sandbox, args)
        self.pty = pty
        self.env = env
        self._writer = None
        self._master = None
        self.stderr = b""  # with pipes, once the door has ended

    def start(self):
        argv = [harness.BINARY, *self.args]
        if self.pty:
            pid, master = os.forkpty()
            if pid == 0:  # the child: only exec-safe calls until exec
                try:
                    os.chdir(self.sandbox.dir)
                    if self.env is None:
                        os.execv(argv[0], argv)
                    os.execve(argv[0], argv, self.env)
                finally:
                    os._exit(127)
            self.pid = pid
            self._master = master
            self._reader = master
            self._writer = master
        else:
            self.process = subprocess.Popen(argv, cwd=self.sandbox.dir, env=self.env,
                                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            stderr=subprocess.PIPE, bufsize=0)
            self.pid = self.process.pid
            self._reader = os.dup(self.process.stdout.fileno())
            self._writer = os.dup(self.process.stdin.fileno())
            self.process.stdout.close()
            self.process.stdin.close()
        return self

    def terminal_modes(self):
        """The terminal's modes as the host sees them, also once the door has gone (pty
        only); compare with fresh_terminal_modes(), what forkpty gave the door."""
        return termios.tcgetattr(self._master)

    def _close_reader(self):
        # The host's end of the terminal stays open until close(), for terminal_modes().
        if self.pty:
            self._reader = None
        else:
            super()._close_reader()

    def send(self, data):
        if isinstance(data, str):
            data = data.encode("cp437")
        os.write(self._writer, data)

    def hang_up(self):
        if self.pty:
            os.close(self._master)  # the door's terminal hangs up
            self._master = self._reader = self._writer = None
        elif self._writer is not None:
            os.close(self._writer)
            self._writer = None

    def wait(self, timeout=60):
        code = super().wait(timeout)
        if self.process is not None and self.process.stderr is not None:
            self.stderr = self.process.stderr.read()
            self.process.stderr.close()
            self.process.returncode = code
        return code

    def close(self):
        super().close()
        if not self.pty and self._writer is not None:
            os.close(self._writer)
        if self._master is not None:
            os.close(self._master)
        self._master = self._writer = None


class SocketCaller(_Caller):
    """The caller on a telnet socket the door inherits (see the module's text). With
    tcp=True the pair is a loopback TCP connection, else a Unix socket pair."""

    def __init__(self, sandbox, args=(), tcp=True, env=None):
        super().__init__(sandbox, args)
        self.env = env
        if tcp:
            listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            listener.bind(("127.0.0.1", 0))
            listener.listen(1)
            self._caller = socket.create_connection(listener.getsockname())
            self._door, _ = listener.accept()
            listener.close()
        else:
            self._caller, self._door = socket.socketpair()
        self._reader = self._caller.fileno()
        self.handle = self._door.fileno()  # the descriptor number the door inherits
        self.stdout = b""

    def start(self):
        self.process = subprocess.Popen([harness.BINARY, *self.args], cwd=self.sandbox.dir,
                                        env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        pass_fds=[self.handle])
        self.pid = self.process.pid
        # The host keeps its end open while the door runs, as hosts do.
        return self

    def send(self, data):
        if isinstance(data, str):
            data = data.encode("cp437")
        self._caller.sendall(data)

    def hang_up(self):
        """The caller's end goes, and so does the host's copy: the door reads end of file."""
        self._reader = None
        self._caller.close()
        self._door.close()

    def _close_reader(self):
        self._reader = None

    def _split(self):
        data = bytearray()
        commands = []
        raw = self.raw
        i = 0
        while i < len(raw):
            byte = raw[i]
            if byte != IAC:
                data.append(byte)
                i += 1
                continue
            if i + 1 >= len(raw):
                break
            verb = raw[i + 1]
            if verb == IAC:
                data.append(IAC)
                i += 2
            elif verb in VERBS and i + 2 < len(raw):
                commands.append((VERBS[verb], raw[i + 2]))
                i += 3
            elif verb == SB:
                end = raw.find(bytes([IAC, SE]), i + 2)
                i = len(raw) if end < 0 else end + 2
            else:
                i += 2
        return bytes(data), commands

    def data(self):
        return self._split()[0]

    def commands(self):
        return self._split()[1]

    def wait(self, timeout=60):
        code = super().wait(timeout)
        if self.process is not None and self.process.stdout is not None:
            self.stdout = self.process.stdout.read()
            self.process.stdout.close()
            self.process.returncode = code
        return code

    def close(self):
        super().close()
        for end in (self._caller, self._door):
            try:
                end.close()
            except OSError:
                pass
