"""The far-end caller of the simulated line: caller scripts (parsed from Python tuples,
JSON or a line format), the scripted caller that plays one, and the terminal caller
that lets a person at the keyboard be the caller."""

import codecs
import json
import os
import sys

TYPE_DELAY = 0.05  # seconds between keystrokes of a "type" step


def to_bytes(text):
    """Script texts are bytes, or str with one character per byte (latin-1), so "\\xff"
    is the byte 0xFF."""
    if isinstance(text, (bytes, bytearray)):
        return bytes(text)
    return str(text).encode("latin-1")


class Step:
    def __init__(self, kind, text=b"", seconds=0.0, delay=0.0, timeout=None):
        self.kind = kind
        self.text = text
        self.seconds = seconds
        self.delay = delay
        self.timeout = timeout

    def __repr__(self):
        if self.kind in ("expect", "send"):
            return "({!r}, {!r})".format(self.kind, self.text)
        if self.kind == "wait":
            return "('wait', {})".format(self.seconds)
        return "({!r},)".format(self.kind)


def parse_step(item):
    """One step from a tuple or list: ("expect", text[, timeout]), ("send", text[, delay]),
    ("type", text), ("wait", seconds), ("drop",)."""
    if isinstance(item, str):
        item = (item,)
    if not item:
        raise ValueError("empty caller script step")
    kind = str(item[0]).lower()
    args = list(item[1:])
    try:
        if kind == "expect" and 1 <= len(args) <= 2:
            timeout = float(args[1]) if len(args) > 1 and args[1] is not None else None
            return Step("expect", to_bytes(args[0]), timeout=timeout)
        if kind == "send" and 1 <= len(args) <= 2:
            delay = float(args[1]) if len(args) > 1 else 0.0
            return Step("send", to_bytes(args[0]), delay=delay)
        if kind == "type" and len(args) == 1:
            return Step("send", to_bytes(args[0]), delay=TYPE_DELAY)
        if kind == "wait" and len(args) == 1:
            return Step("wait", seconds=float(args[0]))
        if kind in ("drop", "hangup") and not args:
            return Step("drop")
    except (TypeError, ValueError, UnicodeEncodeError) as error:
        raise ValueError("bad caller script step {!r}: {}".format(item, error))
    raise ValueError("bad caller script step {!r}".format(item))


def parse_script(items):
    return [item if isinstance(item, Step) else parse_step(item) for item in items or ()]


def parse_script_text(text):
    """A JSON list of steps, or one step a line: `expect TEXT`, `send TEXT`, `type TEXT`,
    `wait SECONDS`, `drop`; TEXT takes backslash escapes (\\r, \\n, \\xff); blank lines
    and lines starting with # are skipped."""
    if text.lstrip().startswith("["):
        return parse_script(json.loads(text))
    steps = []
    for number, line in enumerate(text.splitlines(), 1):
        stripped = line.strip()
        if not stripped or stripped.startswith("#"):
            continue
        kind, _, rest = stripped.partition(" ")
        try:
            if kind.lower() in ("expect", "send", "type"):
                rest = codecs.decode(rest.encode("latin-1"), "unicode_escape")
                steps.append(parse_step((kind, rest)))
            elif rest:
                steps.append(parse_step((kind, rest)))
            else:
                steps.append(parse_step((kind,)))
        except (ValueError, UnicodeError) as error:
            raise ValueError("line {}: {}".format(number, error))
    return steps


def load_script_file(path):
    with open(path, encoding="latin-1") as f:
        return parse_script_text(f.read())


class ScriptedCaller:
    """Plays a script on one call. `line` has send(bytes) and drop(); `sim` has
    call_later() and record().

    `transcript` holds everything the program sent to this caller. An expect looks
    only at what arrived since the previous expect matched. When the script is over
    the caller stays on line, silent.
    """

    def __init__(self, steps, line, sim, index):
        self.steps = list(steps)
        self.line = line
        self.sim = sim
        self.index = index
        self.position = 0
        self.state = "running"  # running, done, failed (an expect timed out), hung up
        self.transcript = bytearray()
        self._unmatched = bytearray()
        self._timer = None
        self._busy = False  # a wait or a paced send is under way

    def start(self):
        self._advance()

    def receive(self, data):
        self.transcript += data
        self._unmatched += data
        if self.state == "running" and not self._busy:
            self._advance()

    def line_dropped(self):
        if self.state == "running":
            self.state = "hung up"
            self.sim.record("script", self.index, "hung up", self.position)
        self._cancel_timer()

    def _advance(self):
        while self.state == "running" and self.position < len(self.steps):
            step = self.steps[self.position]
            if step.kind == "expect":
                found = self._unmatched.find(step.text)
                if found < 0:
                    if step.timeout is not None and self._timer is None:
                        self._timer = self.sim.call_later(step.timeout, self._expect_timed_out)
                    return
                del self._unmatched[:found + len(step.text)]
                self._cancel_timer()
                self.sim.record("expect", self.index, step.text)
                self.position += 1
            elif step.kind == "send":
                if step.delay > 0 and len(step.text) > 1:
                    self._busy = True
                    self._send_paced(step.text, step.delay)
                    return
                self.line.send(step.text)
                self.position += 1
            elif step.kind == "wait":
                self._busy = True
                self._timer = self.sim.call_later(step.seconds, self._step_finished)
                return
            else:  # drop: the call is over, whatever the script still holds
                self.position += 1
                self.state = "done"
                self.sim.record("script", self.index, "done", self.position)
                self.line.drop()
                return
        if self.state == "running":
            self.state = "done"
            self.sim.record("script", self.index, "done", self.position)

    def _send_paced(self, text, delay):
        if self.state != "running":
            return
        self.line.send(text[:1])
        if len(text) > 1:
            self._timer = self.sim.call_later(delay, lambda: self._send_paced(text[1:], delay))
        else:
            self._step_finished()

    def _step_finished(self):
        self._timer = None
        self._busy = False
        self.position += 1
        self._advance()

    def _expect_timed_out(self):
        self._timer = None
        if self.state == "running":
            self.state = "failed"
            step = self.steps[self.position]
            self.sim.record("expect-timeout", self.index, step.text)

    def _cancel_timer(self):
        if self._timer is not None:
            self._timer.cancel()
            self._timer = None


HANG_UP_KEY = 0x1D  # Ctrl-]


class TerminalCaller:
    """The person at the terminal is the caller of every call: what the program sends
    appears on the terminal (code page 437 shown as Unicode), keys go to the program.
    Ctrl-] hangs up; pressed when no call is on line it ends the simulator."""

    def __init__(self, sim, input_fd=None, output=None):
        self.sim = sim
        self.input_fd = sys.stdin.fileno() if input_fd is None else input_fd
        self.output = output or sys.stdout
        self.line = None
        self._saved_mode = None

    def __enter__(self):
        if os.isatty(self.input_fd):
            import termios
            import tty
            self._saved_mode = termios.tcgetattr(self.input_fd)
            tty.setraw(self.input_fd)
        self.sim.add_reader(self.input_fd, self._keys)
        return self

    def __exit__(self, *exc):
        self.sim.remove_reader(self.input_fd)
        if self._saved_mode is not None:
            import termios
            termios.tcsetattr(self.input_fd, termios.TCSADRAIN, self._saved_mode)
            self._saved_mode = None
        return False

    # The simulator calls these for each call it hands to the terminal.

    def attach(self, line, index, number):
        self.line = line
        what = "the caller is on line" if number is None else "call-back from the program answered"
        self._notice("{} (call {})".format(what, index))

    def receive(self, data):
        self.output.write(data.decode("cp437"))
        self.output.flush()

    def line_dropped(self):
        self.line = None
        self._notice("line dropped; Ctrl-] ends the simulator")

    def _notice(self, text):
        self.output.write("\r\n[modemsim: {}]\r\n".format(text))
        self.output.flush()

    def _keys(self):
        data = os.read(self.input_fd, 1024)
        if not data:
            self.sim.remove_reader(self.input_fd)
            return
        if HANG_UP_KEY in data:
            data = data[:data.index(HANG_UP_KEY)]
            if data and self.line:
                self.line.send(data)
            if self.line:
                self.line.drop()
            else:
                self.sim.stop()
            return
        if self.line:
            self.line.send(data)
