#!/usr/bin/env python3
"""Measures the ringstay binary waiting at a prompt on a simulated line: the CPU time it
uses as a share of the wall time, and the time from a caller's keystroke to its echo.

Targets: idle CPU below 1 %, median echo below 5 ms. Exit status 0 when both are met,
1 when one is missed, 2 when the run could not be measured.
"""
import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

MENU_PROMPT = "Select a Phone Number"
CPU_TARGET_PERCENT = 1.0
ECHO_TARGET_MS = 5.0


def cpu_seconds(pid):
    """User plus system time of a process, from /proc/PID/stat."""
    with open("/proc/{}/stat".format(pid)) as f:
        # The command name may hold blanks; the fields after its ")" start at field 3.
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def idle_share(pid, seconds):
    cpu_before, wall_before = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    cpu_after, wall_after = cpu_seconds(pid), time.monotonic()
    return 100.0 * (cpu_after - cpu_before) / (wall_after - wall_before)


def echo_times(sim, keys):
    """Seconds from each keystroke to the arrival of its echo. The keys alternate
    between a letter and a backspace, so the input line never fills up."""
    times = []
    for i in range(keys):
        key = b"x" if i % 2 == 0 else b"\x08"
        before = len(sim.calls()[0].received)
        sent = sim.caller_send(key)
        if not sim.wait_until(lambda s: len(s.calls()[0].received) > before, 2):
            raise RuntimeError("no echo for keystroke {}".format(i + 1))
        arrival = min(e.time for e in sim.events("data") if e.time >= sent)
        times.append(arrival - sent)
        time.sleep(0.02)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", default=harness.BINARY, help="the ringstay binary")
    parser.add_argument("--seconds", type=float, default=10.0, help="idle time measured")
    parser.add_argument("--keys", type=int, default=50, help="keystrokes timed")
    args = parser.parse_args()
    harness.BINARY = os.path.abspath(args.binary)

    sim = harness.start_modemsim(caller=[("expect", MENU_PROMPT)])
    box = harness.Sandbox()
    run = None
    try:
        box.line_setup(sim.url, ["USERTIMEOUT 600"])
        run = box.start()
        if not sim.wait_for_text(MENU_PROMPT, 30):
            print("the program never reached its first prompt", file=sys.stderr)
            return 2
        time.sleep(1.0)  # let the prompt's output drain and the program settle into its wait
        share = idle_share(run.pid, args.seconds)
        times = echo_times(sim, args.keys)
    except (OSError, RuntimeError) as error:
        print("measurement failed: {}".format(error), file=sys.stderr)
        return 2
    finally:
        sim.caller_drop()
        if run is not None:
            result = run.wait(30)
            if result.code != 9:
                print("note: the run ended with exit code {} (9 expected after the drop)"
                      .format(result.code), file=sys.stderr)
        sim.stop()
        box.close()

    median_ms = 1000.0 * statistics.median(times)
    cpu_ok = share < CPU_TARGET_PERCENT
    echo_ok = median_ms < ECHO_TARGET_MS
    print("idle CPU at a prompt: {:.2f} % of {:.0f} s wall time (target below {} %) {}".format(
        share, args.seconds, CPU_TARGET_PERCENT, "ok" if cpu_ok else "MISSED"))
    print("keystroke to echo over {} keys: median {:.2f} ms, max {:.2f} ms (target below {} ms) {}"
          .format(len(times), median_ms, 1000.0 * max(times), ECHO_TARGET_MS,
                  "ok" if echo_ok else "MISSED"))
    return 0 if cpu_ok and echo_ok else 1


if __name__ == "__main__":
    sys.exit(main())
