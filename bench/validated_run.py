#!/usr/bin/env python3
"""Measures a validated run's wall time beyond its designed pauses, through the built
binary: a whole call-back session on an RFC 2217 line served by tools/modemsim (in this
process), with the call-back configuration of the end-to-end tests, a modem that answers
at once (delay 0, no rings) and a caller who answers each prompt the moment the program
starts to read it (its input purge has reached the line: an answer sent before that purge
would be thrown away with it), with no think time.

How the designed pauses are known, for the very run measured: the binary runs under
`strace -f --seccomp-bpf -ttt -T -e trace=execve,clock_nanosleep,poll,exit_group`, so
that only those calls stop it. On this path the program's one sleeping call is the
waiter's pause (a nanosleep to the next timer tick), and every fixed wait of the program
is made of such pauses: DelaySeconds and DelayTicks (the second after opening the line,
after the modem reset, after the init, before the greeting and after the outcome;
WAITTIME; the settling after a connection; the modem's answer read a character a tick),
and the hang-up's DTR second and the second after it. A stretch of pauses with no other
traced call between them counts as designed, from the start of its first sleep to the end
of its last: the work between two pauses of a stretch (pumping the line, raising DTR) ends
before the tick that the next pause waits for, so it costs the run no time. Work just
before a stretch counts as beyond it, even where the stretch's first tick would have
swallowed it. A wait for a lock held by another node would also be pauses; no other node
runs here. The pauses are those of the run itself, not a count made elsewhere: how many
characters of the modem's answer are read a tick apart, for one, depends on how much of
the dial command's echo arrives before the program's purge (with the driver writing the
command in one block just before that purge, none of it does).

Apart from them: the DTR-drop rule's wait for the wire. Before lowering DTR the line waits
until what it has sent has crossed the port server's serial line at the line's rate
(bytes x 10 / rate, and a UART's FIFO): the polls on the line's deadline timer after
start-up. This caller reads the text the moment it leaves the program, long before a
2400 bit/s line could carry it; on a real line the same seconds would pass while the
caller waited for the text. They are the line's time, not the program's: shown apart,
and not in the figure (--rate sets the port server's rate; at 115200 bit/s they all but
vanish).

The figure: wall time (exec to exit, on strace's clock) less the designed stretches and
the wire waits. Its split: the polls for input that ended with input (the modem's or the
caller's reply), the polls that ran out their tick with nothing arriving, the waits for
output to leave, the start-up to the first pause, the close from the last pause to the
exit, and the rest (the program's own work and untraced calls). The simulated caller's
reaction (from the program's purge to the answer leaving the simulator, in modemsim's
event log) lies inside the input waits; it is the method's, and is printed apart, as is
an estimate of what tracing costs (each traced call outside the pauses stops the
program, at a cost measured by a loop of polls traced the same way).

Prints the median and the spread over the runs, and the median run in order: its
stretches of pauses and the time between them, with what the line saw there.

The system calls: further runs (--count-runs) under `strace -f` with every call traced,
apart from the timed ones since tracing every call slows them. Their count over the
whole run (start-up, files and child processes included) per byte the program sent on
the line, the data without the Telnet framing as the simulator received it; the bytes
received are shown beside. Prints the calls most made, an ioctl with its request and a
read that found nothing apart.

Writes the figures to validated-run.txt in --data, where bench/ringstay_bench reads the
time beyond the pauses for its table (the calls a byte as calls_per_byte). Exit status 0
when the runs could be measured, 2 when not; it judges nothing.
"""
import argparse
import datetime
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import harness  # noqa: E402
import session_runs  # noqa: E402

FIGURE_FILE = "validated-run.txt"
GOAL_SECONDS = 0.020
GOAL_CALLS_PER_BYTE = 1.0
TRACED = "execve,clock_nanosleep,poll,exit_group"

# The caller's answers: (call, prompt, answer); call 0 is the first call, 1 the call-back.
ANSWERS = [
    (0, session_runs.MENU, "1\r"),
    (0, session_runs.LONG_DISTANCE_QUESTION, "N\r"),
    (0, session_runs.GO_AHEAD, "\r"),
    (1, session_runs.PASSWORD_PROMPT, session_runs.PASSWORD + "\r"),
]


class Syscall:
    """One traced call: its name, when it began (time of day, seconds) and how long it took."""

    def __init__(self, name, start, seconds, text):
        self.name = name
        self.start = start
        self.seconds = seconds
        self.text = text

    @property
    def end(self):
        return self.start + self.seconds


def read_trace(path):
    """(calls, exec time, exit time) of a strace -f -ttt -T log; a call that strace split
    around another process's line ("unfinished" / "resumed") is put back together."""
    calls, pending = [], {}
    started = ended = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            words = line.split(None, 2)
            if len(words) < 3:
                continue
            pid, at, rest = words[0], float(words[1]), words[2]
            if rest.startswith("+++ exited"):
                ended = at
                continue
            if rest.startswith("---"):  # a signal delivered: no call
                continue
            if rest.endswith("<unfinished ...>"):
                pending[pid] = (at, rest)
                continue
            if rest.startswith("<..."):
                begun, head = pending.pop(pid, (at, rest))
                name = head.split("(", 1)[0]
                seconds = re.search(r"<(\d+\.\d+)>$", rest)
                calls.append(Syscall(name, begun, float(seconds.group(1)) if seconds else 0.0,
                                     head + rest))
                continue
            name = rest.split("(", 1)[0]
            seconds = re.search(r"<(\d+\.\d+)>$", rest)
            calls.append(Syscall(name, at, float(seconds.group(1)) if seconds else 0.0, rest))
            if name == "execve" and started is None:
                started = at
    if started is None or ended is None:
        raise RuntimeError("the trace holds no whole run: " + path)
    return calls, started, ended


def pause_stretches(calls):
    """[start, end] of each stretch of pauses with no other traced call between them."""
    stretches = []
    for call in calls:
        if call.name != "clock_nanosleep":
            if stretches and stretches[-1][2]:
                stretches[-1][2] = False  # closed: the next sleep starts a stretch
            continue
        if stretches and stretches[-1][2]:
            stretches[-1][1] = call.end
        else:
            stretches.append([call.start, call.end, True])
    return [(start, end) for start, end, _ in stretches]


def kind_of_poll(call, after_start_up):
    """What a poll of the program waited for."""
    timeout = call.text.split(")", 1)[0].rsplit(",", 1)[-1].strip()
    if timeout == "-1":  # a deadline's wait: the connection, or the wire before a DTR drop
        return "wire" if after_start_up else "start-up"
    events = call.text.split("]", 1)[0]
    if "POLLIN" in events:
        return "input, nothing came" if "Timeout" in call.text else "input"
    return "output"


class Caller:
    """Answers each prompt as soon as it has arrived and the program has purged its
    input after it; stops when the program closes the line."""

    def __init__(self, sim):
        self.sim = sim
        self.thread = threading.Thread(target=self._answer_all, daemon=True)

    def _answer_all(self):
        for call, prompt, text in ANSWERS:
            prompt = prompt.encode("latin-1")
            if not self.sim.wait_until(lambda sim: self._closed() or self._ready(call, prompt), 60):
                return
            if self._closed():
                return
            self.sim.caller_send(text.encode("latin-1"))

    def _closed(self):
        return any(e.what[:2] == ("connection", "closed") for e in self.sim.events("connection"))

    def _ready(self, call, prompt):
        calls = self.sim.calls()
        if len(calls) <= call or not calls[call].received.endswith(prompt):
            return False
        kinds = [e.what[0] for e in self.sim.events()]
        last_data = len(kinds) - 1 - kinds[::-1].index("data")
        return "purge" in kinds[last_data:]


def caller_reaction(sim):
    """Seconds from each purge the caller answered to its answer, summed."""
    total, purge_at = 0.0, None
    for event in sim.events():
        if event.what[0] == "purge":
            purge_at = event.time
        elif event.what[0] == "caller-sent" and purge_at is not None:
            total += event.time - purge_at
            purge_at = None
    return total


def line_summary(sim, start, end):
    """What the line saw between two simulator times, briefly."""
    parts = []
    for event in sim.events():
        if not start <= event.time <= end:
            continue
        kind = event.what[0]
        if kind == "data":
            text = event.what[1]
            if parts and parts[-1].startswith("out "):
                parts[-1] = parts[-1] + text.decode("latin-1")
            else:
                parts.append("out " + text.decode("latin-1"))
        elif kind == "caller-sent":
            parts.append("caller " + event.what[2].decode("latin-1"))
        elif kind in ("dtr", "command", "carrier", "purge", "connection"):
            parts.append("{} {}".format(kind, event.what[1]))
    shown = []
    for part in parts:
        part = part.replace("\r", "\\r").replace("\n", "\\n")
        shown.append(part if len(part) <= 40 else part[:18] + "..." + part[-18:])
    return "; ".join(shown) if shown else "nothing"


class Measured:
    """One run's figures, in seconds."""

    def __init__(self, calls, started, ended, sim, sim_offset):
        self.wall = ended - started
        stretches = pause_stretches(calls)
        if not stretches:
            raise RuntimeError("the run made no pause")
        self.pauses = sum(end - start for start, end in stretches)
        self.ticks = sum(1 for c in calls if c.name == "clock_nanosleep")
        self.stretch_count = len(stretches)
        first_pause, last_pause_end = stretches[0][0], stretches[-1][1]
        self.wire = sum(c.seconds for c in calls if c.name == "poll" and
                        kind_of_poll(c, c.start > first_pause) == "wire")
        self.beyond = self.wall - self.pauses - self.wire
        self.start_up = first_pause - started
        self.close = ended - last_pause_end
        # The waits between the first pause and the last; those outside them are part of
        # the start-up and the close.
        self.waits = {}
        for call in calls:
            if call.name == "poll" and first_pause < call.start < last_pause_end:
                kind = kind_of_poll(call, True)
                if kind != "wire":
                    self.waits[kind] = self.waits.get(kind, 0.0) + call.seconds
        self.rest = self.beyond - self.start_up - self.close - sum(self.waits.values())
        self.reaction = caller_reaction(sim)
        self.stops = sum(1 for c in calls if c.name != "clock_nanosleep") + len(stretches)
        self.timeline = self._timeline(stretches, calls, started, ended, sim, sim_offset)

    @staticmethod
    def _timeline(stretches, calls, started, ended, sim, offset):
        """The run in order: ("pauses", at, seconds, ticks) for each designed stretch and
        ("beyond", at, seconds, wire seconds, what the line saw) for the time between
        two; `at` counts from the exec."""
        edges = [(started, started)] + stretches + [(ended, ended)]
        timeline = []
        for (start, gap_start), (gap_end, end) in zip(edges, edges[1:]):
            if gap_start > start:
                ticks = sum(1 for c in calls if c.name == "clock_nanosleep" and
                            start <= c.start < gap_start)
                timeline.append(("pauses", start - started, gap_start - start, ticks))
            wire = sum(c.seconds for c in calls if c.name == "poll" and
                       gap_start <= c.start < gap_end and
                       kind_of_poll(c, c.start > stretches[0][0]) == "wire")
            timeline.append(("beyond", gap_start - started, gap_end - gap_start - wire, wire,
                             line_summary(sim, gap_start - offset, gap_end - offset)))
        return timeline


def validated_run(tracing, rate, measure):
    """Runs the binary once under strace (`tracing`: its options, the output file given
    as "{trace}") through a whole validated session and returns measure(trace path, sim,
    offset of strace's clock from the simulator's)."""
    sim = harness.start_modemsim(dial={session_runs.HOME_NUMBER: "answer"}, delay=0.0, baud=rate)
    box = harness.Sandbox()
    try:
        for name, text in session_runs.GOODBYE_FILES.items():
            box.write(name, text)
        box.write("users.dir", session_runs.EARLIER_ENTRIES)
        box.config(harness.line_config(sim.url, session_runs.CALL_BACK_CONFIG))
        box.write("exitinfo.bbs", harness.exitinfo_bytes(flags=session_runs.FLAGS))
        trace = box.path("trace")
        caller = Caller(sim)
        caller.thread.start()
        # strace stamps calls with the time of day; the simulator counts from its start.
        offset = time.time() - sim.now()
        run = subprocess.run([word.format(trace=trace) for word in tracing] + [harness.BINARY],
                             cwd=box.dir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=120)
        sim.wait_disconnected(10)
        log = box.log_lines() or []
        if run.returncode != 0 or not any("User Validated - " in line for line in log):
            raise RuntimeError("the run was not validated (code {}): {}".format(
                run.returncode, run.stdout.decode("utf-8", "replace")[-300:]))
        return measure(trace, sim, offset)
    finally:
        sim.stop()
        box.close()


def one_run(strace, rate):
    def measure(trace, sim, offset):
        calls, started, ended = read_trace(trace)
        return Measured(calls, started, ended, sim, offset)
    return validated_run([strace, "-f", "--seccomp-bpf", "-ttt", "-T", "-e", "trace=" + TRACED,
                          "-o", "{trace}"], rate, measure)


class Counted:
    """The system calls of one whole run (every call of the program and its children)
    and the bytes its line carried each way (the data, without the Telnet framing)."""

    def __init__(self, trace, sim):
        self.kinds = {}
        for line in open(trace, encoding="utf-8", errors="replace"):
            kind = call_kind(line)
            if kind is not None:
                self.kinds[kind] = self.kinds.get(kind, 0) + 1
        self.calls = sum(self.kinds.values())
        self.sent = sum(len(e.what[1]) for e in sim.events("data"))
        self.received = sum(len(e.what[1]) for e in sim.events("sent"))
        # The figure's bytes are those the program sent: what it has to write. What it
        # received comes in few reads and is shown beside.
        self.line_bytes = self.sent


def call_kind(line):
    """What a line of `strace -f` shows, for the count: the call's name, an ioctl with its
    request, a read that found nothing apart; None for what is no call."""
    words = line.split(None, 1)
    if len(words) < 2:
        return None
    rest = words[1]
    if rest.startswith(("+++", "---", "<...")):  # an exit, a signal, a call's second half
        return None
    name = rest.split("(", 1)[0]
    if not re.fullmatch(r"[a-z_0-9]+", name):
        return None
    if name == "ioctl":
        request = re.match(r"ioctl\(\d+, ([A-Z_0-9]+)", rest)
        return "ioctl " + (request.group(1) if request else "?")
    if name in ("read", "recvfrom", "recv") and "EAGAIN" in rest:
        return name + ", nothing waiting"
    return name


def count_run(strace, rate):
    return validated_run([strace, "-f", "-qq", "-o", "{trace}"], rate,
                         lambda trace, sim, offset: Counted(trace, sim))


def tracing_cost(strace):
    """Seconds one traced call adds, from a loop of polls run with and without strace."""
    loop = ("import select,socket,time;a,b=socket.socketpair();p=select.poll();"
            "p.register(a,select.POLLOUT);t=time.perf_counter()\n"
            "for _ in range(2000): p.poll(0)\n"
            "print((time.perf_counter()-t)/2000)")
    plain = float(subprocess.run([sys.executable, "-c", loop], capture_output=True,
                                 check=True).stdout)
    folder = tempfile.mkdtemp(prefix="ringstay-bench-")
    try:
        traced = float(subprocess.run(
            [strace, "-f", "--seccomp-bpf", "-ttt", "-T", "-e", "trace=poll", "-o",
             os.path.join(folder, "trace"), sys.executable, "-c", loop],
            capture_output=True, check=True).stdout)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return max(0.0, traced - plain)


def spread(values, scale=1000.0, unit="ms", digits=1):
    values = sorted(scale * v for v in values)
    form = "{:.%df}" % digits
    return (form + " {} (" + form + "-" + form + ")").format(
        statistics.median(values), unit, values[0], values[-1])


def median_index(values):
    order = sorted(range(len(values)), key=lambda i: values[i])
    return order[len(order) // 2]


def write_figure(folder, beyond, runs, counted):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, FIGURE_FILE)
    values = sorted(beyond)
    per_byte = sorted(c.calls / c.line_bytes for c in counted)
    with open(path + ".new", "w", encoding="ascii") as f:
        f.write("median {:.4f}\nlow {:.4f}\nhigh {:.4f}\nruns {}\nmeasured {}\n".format(
            statistics.median(values), values[0], values[-1], runs,
            datetime.datetime.now().strftime("%Y-%m-%d %H:%M")))
        f.write("calls_per_byte {:.3f}\ncalls_per_byte_low {:.3f}\ncalls_per_byte_high {:.3f}\n"
                .format(statistics.median(per_byte), per_byte[0], per_byte[-1]))
    os.replace(path + ".new", path)
    return path


def report(runs, rate, cost):
    def column(name):
        return [getattr(r, name) for r in runs]
    beyond = column("beyond")
    print("A validated run through the binary; modemsim at {} bit/s, delay 0; "
          "{} runs; median (lowest-highest)".format(rate, len(runs)))
    print("  wall time, exec to exit          {}".format(spread(column("wall"), 1, "s", 3)))
    print("  designed pauses                  {}   ({} ticks in {} stretches, median)".format(
        spread(column("pauses"), 1, "s", 3), int(statistics.median(column("ticks"))),
        int(statistics.median(column("stretch_count")))))
    print("  DTR drops waiting for the wire   {}   (the line's time, apart)".format(
        spread(column("wire"), 1, "s", 3)))
    print("  beyond the designed pauses       {}   goal <= {:.0f} ms".format(
        spread(beyond), 1000 * GOAL_SECONDS))
    print("  of which")
    print("    start-up to the first pause    {}".format(spread(column("start_up"))))
    kinds = sorted({kind for r in runs for kind in r.waits})
    for kind in kinds:
        print("    waits for {:<20} {}".format(kind, spread([r.waits.get(kind, 0.0) for r in runs])))
    print("    the close, last pause to exit  {}".format(spread(column("close"))))
    print("    the rest (work, other calls)   {}".format(spread(column("rest"))))
    print("  inside the waits for input: the simulated caller's reaction {}".format(
        spread(column("reaction"))))
    print("  tracing's own cost, estimated: {} stopped calls x {:.0f} us = {:.1f} ms".format(
        int(statistics.median(column("stops"))), cost * 1e6,
        1000 * cost * statistics.median(column("stops"))))
    middle = runs[median_index(beyond)]
    print("\nThe median run in order (seconds into the run; the time beyond the pauses in ms,"
          " with what the line saw meanwhile):")
    for entry in middle.timeline:
        if entry[0] == "pauses":
            _, at, seconds, ticks = entry
            print("  {:7.3f} s  pauses, {} ticks: {:.3f} s".format(at, ticks, seconds))
        else:
            _, at, seconds, wire, summary = entry
            wire_note = ", and {:.3f} s for the wire".format(wire) if wire else ""
            print("  {:7.3f} s  {:.1f} ms{}: {}".format(at, 1000 * seconds, wire_note, summary))


def report_calls(counted):
    """The system calls of the counted runs, per byte on the line, and the calls most made
    in the median one."""
    per_byte = [c.calls / c.line_bytes for c in counted]
    middle = counted[median_index(per_byte)]
    print("\nSystem calls of a whole validated run (strace -f, every call; {} runs):".format(
        len(counted)))
    print("  calls                            {} ({}-{})".format(
        int(statistics.median(c.calls for c in counted)), min(c.calls for c in counted),
        max(c.calls for c in counted)))
    print("  bytes sent on the line           {}   (and {} received)".format(
        middle.sent, middle.received))
    print("  calls per byte on the line       {}   goal <= {:.1f}".format(
        spread(per_byte, 1, "", 2), GOAL_CALLS_PER_BYTE))
    print("  most made, in the median run:")
    for kind, count in sorted(middle.kinds.items(), key=lambda item: -item[1])[:12]:
        print("    {:<30} {:>6}".format(kind, count))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", default=harness.BINARY, help="the ringstay binary")
    parser.add_argument("--data", default=os.path.join(os.path.dirname(harness.BINARY), "bench",
                                                       "bench-data"),
                        help="where the figure is written for bench/ringstay_bench")
    parser.add_argument("--runs", type=int, default=7, help="runs to measure")
    parser.add_argument("--count-runs", type=int, default=3,
                        help="runs whose system calls are counted (each traced whole, apart "
                        "from the timed runs)")
    parser.add_argument("--rate", type=int, default=2400,
                        help="the port server's line rate, in bit/s")
    parser.add_argument("--strace", default=shutil.which("strace") or "strace")
    args = parser.parse_args()
    harness.BINARY = os.path.abspath(args.binary)
    if shutil.which(args.strace) is None:
        print("strace is needed (scripts/install-deps installs it)", file=sys.stderr)
        return 2
    try:
        cost = tracing_cost(args.strace)
        runs = [one_run(args.strace, args.rate) for _ in range(max(1, args.runs))]
        counted = [count_run(args.strace, args.rate) for _ in range(max(1, args.count_runs))]
    except (OSError, RuntimeError, subprocess.SubprocessError) as error:
        print("measurement failed: {}".format(error), file=sys.stderr)
        return 2
    report(runs, args.rate, cost)
    report_calls(counted)
    written = write_figure(args.data, [r.beyond for r in runs], len(runs), counted)
    print("\nwritten to " + os.path.normpath(written))
    return 0


if __name__ == "__main__":
    sys.exit(main())
