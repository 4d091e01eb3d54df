"""The modem behind the simulated line: a Hayes command interpreter in command state,
scripted outcomes for dialled numbers, and a transparent data path while on line that
the guard-time escape ("+++" with a second of silence around it) leaves for command
state with the call held."""

LF = 10

COMMAND = "command"
DIALING = "dialing"
ONLINE = "online"

# Result words of the outcomes that end a dial attempt without a connection.
FAILURE_WORDS = {"busy": "BUSY", "no dial tone": "NO DIAL TONE", "voice": "VOICE",
                 "no carrier": "NO CARRIER"}
OUTCOMES = ("answer", "no answer") + tuple(FAILURE_WORDS)

MAX_COMMAND_LINE = 255
DEFAULT_S_REGISTERS = {0: 0, 1: 0, 2: 43, 3: 13, 4: 10, 5: 8, 6: 2, 7: 50, 8: 2, 9: 6,
                       10: 14, 11: 95, 12: 50}


class DialOutcome:
    """What happens when a number is dialled.

    `delay` is the time before each line the modem prints (every RING, the CONNECT line,
    the result word); `after` gives "no answer" a NO ANSWER line after that many seconds
    (None: silence until the program gives up); `script` is the caller script of an
    answered call (None: the simulator's default answer script).
    """

    def __init__(self, kind, rings=0, connect="CONNECT 2400", delay=0.2, after=None,
                 script=None):
        kind = normalize_outcome(kind)
        self.kind = kind
        self.rings = int(rings)
        self.connect = connect
        self.delay = float(delay)
        self.after = None if after is None else float(after)
        self.script = script

    def __repr__(self):
        return "DialOutcome({!r})".format(self.kind)


def normalize_outcome(name):
    kind = " ".join(str(name).lower().replace("-", " ").replace("_", " ").split())
    if kind not in OUTCOMES:
        raise ValueError("unknown dial outcome {!r} (one of: {})".format(name, ", ".join(OUTCOMES)))
    return kind


def dial_digits(dial_string):
    """The number in a dial command: its digits, * and #; tone/pulse letters, pauses,
    blanks and punctuation are not part of it."""
    return "".join(c for c in dial_string if c.isdigit() or c in "*#")


class HayesModem:
    """Driven by the server: `from_dte` (bytes from the program), `set_dtr`,
    `remote_data` and `remote_hangup` (the far end).

    `host` provides to_dte(bytes), to_remote(bytes), carrier_changed(up, reason),
    connected(number, outcome), outcome_for(number) -> DialOutcome,
    call_later(seconds, fn) -> handle with cancel(), now() -> seconds, and
    record(*event).
    """

    def __init__(self, host):
        self.host = host
        self.state = COMMAND
        self.carrier = False
        self.off_hook = False
        self.dtr = True
        self._line = bytearray()
        self._overflow = False
        self._last_command = "AT"
        self._pending = None
        self._timers = []
        self._escapes = 0          # escape characters in a row from the program, on line
        self._last_dte_at = None   # when the program last sent a byte on line
        self._escape_timer = None
        self._load_profile()

    def _load_profile(self):
        self.echo = True
        self.quiet = False
        self.s = dict(DEFAULT_S_REGISTERS)

    # The program's side of the line.

    def from_dte(self, data):
        self._pending = bytearray()
        online = bytearray()
        try:
            now = self.host.now()
            for byte in data:
                if self.state == ONLINE:
                    online.append(byte)
                    self._watch_escape(byte, now)
                    continue
                if online:
                    self.host.to_remote(bytes(online))
                    online.clear()
                if self.state == DIALING:
                    # The LF of a CR LF after the dial command is not a keypress; any
                    # other byte aborts the dial as it does on a real modem.
                    if byte != LF:
                        self.host.record("dial-aborted", "keypress")
                        self._end_attempt("NO CARRIER")
                else:
                    self._command_byte(byte)
        finally:
            if online:
                self.host.to_remote(bytes(online))
            pending, self._pending = self._pending, None
            if pending:
                self.host.to_dte(bytes(pending))

    def set_dtr(self, on):
        """Behaves as &D2: DTR dropped hangs up and returns to command state."""
        was = self.dtr
        self.dtr = on
        if on or not was:
            return
        if self.state == ONLINE or self.carrier:
            self._hang_up("dtr")
        elif self.state == DIALING:
            self.host.record("dial-aborted", "dtr")
            self._end_attempt("NO CARRIER")

    # The far end of the line.

    def start_online(self):
        """A caller is already on line when the simulation starts."""
        self._go_online()
        self._set_hook(True)
        self._set_carrier(True, "caller on line")

    def remote_data(self, data):
        if self.state == ONLINE and data:
            self.host.to_dte(bytes(data))

    def remote_hangup(self):
        if self.state == ONLINE or self.carrier:
            self._hang_up("caller")

    # The escape from on line to command state: S2 three times (S2 above 127 turns the
    # escape off), with at least the guard time S12 (fiftieths of a second) of silence
    # before the first and after the third and less than that between them. The '+'
    # still reach the caller, as on a real modem.

    def _watch_escape(self, byte, now):
        guard = self.s[12] / 50.0
        silent = self._last_dte_at is None or now - self._last_dte_at >= guard
        self._last_dte_at = now
        if self._escape_timer is not None:
            self._escape_timer.cancel()  # the silence after the third was broken
            self._escape_timer = None
        if self.s[2] > 127 or byte != self.s[2]:
            self._escapes = 0
        elif silent:
            self._escapes = 1
        elif self._escapes:
            self._escapes += 1
        if self._escapes == 3:
            self._escape_timer = self.host.call_later(guard, self._escape)

    def _escape(self):
        self._escape_timer = None
        self._escapes = 0
        if self.state != ONLINE:
            return
        self.state = COMMAND
        self.host.record("escape", "command")
        self._result("OK")

    def _go_online(self):
        self.state = ONLINE
        self._escapes = 0
        self._last_dte_at = self.host.now()

    # Output to the program; while a received chunk is handled it is gathered so that
    # echo and answer leave in one piece and in order.

    def _emit(self, data):
        if self._pending is not None:
            self._pending += data
        else:
            self.host.to_dte(bytes(data))

    def _result(self, word):
        self.host.record("result", word)
        if not self.quiet:
            self._emit(self._crlf() + word.encode("latin-1") + self._crlf())

    def _info(self, text):
        self._emit(self._crlf() + text.encode("latin-1") + self._crlf())

    def _crlf(self):
        return bytes([self.s[3], self.s[4]])

    # Command state.

    def _command_byte(self, byte):
        if self.echo:
            self._emit(bytes([byte]))
        if byte == LF:
            return
        if byte == self.s[3]:
            line, overflow = bytes(self._line), self._overflow
            self._line.clear()
            self._overflow = False
            if overflow:
                self._result("ERROR")
            else:
                self._execute(line.decode("latin-1"))
            return
        if byte == self.s[5] or byte == 127:
            if self._line:
                self._line.pop()
            return
        if byte == ord("/") and bytes(self._line).upper() == b"A":
            self._line.clear()
            self._run_command(self._last_command)
            return
        if len(self._line) >= MAX_COMMAND_LINE:
            self._overflow = True
        else:
            self._line.append(byte)

    def _execute(self, line):
        start = line.upper().find("AT")
        if start < 0:
            return  # a line that is not a command is ignored, as real modems do
        self._last_command = line[start:]
        self._run_command(self._last_command)

    def _run_command(self, command):
        self.host.record("command", command)
        word = self._interpret(command[2:])
        if word is not None:
            self._result(word)

    def _interpret(self, body):
        """Runs the commands of one line; the result word, or None when a dial has
        started and its outcome will answer later."""
        i = 0
        upper = body.upper()
        while i < len(body):
            c = upper[i]
            i += 1
            if c == " ":
                continue
            if c == "D":
                self._dial(body[i:])
                return None
            if c in "&\\%":
                if i >= len(body):
                    return "ERROR"
                name = c + upper[i]
                n, i = _number(body, i + 1)
                if name == "&F":
                    self._load_profile()
                continue
            if c == "S":
                register, i = _number(body, i)
                if register is None or register > 255:
                    return "ERROR"
                if i < len(body) and body[i] == "=":
                    value, i = _number(body, i + 1)
                    if value is None:
                        value = 0
                    if value > 255:
                        return "ERROR"
                    self.s[register] = value
                elif i < len(body) and body[i] == "?":
                    i += 1
                    self._info("{:03d}".format(self.s.get(register, 0)))
                continue
            if not c.isalpha():
                return "ERROR"
            n, i = _number(body, i)
            n = n or 0
            word = self._basic_command(c, n)
            if word is not None:
                return word
        return "OK"

    def _basic_command(self, c, n):
        """One letter command; None to go on with the line, else the line's result."""
        if c == "E" and n <= 1:
            self.echo = n == 1
        elif c == "Q" and n <= 1:
            self.quiet = n == 1
        elif c == "V" and n == 1:
            pass  # numeric result codes (V0) are not simulated: V0 is an error
        elif c == "H" and n <= 1:
            if n == 0 and self.carrier:
                self._end_call("command")
            self._set_hook(n == 1)
        elif c == "Z":
            if self.carrier:
                self._end_call("command")
            self._load_profile()
            self._set_hook(False)
        elif c == "I":
            self._info("modemsim")
        elif c == "O" and self.carrier:
            self._go_online()  # back to the call held since the escape
            return "CONNECT"
        elif c in "AO":
            return "NO CARRIER"  # no call is ringing and none is held to return to
        elif c in "BCFLMNPTWXY":
            pass
        else:
            return "ERROR"
        return None

    # Dialling.

    def _dial(self, dial_string):
        number = dial_digits(dial_string)
        outcome = self.host.outcome_for(number)
        self.host.record("dial", number, outcome.kind)
        self.state = DIALING
        self._set_hook(True)
        if outcome.kind == "answer":
            at = 0.0
            for _ in range(outcome.rings):
                at += outcome.delay
                self._at(at, lambda: self._result("RING"))
            self._at(at + outcome.delay, lambda: self._connect(number, outcome))
        elif outcome.kind == "no answer":
            if outcome.after is not None:
                self._at(outcome.after, lambda: self._end_attempt("NO ANSWER"))
        else:
            word = FAILURE_WORDS[outcome.kind]
            self._at(outcome.delay, lambda: self._end_attempt(word))

    def _at(self, seconds, action):
        self._timers.append(self.host.call_later(seconds, action))

    def _cancel_timers(self):
        for timer in self._timers:
            timer.cancel()
        self._timers.clear()

    def _connect(self, number, outcome):
        self._cancel_timers()
        self._go_online()
        self._set_carrier(True, "answered")
        if outcome.connect:
            self._result(outcome.connect)
        self.host.connected(number, outcome)

    def _end_attempt(self, word):
        self._cancel_timers()
        self.state = COMMAND
        self._set_hook(False)
        self._result(word)

    # Line state.

    def _hang_up(self, reason):
        self._end_call(reason)
        self._set_hook(False)
        self._result("NO CARRIER")

    def _end_call(self, reason):
        self.state = COMMAND
        if self._escape_timer is not None:
            self._escape_timer.cancel()
            self._escape_timer = None
        self._set_carrier(False, reason)

    def _set_carrier(self, up, reason):
        if self.carrier != up:
            self.carrier = up
            self.host.carrier_changed(up, reason)

    def _set_hook(self, off):
        if self.off_hook != off:
            self.off_hook = off
            self.host.record("hook", "off" if off else "on")


def _number(text, i):
    """The decimal number at text[i:], and the index after it; None when there is none."""
    start = i
    while i < len(text) and text[i].isdigit():
        i += 1
    if i == start:
        return None, i
    return int(text[start:i]), i
