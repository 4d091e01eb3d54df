"""A Hayes modem and far-end caller simulator serving one serial line over RFC 2217, for
the end-to-end tests and the demo. Use it as a library (ModemSim) or through the
`modemsim` command (see README.md)."""

import argparse
import collections
import heapq
import itertools
import json
import os
import select
import signal
import socket
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from callers import ScriptedCaller, TerminalCaller, load_script_file, parse_script  # noqa: E402
from com_port import ComPortServer  # noqa: E402
from hayes_modem import DialOutcome, HayesModem, dial_digits  # noqa: E402
from pty_line import PtyLine  # noqa: E402
import telnet_codec as telnet  # noqa: E402

Event = collections.namedtuple("Event", "time what")

# Options this server agrees to, in both directions.
SUPPORTED_OPTIONS = (telnet.BINARY, telnet.SGA, telnet.COM_PORT_OPTION)

# Event kinds whose values hold bytes, by position, so a log read back gives bytes again.
BYTES_FIELDS = {"data": (0,), "sent": (0,), "caller-sent": (1,), "expect": (1,),
                "expect-timeout": (1,), "comport": (1,), "wire-lost": (1,)}


class _Timer:
    def __init__(self, when, action):
        self.when = when
        self.action = action
        self.cancelled = False

    def cancel(self):
        self.cancelled = True


# The sender's clock and the simulator's differ by the time a byte takes to get here;
# a byte due to land this soon after a hang-up still counts as landed.
WIRE_SLACK = 0.02


class _WirePiece:
    """Bytes from the program on their way to the caller at the line's rate."""

    def __init__(self, call, data, start, per_byte):
        self.call = call
        self.data = data
        self.start = start
        self.per_byte = per_byte
        self.timer = None

    def landed_by(self, when):
        """How many of the bytes have crossed by `when`."""
        return max(0, min(len(self.data), int((when - self.start) / self.per_byte)))


class Call:
    """One call on the line: the caller already there when the simulation starts
    (number None), or a call-back of the program that was answered."""

    def __init__(self, index, number):
        self.index = index
        self.number = number
        self.script = []
        self.caller = None
        self.received = bytearray()  # everything the program sent to this caller
        self.end_reason = None

    @property
    def script_state(self):
        return getattr(self.caller, "state", None)


CallInfo = collections.namedtuple("CallInfo", "index number received script_state end_reason")


class _CallLine:
    """The caller's hold on the line: worthless once its call has ended."""

    def __init__(self, sim, call):
        self._sim = sim
        self._call = call

    def send(self, data):
        sim = self._sim
        with sim._lock:
            if sim._current is self._call and data:
                sim.record("caller-sent", self._call.index, bytes(data))
                sim._modem.remote_data(data)
                sim._wake()

    def drop(self):
        sim = self._sim
        with sim._lock:
            if sim._current is self._call:
                sim.record("caller-drop", self._call.index)
                sim._modem.remote_hangup()
                sim._wake()


class ModemSim:
    """The simulated line, listening on host:port (port 0 picks a free one, see `port`).

    caller: script of the caller on line at the start (played from the first client
    connection on). answer: default script of an answered call-back. dial: number ->
    outcome spec (see parse_dial_spec), "*" for every other number; unlisted numbers
    get NO CARRIER. caller_on_line False starts the line idle in command state.
    once: serve() ends when the first client disconnects. log: a path or a text
    stream that gets every event as a JSON line. paced: the program's bytes reach the
    caller at the line's rate (ten bits a byte at the rate SET-BAUDRATE set), and a
    hang-up loses what has not crossed yet, as on a real serial line.
    carrier_report_delay: each carrier change is notified that many seconds late, as by
    a port server that looks at the modem's lines only now and then (ser2net once a
    second); the modem's words go out at once.
    pty_lines: a folder; the line is then a pseudo-terminal (its slave is `url`) for a
    port server of another make to serve, instead of this server's RFC 2217: the
    carrier is written to the file "carrier" there and DTR is read from the FIFO "dtr",
    for a shim that gives the pty modem-control lines (tests/ser2net/modem_lines_shim.cc).
    """

    def __init__(self, caller=(), answer=(), dial=None, caller_on_line=True,
                 host="127.0.0.1", port=0, once=False, log=None, delay=0.2, baud=2400,
                 paced=False, carrier_report_delay=0.0, pty_lines=None):
        self.delay = float(delay)
        self.carrier_report_delay = float(carrier_report_delay)
        self.once = once
        self.paced = paced
        self._on_wire = []
        self._wire_free_at = 0.0
        self._lock = threading.RLock()
        self._changed = threading.Condition(self._lock)
        self._t0 = time.monotonic()
        self._events = []
        self._log, self._own_log = self._open_log(log)
        self._timers = []
        self._timer_order = itertools.count()
        self._readers = {}
        self._stopping = False
        self._serving = False
        self._finished = False
        self._thread = None
        self.terminal = None  # a TerminalCaller that plays every call instead of the scripts

        self._caller_script = parse_script(caller)
        self._answer_script = parse_script(answer)
        self._dials = {}
        self._dial_counts = collections.Counter()
        for number, spec in (dial or {}).items():
            key = number if number == "*" else dial_digits(number)
            self._dials[key] = parse_dial_spec(spec, self.delay)

        self._pty = PtyLine(pty_lines) if pty_lines is not None else None
        self._listener = None
        self.host, self.port = None, None
        if self._pty is None:
            self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            self._listener.bind((host, port))
            self._listener.listen(4)
            self.host, self.port = self._listener.getsockname()[:2]
        self._wake_r, self._wake_w = os.pipe()
        os.set_blocking(self._wake_w, False)

        self._conn = None
        self._parser = None
        self._us = {}
        self._them = {}
        self._connections = 0
        self._closed_connections = 0

        self._modem = HayesModem(self)
        self.com_port = ComPortServer(self._send_sub, self._modem, self.record, baud=baud)
        self._calls = []
        self._current = None
        self._initial_call_waiting = False
        if caller_on_line:
            self._modem.start_online()
            self._begin_call(None, self._caller_script)
            self._initial_call_waiting = True

    @property
    def url(self):
        """What the program's DEVICE names: the RFC 2217 port, or the pty's slave."""
        if self._pty is not None:
            return self._pty.path
        return "rfc2217://{}:{}".format(self.host, self.port)

    # Running.

    def start(self):
        """Serves in a background thread; returns at once."""
        self._thread = threading.Thread(target=self.serve, name="modemsim", daemon=True)
        self._thread.start()
        return self

    def stop(self, timeout=5):
        with self._lock:
            self._stopping = True
            if not self._serving and not self._finished:
                # Never served: nothing else will release the socket and the pipe.
                self._shut_down()
                self._finished = True
                return
            self._wake()
        if self._thread is not None and self._thread is not threading.current_thread():
            self._thread.join(timeout)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        return False

    def serve(self):
        """Runs the line in the calling thread until stop() (or, with once, until the
        first client has disconnected)."""
        with self._lock:
            if self._finished:
                return
            self._serving = True
        try:
            while True:
                with self._lock:
                    if self._stopping or (self.once and self._closed_connections):
                        break
                    timeout = self._next_timeout()
                    readers = [self._wake_r] + list(self._readers)
                    if self._listener is not None:
                        readers.append(self._listener)
                    if self._conn is not None:
                        readers.append(self._conn)
                    if self._pty is not None:
                        readers += [self._pty.master, self._pty.dtr_fd]
                ready, _, _ = select.select(readers, [], [], timeout)
                with self._lock:
                    for source in ready:
                        self._dispatch(source)
                    self._run_due_timers()
                    self._changed.notify_all()
        finally:
            with self._lock:
                self._shut_down()
                self._finished = True
                self._changed.notify_all()

    def _dispatch(self, source):
        if source == self._wake_r:
            os.read(self._wake_r, 4096)
        elif self._pty is not None and source == self._pty.master:
            data = self._pty.read()
            if data:
                self.record("data", data)
                self._start_initial_caller()
                self._modem.from_dte(data)
        elif self._pty is not None and source == self._pty.dtr_fd:
            for on in self._pty.dtr_changes():
                self.record("dtr", on)
                self._modem.set_dtr(on)
        elif source is self._listener:
            self._accept()
        elif source is self._conn and self._conn is not None:
            try:
                data = self._conn.recv(65536)
            except OSError:
                data = b""
            if data:
                self._on_socket_data(data)
            else:
                self._close_connection("client closed")
        elif source in self._readers:
            self._readers[source]()

    def _shut_down(self):
        if self._conn is not None:
            self._close_connection("simulator stopped")
        for fd in (self._wake_r, self._wake_w):
            try:
                os.close(fd)
            except OSError:
                pass
        if self._listener is not None:
            self._listener.close()
        if self._pty is not None:
            self._pty.close()
        if self._log is not None and self._own_log:
            self._log.close()

    def _wake(self):
        try:
            os.write(self._wake_w, b"x")
        except OSError:
            pass  # the pipe is full (a wake-up is already pending) or closed

    # Timers.

    def call_later(self, seconds, action):
        with self._lock:
            timer = _Timer(time.monotonic() + max(0.0, seconds), action)
            heapq.heappush(self._timers, (timer.when, next(self._timer_order), timer))
            self._wake()
            return timer

    def _next_timeout(self):
        while self._timers and self._timers[0][2].cancelled:
            heapq.heappop(self._timers)
        if not self._timers:
            return 1.0
        return min(1.0, max(0.0, self._timers[0][0] - time.monotonic()))

    def _run_due_timers(self):
        now = time.monotonic()
        while self._timers and self._timers[0][0] <= now:
            _, _, timer = heapq.heappop(self._timers)
            if not timer.cancelled:
                timer.action()

    # Extra inputs (the terminal of an interactive caller).

    def add_reader(self, fd, callback):
        with self._lock:
            self._readers[fd] = callback
            self._wake()

    def remove_reader(self, fd):
        with self._lock:
            self._readers.pop(fd, None)

    # The event record.

    def now(self):
        """Seconds since the simulator was made: the clock of the event times."""
        return time.monotonic() - self._t0

    def record(self, *what):
        with self._lock:
            event = Event(self.now(), tuple(what))
            self._events.append(event)
            if self._log is not None:
                self._log.write(json.dumps([round(event.time, 6)] + [_jsonable(v) for v in what]) + "\n")
                self._log.flush()

    @staticmethod
    def _open_log(log):
        if log is None:
            return None, False
        if isinstance(log, str):
            return (sys.stderr, False) if log == "-" else (open(log, "w", encoding="utf-8"), True)
        return log, False

    def events(self, kind=None):
        """Every event so far (time, what), oldest first; `kind` picks one kind."""
        with self._lock:
            return [e for e in self._events if kind is None or e.what[0] == kind]

    def kinds(self, kind=None):
        """The events without their times: tuples such as ("dtr", False)."""
        return [e.what for e in self.events(kind)]

    def data_received(self):
        """Every data byte the client sent, in order (Telnet framing removed)."""
        return b"".join(e.what[1] for e in self.events("data"))

    def commands(self):
        """The AT command lines the modem executed."""
        return [e.what[1] for e in self.events("command")]

    # The line as tests see it.

    @property
    def carrier(self):
        with self._lock:
            return self._modem.carrier

    @property
    def dtr(self):
        with self._lock:
            return self._modem.dtr

    @property
    def off_hook(self):
        with self._lock:
            return self._modem.off_hook

    @property
    def modem_state(self):
        with self._lock:
            return self._modem.state

    def calls(self):
        with self._lock:
            return [CallInfo(c.index, c.number, bytes(c.received), c.script_state, c.end_reason)
                    for c in self._calls]

    def caller_send(self, data):
        """Types bytes as the caller now on line; returns the time (now()) they left."""
        with self._lock:
            sent_at = self.now()
            if self._current is not None:
                _CallLine(self, self._current).send(data)
            return sent_at

    def reset_connection(self):
        """Drops the client as a failing port server does: with a reset, not a close."""
        with self._lock:
            if self._conn is not None:
                self._conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                self._close_connection("reset")

    def caller_drop(self):
        with self._lock:
            if self._current is not None:
                _CallLine(self, self._current).drop()

    def wait_until(self, predicate, timeout):
        """Waits until predicate(self) holds (checked on every change); False on time-out."""
        with self._changed:
            return self._changed.wait_for(lambda: predicate(self) or self._finished, timeout) \
                and predicate(self)

    def wait_for_text(self, text, timeout, call=-1):
        """Waits until the given call (by default the latest) has received the text."""
        text = text.encode("latin-1") if isinstance(text, str) else bytes(text)

        def seen(sim):
            return bool(sim._calls) and text in sim._calls[call].received
        return self.wait_until(seen, timeout)

    def wait_disconnected(self, timeout, count=1):
        """Waits until `count` client connections have ended."""
        return self.wait_until(lambda sim: sim._closed_connections >= count, timeout)

    # The client connection.

    def _accept(self):
        try:
            sock, peer = self._listener.accept()
        except OSError:
            return
        if self._conn is not None:
            # One serial line has one user; a second client is turned away.
            self.record("connection", "refused", "{}:{}".format(*peer[:2]))
            sock.close()
            return
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self._conn = sock
        self._connections += 1
        self._parser = telnet.TelnetParser()
        self._us, self._them = {}, {}
        self.com_port.new_session()
        self.record("connection", "open", "{}:{}".format(*peer[:2]))
        self._request(telnet.WILL, telnet.BINARY)
        self._request(telnet.DO, telnet.BINARY)
        self._start_initial_caller()

    def _start_initial_caller(self):
        """The caller on line starts playing when the program first opens the line (on a
        pty, when the first byte from the program arrives)."""
        if self._initial_call_waiting:
            self._initial_call_waiting = False
            if self._current is not None:
                self._start_caller(self._current)

    def _close_connection(self, reason):
        conn, self._conn = self._conn, None
        if conn is None:
            return
        try:
            conn.close()
        except OSError:
            pass
        self._closed_connections += 1
        self.record("connection", "closed", reason)

    def _send_raw(self, data):
        if self._conn is None:
            return
        try:
            self._conn.sendall(data)
        except OSError:
            self._close_connection("send failed")

    def _send_sub(self, code, payload):
        self._send_raw(telnet.subnegotiation(telnet.COM_PORT_OPTION, bytes([code]) + payload))

    def _on_socket_data(self, data):
        for item in self._parser.feed(data):
            kind = item[0]
            if kind == "data":
                self.record("data", item[1])
                self._modem.from_dte(item[1])
            elif kind == "option":
                self._negotiate(item[1], item[2])
            elif kind == "sb":
                payload = item[1]
                if payload[0] == telnet.COM_PORT_OPTION:
                    self._activate_com_port()
                    self.com_port.handle(payload[1:])
                else:
                    self.record("telnet-sb", payload)
            else:
                self.record("telnet", telnet.COMMAND_NAMES.get(item[1], item[1]))
            if self._conn is None:
                return

    def _request(self, verb, option):
        table = self._us if verb == telnet.WILL else self._them
        table[option] = "wanted"
        self._send_raw(telnet.option_command(verb, option))

    def _negotiate(self, verb, option):
        """Agrees to the supported options and refuses the rest, answering only what
        changes an option's state so that two agreeing sides never loop."""
        self.record("telnet", telnet.VERB_NAMES[verb], option)
        ours = verb in (telnet.DO, telnet.DONT)
        table = self._us if ours else self._them
        yes, no = (telnet.WILL, telnet.WONT) if ours else (telnet.DO, telnet.DONT)
        state = table.get(option, "off")
        if verb in (telnet.DO, telnet.WILL):
            if option not in SUPPORTED_OPTIONS:
                self._send_raw(telnet.option_command(no, option))
                return
            if state == "off":
                self._send_raw(telnet.option_command(yes, option))
            table[option] = "on"
            if option == telnet.COM_PORT_OPTION:
                self._activate_com_port()
        else:
            if state == "on":
                self._send_raw(telnet.option_command(no, option))
            table[option] = "off"

    def _activate_com_port(self):
        self.com_port.activate()

    # The modem's host interface.

    def to_dte(self, data):
        self.record("sent", bytes(data))
        if self._pty is not None:
            self._pty.write(data)
        else:
            self._send_raw(telnet.escape(data))

    def to_remote(self, data):
        call = self._current
        if call is None:
            return
        if not self.paced:
            self._land(call, bytes(data))
            return
        per_byte = 10.0 / (self.com_port.baud or 2400)
        start = max(self.now(), self._wire_free_at)
        self._wire_free_at = start + per_byte * len(data)
        piece = _WirePiece(call, bytes(data), start, per_byte)
        self._on_wire.append(piece)

        def landed():
            self._on_wire.remove(piece)
            self._land(call, piece.data)
        piece.timer = self.call_later(self._wire_free_at - self.now(), landed)

    def _land(self, call, data):
        call.received += data
        if call.caller is not None:
            call.caller.receive(data)

    def _cut_wire(self, call):
        """The call has ended: what has crossed lands, the rest is lost."""
        cut_at = self.now() + WIRE_SLACK
        for piece in [p for p in self._on_wire if p.call is call]:
            piece.timer.cancel()
            self._on_wire.remove(piece)
            crossed = piece.landed_by(cut_at)
            if crossed:
                self._land(call, piece.data[:crossed])
            if crossed < len(piece.data):
                self.record("wire-lost", call.index, piece.data[crossed:])
        self._wire_free_at = min(self._wire_free_at, self.now())

    def carrier_changed(self, up, reason):
        self.record("carrier", up, reason)
        if self._pty is not None:
            self._pty.set_carrier(up)  # the server reports it when it looks
        elif self.carrier_report_delay > 0:
            # Each change is told that much later, as it was: however close together two
            # changes come, neither report comes any sooner.
            self.call_later(self.carrier_report_delay,
                            lambda: self.com_port.notify_modem_state(carrier=up))
        else:
            self.com_port.notify_modem_state()
        if not up and self._current is not None:
            self._cut_wire(self._current)
            call, self._current = self._current, None
            call.end_reason = reason
            self.record("call", call.index, "end", reason)
            if call.caller is not None:
                call.caller.line_dropped()

    def connected(self, number, outcome):
        script = outcome.script if outcome.script is not None else self._answer_script
        call = self._begin_call(number, script)
        self._start_caller(call)

    def outcome_for(self, number):
        sequence = self._dials.get(number) or self._dials.get("*")
        if not sequence:
            return DialOutcome("no carrier", delay=self.delay)
        key = number if number in self._dials else "*"
        attempt = self._dial_counts[key]
        self._dial_counts[key] += 1
        return sequence[min(attempt, len(sequence) - 1)]

    def _begin_call(self, number, script):
        call = Call(len(self._calls), number)
        call.script = script
        self._calls.append(call)
        self._current = call
        self.record("call", call.index, "start", number)
        return call

    def _start_caller(self, call):
        line = _CallLine(self, call)
        if self.terminal is not None:
            call.caller = self.terminal
            self.terminal.attach(line, call.index, call.number)
        else:
            call.caller = ScriptedCaller(call.script, line, self, call.index)
            call.caller.start()


def _jsonable(value):
    if isinstance(value, (bytes, bytearray)):
        return bytes(value).decode("latin-1")
    return value


def read_log(path):
    """The events of a log file written by the simulator, bytes restored."""
    events = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            try:
                row = json.loads(line)
            except ValueError:
                continue  # a line cut short by a simulator that was killed mid-write
            what = row[1:]
            for position in BYTES_FIELDS.get(what[0], ()):
                if position + 1 < len(what) and isinstance(what[position + 1], str):
                    what[position + 1] = what[position + 1].encode("latin-1")
            events.append(Event(row[0], tuple(what)))
    return events


# Scenarios.

def parse_dial_spec(spec, delay=0.2, base_dir="."):
    """The outcomes of successive dials of one number (the last repeats).

    A spec is a DialOutcome; a text "OUTCOME[,rings=N][,connect=TEXT][,delay=S]
    [,after=S][,script=FILE]"; a dict with "outcome" and those keys ("script" may also
    be a list of steps); or a list of such specs, one per attempt.
    """
    if isinstance(spec, list):
        spec_list = spec
        outcomes = [o for item in spec_list for o in parse_dial_spec(item, delay, base_dir)]
        if not outcomes:
            raise ValueError("empty list of dial outcomes")
        return outcomes
    if isinstance(spec, DialOutcome):
        return [spec]
    if isinstance(spec, str):
        kind, *options = spec.split(",")
        fields = {"outcome": kind}
        for option in options:
            key, sep, value = option.partition("=")
            if not sep:
                raise ValueError("dial option {!r} is not key=value".format(option))
            fields[key.strip().lower()] = value
    elif isinstance(spec, dict):
        fields = dict(spec)
    else:
        raise ValueError("bad dial outcome {!r}".format(spec))
    unknown = set(fields) - {"outcome", "rings", "connect", "delay", "after", "script"}
    if unknown or "outcome" not in fields:
        raise ValueError("bad dial outcome {!r}".format(spec))
    script = fields.get("script")
    if isinstance(script, str):
        script = load_script_file(os.path.join(base_dir, script))
    elif script is not None:
        script = parse_script(script)
    return [DialOutcome(fields["outcome"], rings=fields.get("rings", 0),
                        connect=fields.get("connect", "CONNECT 2400"),
                        delay=fields.get("delay", delay), after=fields.get("after"),
                        script=script)]


def load_scenario(path):
    """The ModemSim arguments of a JSON scenario file: caller, answer (step lists or
    script file names), dial, caller_on_line, delay, baud, paced, carrier_report_delay."""
    with open(path, encoding="utf-8") as f:
        scenario = json.load(f)
    if not isinstance(scenario, dict):
        raise ValueError("{}: a scenario is a JSON object".format(path))
    base_dir = os.path.dirname(os.path.abspath(path))
    unknown = set(scenario) - {"caller", "answer", "dial", "caller_on_line", "delay", "baud",
                               "paced", "carrier_report_delay"}
    if unknown:
        raise ValueError("{}: unknown keys {}".format(path, ", ".join(sorted(unknown))))
    args = {}
    for key in ("caller", "answer"):
        value = scenario.get(key)
        if isinstance(value, str):
            args[key] = load_script_file(os.path.join(base_dir, value))
        elif value is not None:
            args[key] = parse_script(value)
    delay = float(scenario.get("delay", 0.2))
    args["delay"] = delay
    if "dial" in scenario:
        args["dial"] = {number: parse_dial_spec(spec, delay, base_dir)
                        for number, spec in scenario["dial"].items()}
    if "caller_on_line" in scenario:
        args["caller_on_line"] = bool(scenario["caller_on_line"])
    if "baud" in scenario:
        args["baud"] = int(scenario["baud"])
    if "paced" in scenario:
        args["paced"] = bool(scenario["paced"])
    if "carrier_report_delay" in scenario:
        args["carrier_report_delay"] = float(scenario["carrier_report_delay"])
    return args


# The command line.

def _arguments(argv):
    parser = argparse.ArgumentParser(
        prog="modemsim",
        description="Serve a simulated modem line and far-end caller over RFC 2217. "
                    "The first line of output is the port.")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--scenario", metavar="FILE", help="JSON scenario file")
    parser.add_argument("--caller-script", metavar="FILE",
                        help="script of the caller on line at the start")
    parser.add_argument("--answer-script", metavar="FILE",
                        help="script of the caller who answers a call-back")
    parser.add_argument("--dial", action="append", default=[], metavar="NUMBER=OUTCOME",
                        help="outcome of dialling NUMBER (* for any other): answer, busy, "
                             "no-dial-tone, voice, no-answer, no-carrier, with options "
                             ",rings=N ,connect=TEXT ,delay=S ,after=S ,script=FILE; "
                             "repeat a number for its next attempts")
    parser.add_argument("--no-caller", action="store_true",
                        help="start with the line idle instead of a caller on line")
    parser.add_argument("--delay", type=float, help="seconds before each modem line of a dial")
    parser.add_argument("--pty", metavar="DIR",
                        help="serve the line as a pseudo-terminal for another port server; "
                             "the carrier and DTR go through files in DIR for its shim")
    parser.add_argument("--carrier-report-delay", type=float, metavar="S",
                        help="notify carrier changes S seconds late, as a polling port server")
    parser.add_argument("--paced", action="store_true",
                        help="the program's bytes reach the caller at the line's rate")
    parser.add_argument("--log", metavar="FILE", help="write every event as JSON lines (- for stderr)")
    parser.add_argument("--once", action="store_true", help="exit when the first client disconnects")
    parser.add_argument("--interactive", action="store_true",
                        help="this terminal is the caller (Ctrl-] hangs up)")
    return parser.parse_args(argv)


def _sim_arguments(options):
    args = load_scenario(options.scenario) if options.scenario else {}
    if options.delay is not None:
        args["delay"] = options.delay
    delay = args.get("delay", 0.2)
    if options.caller_script:
        args["caller"] = load_script_file(options.caller_script)
    if options.answer_script:
        args["answer"] = load_script_file(options.answer_script)
    if options.no_caller:
        args["caller_on_line"] = False
    if options.paced:
        args["paced"] = True
    if options.carrier_report_delay is not None:
        args["carrier_report_delay"] = options.carrier_report_delay
    dials = dict(args.get("dial", {}))
    given = set()
    for item in options.dial:
        number, sep, spec = item.partition("=")
        if not sep or not number:
            raise ValueError("--dial {!r} is not NUMBER=OUTCOME".format(item))
        outcomes = parse_dial_spec(spec, delay)
        # The first --dial of a number replaces the scenario's; later ones add attempts.
        dials[number] = dials[number] + outcomes if number in given else outcomes
        given.add(number)
    if dials:
        args["dial"] = dials
    return args


def main(argv=None):
    options = _arguments(argv)
    try:
        args = _sim_arguments(options)
        sim = ModemSim(host=options.host, port=options.port, once=options.once,
                       log=options.log, pty_lines=options.pty, **args)
    except (OSError, ValueError) as error:
        print("modemsim: {}".format(error), file=sys.stderr)
        return 1
    print(sim.url if options.pty else sim.port, flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sim.stop())
    try:
        if options.interactive:
            with TerminalCaller(sim) as terminal:
                sim.terminal = terminal
                sim.serve()
        else:
            sim.serve()
    except KeyboardInterrupt:
        pass
    return 0
