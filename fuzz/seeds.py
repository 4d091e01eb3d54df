#!/usr/bin/env python3
"""Writes the seed inputs of fuzz/corpus/: a few inputs per target that reach its main
paths, in the layouts the targets read (see fuzz/fuzz_support.h for the streams)."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402  (the drop-file layout)

CORPUS = os.path.join(HERE, "corpus")


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# Stream tags: what the tag is in the low three bits, a count less one in the high five.
def line(text):
    out = b""
    while text:
        part, text = text[:32], text[32:]
        out += bytes([((len(part) - 1) << 3) | 0]) + part
    return out


def keys(*strokes):
    return bytes([((len(strokes) - 1) << 3) | 3]) + b"".join(struct.pack("<H", k) for k in strokes)


def waits(n):
    """The burst ends and n further waits bring nothing."""
    out = b""
    while True:
        step = min(n, 31)
        out += bytes([(step << 3) | 7])
        n -= step
        if n == 0:
            return out


WAIT = waits(0)
DROP, RAISE, STOP = bytes([4]), bytes([5]), bytes([6])
F1, F2, F10, ESC, ENTER, BACKSPACE = 0x3B00, 0x3C00, 0x4400, 0x011B, 0x1C0D, 0x0E08


def directory_record(phone, name=b"Jane Doe"):
    return phone.ljust(12) + bytes([len(name)]) + name.ljust(35) + b"01-02-91" + b"\x07\x00\x00\x00"


def number_files(options, chosen, directory, bad):
    return (bytes([options, len(chosen) - 1]) + chosen + struct.pack("<H", len(directory)) +
            directory + bad)


def main():
    with open(os.path.join(ROOT, "examples", "rg.cfg"), "rb") as f:
        put("config_reader_fuzz", "example.cfg", f.read())
    put("config_reader_fuzz", "every-rule.cfg",
        "% comment\r\nSYSOPNAME The Sysop\r\nsysname1 First line\r\nPORT 1.5\r\n"
        "MAXATTEMPTS -2.5\r\nMODEMTIMEOUT 45.25\r\nUSERTIMEOUT 99999999999\r\n"
        "MODEMINIT at&f|atz|\r\nAREACODE 555\r\nAREACODE 556\r\nQUICKPHONE homephone\r\n"
        "QUICKPHONE 5551234567\r\nEDITPHONE 2\r\nAFLAG XXNN--01\r\nDFLAG NNNNNNNNX\r\n"
        "SECLEVEL 100\r\nLOGPATH rg.log\r\nYOURCODELD nostrip\nLDSTART 0800\rLDSTOP 2100\r"
        "\x1aSYSOPNAME after the end")

    # Options, the edited phone's length and text, then the drop file.
    record = harness.exitinfo_bytes()
    put("caller_record_fuzz", "record", b"\x05\x0d(555)987-6543" + record)
    put("caller_record_fuzz", "short", b"\x00\x00" + record[:400])
    put("caller_record_fuzz", "longer", b"\x0f\x03abc" + record + b"second record")
    put("caller_record_fuzz", "ra2", b"\x45\x0f555123456789012" + harness.exitinfo_bytes(layout="ra2"))
    put("caller_record_fuzz", "qbbs", b"\x0d\x00" + harness.exitinfo_bytes(layout="qbbs"))
    put("caller_record_fuzz", "door-sys", b"\x8d\x00" + harness.door_sys_bytes())
    put("caller_record_fuzz", "door32-sys", b"\xdd\x0a5551234567" +
        b"2\r\n5\r\n38400\r\nBBS\r\n7\r\nAnn Caller\r\nann\r\n20\r\n45\r\n1\r\n3\r\n")

    # Options, USERTIMEOUT, then the stream.
    put("read_line_fuzz", "answers",
        b"\x20\x3c" + line(b"1\r") + WAIT + line(b"555-123-4567\r") + WAIT + line(b"y\r"))
    put("read_line_fuzz", "hostile",
        b"\x22\x3c" + line(b"\x1b[2J\x1b]0;pwned\x07\r") + WAIT + line(b"\x1b[31m\x08\x08\x00\xff\n\r"))
    put("read_line_fuzz", "local-keys",
        b"\x05\x3c" + keys(0x1E61, BACKSPACE, F1, ENTER) + waits(3) + keys(ESC))
    put("read_line_fuzz", "hot-keys",
        b"\x38\x05" + line(b"ab") + keys(F1) + WAIT + line(b"hello") + keys(ESC) + WAIT +
        keys(F2) + WAIT + keys(F10))
    put("read_line_fuzz", "carrier", b"\x00\x01" + line(b"12") + waits(5) + DROP)
    put("read_line_fuzz", "stop", b"\x00\x01" + line(b"12") + WAIT + STOP)

    # Options, MODEMTIMEOUT in half seconds, then the stream.
    put("wait_for_connection_fuzz", "connect", b"\x00\x3c" + waits(20) + line(b"CONNECT 2400\r\n") + RAISE)
    put("wait_for_connection_fuzz", "busy-then-voice",
        b"\x11\x3c" + waits(5) + line(b"\r\nBUSY\r\n") + waits(30) + line(b"NO DIAL TONE\r\n") +
        WAIT + line(b"\r\nvoice\r\n"))
    put("wait_for_connection_fuzz", "no-dial-tone",
        b"\x02\x10" + line(b"NO DIAL TONE\r\n") + WAIT + line(b"NO DIAL TONE\r\n") + waits(40))
    put("wait_for_connection_fuzz", "hostile",
        b"\x01\x20" + line(b"\x1b[2J\x1b]0;pwned\x07\x9b31m") + WAIT + line(b"VOI") + WAIT + line(b"CE"))

    # Options, the chosen number, the directory's length and bytes, then the list.
    put("number_files_fuzz", "duplicate",
        number_files(3, b"5551234567",
                     directory_record(b"555-123-4567") + directory_record(b"7770001111"), b""))
    put("number_files_fuzz", "last-seven",
        number_files(3, b"5551234567", directory_record(b"  1234567  ") + b"partial", b""))
    put("number_files_fuzz", "bad-list",
        number_files(3, b"5551234567", b"", b"%%% header %%%\r\n4567\r\n\r\n"))
    put("number_files_fuzz", "ctrl-z", number_files(2, b"5551234567", b"", b"777\r\n\x1a5551234567\r\n"))
    put("number_files_fuzz", "local", number_files(7, b"5551234", directory_record(b"5551234"), b"1234"))
    # Long enough for the vector tests of both scans, the match far from the start.
    many = [b"%010d" % (6000000000 + 7919 * i) for i in range(60)]
    put("number_files_fuzz", "long-files",
        number_files(3, b"5551234567",
                     b"".join(directory_record(n) for n in many[:30]) + directory_record(b"5551234567"),
                     b"\r\n".join(many) + b"\r\n1234567\r\n"))

    # Options, then the file.
    with open(os.path.join(ROOT, "examples", "valid.txt"), "rb") as f:
        put("text_file_fuzz", "goodbye", b"\x00" + f.read())
    put("text_file_fuzz", "line-ends",
        b"\x02" + b"one\r\ntwo\nthree\rfour\r\r\n\n\x1b[2J\x07\x00\xff\x1aafter")


if __name__ == "__main__":
    main()
