#!/usr/bin/env python3
"""Measures the number-file checks through the built binary, as a caller meets them: on a
line served by tools/modemsim, the time from the caller's Enter at the number menu to the
first byte of the answer, for a directory whose last record holds the number (the
duplicate refusal) and for a bad-number list whose last line refuses it, each less the
same run with a one-entry file. Beside it: `cat` of the same file, started without a
shell. The files are those that bench/ringstay_bench makes (its --data folder).

Prints the median and the spread of each figure over the runs. Exit status 0 when the
runs could be measured, 2 when not; it judges nothing.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

MENU = "<1,A,E>: "
NUMBER = "5551234567"  # in the last entry of the benchmark's files
DUPLICATE = b"This Phone Number is already in use."
BAD = b"Your number has been flagged as a BAD number..."


def answer_time(sim, sent, text):
    """Seconds from `sent` to the data event that brought the first byte of `text`."""
    events = [e for e in sim.events("data") if e.time >= sent]
    received = b""
    for event in events:
        received += event.what[1]
        if text[:1] and received.find(text[:12]) >= 0:
            # The event that holds the text's first byte.
            start = received.find(text[:12])
            at = 0
            for each in events:
                at += len(each.what[1])
                if at > start:
                    return each.time - sent
    raise RuntimeError("no answer")


def one_run(extra, text):
    """The seconds from the caller's Enter to the answer, through the binary."""
    sim = harness.start_modemsim(caller=[("expect", MENU)], delay=0.0)
    box = harness.Sandbox()
    run = None
    try:
        box.line_setup(sim.url, ["USERTIMEOUT 60"] + extra, home_phone=NUMBER)
        run = box.start()
        if not sim.wait_for_text(MENU, 30):
            raise RuntimeError("the program never reached the menu")
        time.sleep(0.3)  # the menu's output drained, the program waiting for the answer
        sent = sim.caller_send(b"1\r")
        if not sim.wait_for_text(text, 60):
            raise RuntimeError("no answer: " + repr(sim.calls()[0].received[-200:]))
        return answer_time(sim, sent, text)
    finally:
        if run is not None:
            run.wait(30)
        sim.stop()
        box.close()


def cat_seconds(path):
    start = time.perf_counter()
    subprocess.run(["cat", path], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def spread(values):
    ms = sorted(1000 * v for v in values)
    return "{:.2f} ms ({:.2f}-{:.2f})".format(statistics.median(ms), ms[0], ms[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", default=harness.BINARY, help="the ringstay binary")
    parser.add_argument("--data", default=os.path.join(os.path.dirname(harness.BINARY), "bench",
                                                       "bench-data"),
                        help="the benchmark's files (bench/ringstay_bench makes them)")
    parser.add_argument("--runs", type=int, default=7, help="runs of each figure")
    args = parser.parse_args()
    harness.BINARY = os.path.abspath(args.binary)

    one_record = os.path.join(args.data, "users-1.dat")
    with open(os.path.join(args.data, "users-1000.dat"), "rb") as f:
        f.seek(-60, os.SEEK_END)
        last = f.read(60)
    with open(one_record, "wb") as f:
        f.write(last)
    one_line = os.path.join(args.data, "badnum-1.txt")
    with open(one_line, "wb") as f:
        f.write(NUMBER.encode() + b"\r\n")

    figures = [
        ("duplicate check, 1M-record directory", "users-1000000.dat", one_record, "USERDIR",
         DUPLICATE),
        ("bad-number check, 1M lines", "badnum-1000000.txt", one_line, "BADNUMBER", BAD),
    ]
    print("{} runs each; median (lowest-highest)".format(args.runs))
    try:
        for name, big, small, keyword, text in figures:
            big = os.path.join(args.data, big)
            if not os.path.exists(big):
                print("missing {}: run bench/ringstay_bench first".format(big), file=sys.stderr)
                return 2
            cat_seconds(big)  # into the page cache
            large, tiny, cat, extra = [], [], [], []
            for _ in range(args.runs):
                large.append(one_run([keyword + " " + big], text))
                tiny.append(one_run([keyword + " " + small], text))
                cat.append(cat_seconds(big))
            extra = [a - b for a, b in zip(large, tiny)]
            ratios = sorted(e / c for e, c in zip(extra, cat))
            print("{}: Enter to answer {}, with one entry {}; the file's share {}; cat {}; "
                  "share / cat {:.2f} ({:.2f}-{:.2f})".format(
                      name, spread(large), spread(tiny), spread(extra), spread(cat),
                      statistics.median(ratios), ratios[0], ratios[-1]))
    except (OSError, RuntimeError) as error:
        print("measurement failed: {}".format(error), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
