#!/usr/bin/env python3
"""Checks that the golden transcripts' request listings changed by renaming only.

For every transcript, rebuilds the old text from the new one: everything above the
listing must be byte for byte the same; the heading's port goes back onto every line;
each listing line is turned back into the old one from the words it keeps (request
words, answer words, the text of a run), with 0000 for the answer of a request that
answers nothing (its old answer). The rebuilt text must equal the old transcript
byte for byte. Independently of that, the names and meanings on each line must be
the ones this script derives from the words itself.
usage: renamed_only.py OLD_DIR NEW_DIR"""
import os
import re
import sys

NAMES = {0x00: "set line", 0x02: "read", 0x03: "status", 0x04: "initialise", 0x05: "close",
         0x06: "DTR", 0x0A: "purge input", 0x0B: "send", 0x0C: "peek",
         0x0D: "peek local key", 0x0E: "read local key", 0x15: "local write"}
NO_ANSWER = {0x00, 0x05, 0x06, 0x0A, 0x15}
SPEEDS = [19200, 38400, 300, 600, 1200, 2400, 4800, 9600]


def escaped_char(b):
    if 32 <= b < 127 and b != 0x5C:
        return chr(b)
    return "\\x%02X" % b


def name_of(word):
    function, argument = word >> 8, word & 0xFF
    if function == 0x06:
        return "DTR down" if argument == 0 else "DTR up"
    if function == 0x00:
        if argument == 0:
            return "set line as it is"
        parity = {0: "N", 1: "O", 2: "N", 3: "E"}[(argument >> 3) & 3]
        return "set line %d %d%s%d" % (SPEEDS[argument >> 5], 5 + (argument & 3), parity,
                                       2 if argument & 4 else 1)
    if function in (0x0B, 0x15):
        return '%s "%s"' % (NAMES[function], escaped_char(argument))
    return NAMES[function]


def meaning_of(function, answer):
    if function == 0x04:
        return "open" if answer == 0x1954 else "no driver"
    if function == 0x0B:
        return "taken" if answer else "refused"
    if function == 0x03:
        text = "carrier" if answer & 0x80 else "no carrier"
        if answer & 0x100:
            text += ", input waiting"
        if answer & 0x4000:
            text += ", output empty"
        return text
    if function == 0x0C and answer == 0xFFFF:
        return "nothing"
    if function == 0x0D:
        return "none" if answer == 0xFFFF else "a key"
    return '"%s"' % escaped_char(answer & 0xFF)


WORDS = re.compile(r"^(?P<body>.*) \((?P<requests>[0-9A-Fx+]+)(?: -> (?P<answers>[0-9A-F,]+))?\)$")
SHAPE_NAMES = {"15xx": "local write", "0300": "status", "0Bxx": "send"}


def old_key(key, port, where):
    match = WORDS.match(key)
    if not match:
        raise ValueError("%s: no words at the end: %r" % (where, key))
    body, requests, answers = match["body"], match["requests"].split("+"), match["answers"]
    answers = answers.split(",") if answers else []
    if any("xx" in r for r in requests):  # a run of text
        names = "+".join(SHAPE_NAMES[r] for r in requests)
        if not body.startswith(names + ' "'):
            raise ValueError("%s: names %r do not fit %r" % (where, body, requests))
        rest = body[len(names) + 1:]
        close = rest.rindex('"')
        text, meanings = rest[:close + 1], rest[close + 1:]
        full, given = [], iter(answers)
        expected = []
        for r in requests:
            function = int(r[:2], 16)
            if function in NO_ANSWER:
                full.append("0000")
            else:
                a = next(given)
                full.append(a)
                expected.append(meaning_of(function, int(a, 16)))
        if meanings != (" -> " + "; ".join(expected) if expected else ""):
            raise ValueError("%s: meanings %r, expected %r" % (where, meanings, expected))
        return '%s p%s -> %s %s' % ("+".join(requests), port, ",".join(full), text)
    (request,) = requests
    word = int(request, 16)
    function = word >> 8
    expected = name_of(word)
    if answers:
        (answer,) = answers
        expected += " -> " + meaning_of(function, int(answer, 16))
    else:
        if function not in NO_ANSWER:
            raise ValueError("%s: %s lost its answer" % (where, request))
        answer = "0000"
    if body != expected:
        raise ValueError("%s: %r, expected %r" % (where, body, expected))
    return "%s p%s -> %s" % (request, port, answer)


HEADING = re.compile(r"^== driver requests on port (\d+): tick, request -> answer "
                     r"\(request word -> answer word\)$")
TOP = re.compile(r"^( {0,6}\d+  )(.*?)( to tick \d+)?$")


def rebuild(new, where):
    head, _, listing = new.partition("\n== driver requests")
    lines = ("== driver requests" + listing).split("\n")
    heading = HEADING.match(lines[0])
    if not heading:
        raise ValueError("%s: heading %r" % (where, lines[0]))
    port = heading[1]
    out = [head + "\n== driver requests: tick, request, port, answer"]
    for number, line in enumerate(lines[1:], 2):
        at = "%s:%d" % (where, number)
        if line == "" or line == "         }" or re.match(r"^ {0,6}\d+  x\d+ to tick \d+ \{$", line):
            out.append(line)
        elif line.startswith("           "):
            out.append("           " + old_key(line[11:], port, at))
        else:
            match = TOP.match(line)
            if not match:
                raise ValueError("%s: %r" % (at, line))
            # " to tick N" ends a run's line; a key cannot end so, since it ends in words.
            out.append(match[1] + old_key(match[2], port, at) + (match[3] or ""))
    return "\n".join(out)


def main():
    old_dir, new_dir = sys.argv[1:3]
    names = sorted(os.listdir(old_dir))
    if names != sorted(os.listdir(new_dir)):
        print("the transcripts are not the same files")
        return 1
    lines = 0
    for name in names:
        old = open(os.path.join(old_dir, name), encoding="latin-1").read()
        new = open(os.path.join(new_dir, name), encoding="latin-1").read()
        rebuilt = rebuild(new, name)
        if rebuilt != old:
            print("%s: the rebuilt transcript differs from the old one" % name)
            return 1
        lines += new.count("\n")
    print("%d transcripts, %d lines: the old ones rebuilt byte for byte from the new"
          % (len(names), lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
