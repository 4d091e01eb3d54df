"""Tests of the modem and caller simulator (tools/modemsim) through pyserial's RFC 2217
client and a raw Telnet socket, and of the harness's own line and terminal helpers."""
import os
import socket
import sys
import tempfile
import time
import unittest

import serial

import harness
from harness import modemsim

import telnet_codec  # from tools/modemsim, put on the path by harness

TIMEOUT = 5
OK = b"\r\nOK\r\n"
CD = 0x80
DSR_CTS = 0x30
DELTA_CD = 0x08


def wait_for(predicate, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


class LineTestCase(unittest.TestCase):
    """A simulator per test, and pyserial's client on it."""

    def start(self, **scenario):
        scenario.setdefault("delay", 0.01)
        self.sim = harness.start_modemsim(**scenario)
        self.addCleanup(self.sim.stop)
        return self.sim

    def open(self, sim=None):
        ser = serial.serial_for_url((sim or self.sim).url, timeout=TIMEOUT)
        self.addCleanup(ser.close)
        return ser

    def idle_line(self, **scenario):
        """An idle modem with echo off, so replies can be compared exactly."""
        self.start(caller_on_line=False, **scenario)
        ser = self.open()
        ser.write(b"ATE0\r")
        self.assertEqual(b"ATE0\r" + OK, ser.read(len(b"ATE0\r" + OK)))
        return ser

    def assertReply(self, ser, expected):
        self.assertEqual(expected, ser.read(len(expected)))


class CommandStateTest(LineTestCase):
    def test_at_is_echoed_and_answered_ok(self):
        self.start(caller_on_line=False)
        ser = self.open()
        ser.write(b"AT\r")
        self.assertReply(ser, b"AT\r" + OK)
        ser.write(b"ATE0\r")
        self.assertReply(ser, b"ATE0\r" + OK)
        ser.write(b"AT\r")
        self.assertReply(ser, OK)
        self.assertFalse(ser.cd)

    def test_commands_answer_as_a_hayes_modem(self):
        ser = self.idle_line()
        error, no_carrier = b"\r\nERROR\r\n", b"\r\nNO CARRIER\r\n"
        cases = [
            (b"ATZE0", OK),  # the reset turns echo back on
            (b"AT&FE0", OK),
            (b"ATE0H1", OK),
            (b"ATH0", OK),
            (b"ATH", OK),
            (b"at m0 l1 x4", OK),
            (b"AT&C1&D2&K0\\N0%C0", OK),
            (b"ATS0=1S0?", b"\r\n001\r\n" + OK),
            (b"ATI", b"\r\nmodemsim\r\n" + OK),
            (b"ATO", no_carrier),
            (b"ATA", no_carrier),
            (b"ATV0", error),
            (b"ATE2", error),
            (b"ATS0=300", error),
            (b"AT#", error),
            (b"AT#\x08", OK),
            (b"AT" + b"M" * 300, error),
            (b"HELLO", b""),
            (b"A/", OK),
        ]
        for command, reply in cases:
            with self.subTest(command=command):
                # A plain AT after each line: its OK shows where the answer ended.
                ser.write(command + b"\rAT\r")
                self.assertReply(ser, reply + OK)

    def test_quiet_mode_suppresses_results(self):
        ser = self.idle_line()
        ser.write(b"ATQ1\rAT\rATQ0\r")
        self.assertReply(ser, OK)

    def test_hook_changes_and_commands_are_recorded(self):
        ser = self.idle_line()
        ser.write(b"ATZE0\rATH1\rATH0\r")
        self.assertReply(ser, OK * 3)
        self.assertEqual(["ATE0", "ATZE0", "ATH1", "ATH0"], self.sim.commands())
        self.assertEqual([("hook", "off"), ("hook", "on")], self.sim.kinds("hook"))
        self.assertFalse(self.sim.off_hook)


class DialTest(LineTestCase):
    def test_each_failed_outcome_answers_and_returns_to_command_state(self):
        ser = self.idle_line(dial={
            "5550001": "busy", "5550002": "no-dial-tone", "5550003": "voice",
            "5550004": "no carrier", "5550005": "no-answer,after=0.05"})
        cases = [("5550001", "busy", b"BUSY"), ("5550002", "no dial tone", b"NO DIAL TONE"),
                 ("5550003", "voice", b"VOICE"), ("5550004", "no carrier", b"NO CARRIER"),
                 ("5550005", "no answer", b"NO ANSWER"), ("5559999", "no carrier", b"NO CARRIER")]
        for number, kind, word in cases:
            with self.subTest(number=number):
                # The program ends its dial command with CR LF; the LF must not abort it.
                ser.write(b"ATDT" + number.encode() + b"\r\n")
                self.assertReply(ser, b"\r\n" + word + b"\r\n")
                ser.write(b"AT\r")
                self.assertReply(ser, OK)
                self.assertIn(("dial", number, kind), self.sim.kinds("dial"))
                self.assertFalse(self.sim.off_hook)
        self.assertEqual([], self.sim.kinds("dial-aborted"))
        self.assertFalse(ser.cd)
        self.assertEqual([], self.sim.calls())

    def test_answer_rings_connects_and_the_answer_script_takes_over(self):
        ser = self.idle_line(dial={"555-123-4567": "answer,rings=2"},
                             answer=[("expect", "password: "), ("send", "secret\r")])
        ser.write(b"ATDT5551234567\r\n")
        self.assertReply(ser, b"\r\nRING\r\n" * 2 + b"\r\nCONNECT 2400\r\n")
        self.assertTrue(wait_for(lambda: ser.cd))
        ser.write(b"Please enter your password: ")
        self.assertReply(ser, b"secret\r")
        self.assertTrue(self.sim.wait_until(lambda sim: sim.calls()[0].script_state == "done", TIMEOUT))
        call = self.sim.calls()[0]
        self.assertEqual("5551234567", call.number)
        self.assertEqual(b"Please enter your password: ", call.received)
        self.assertEqual("online", self.sim.modem_state)

    def test_answer_with_its_own_script_and_no_connect_line(self):
        outcome = {"outcome": "answer", "connect": "", "script": [["send", "mine"]]}
        ser = self.idle_line(dial={"5551234567": outcome}, answer=[("send", "default")])
        ser.write(b"ATD5551234567\r")
        self.assertReply(ser, b"mine")
        self.assertTrue(wait_for(lambda: ser.cd))

    def test_successive_dials_take_successive_outcomes_and_the_last_repeats(self):
        ser = self.idle_line(dial={"5551234567": ["busy", "answer"]})
        ser.write(b"ATDT5551234567\r\n")
        self.assertReply(ser, b"\r\nBUSY\r\n")
        for _ in range(2):
            ser.write(b"ATDT5551234567\r\n")
            self.assertReply(ser, b"\r\nCONNECT 2400\r\n")
            ser.dtr = False
            self.assertReply(ser, b"\r\nNO CARRIER\r\n")
            ser.dtr = True
        self.assertEqual(["busy", "answer", "answer"], [k[2] for k in self.sim.kinds("dial")])

    def test_no_answer_is_silent_until_dtr_drops(self):
        ser = self.idle_line(dial={"5551234567": "no-answer"})
        ser.write(b"ATDT5551234567\r\n")
        ser.timeout = 0.5
        self.assertEqual(b"", ser.read(1))
        self.assertEqual("dialing", self.sim.modem_state)
        ser.timeout = TIMEOUT
        ser.dtr = False
        self.assertReply(ser, b"\r\nNO CARRIER\r\n")
        self.assertEqual([("dial-aborted", "dtr")], self.sim.kinds("dial-aborted"))
        self.assertEqual("command", self.sim.modem_state)

    def test_a_keypress_while_dialling_aborts_the_dial(self):
        ser = self.idle_line(dial={"5551234567": "no-answer"})
        ser.write(b"ATDT5551234567\r\n")
        self.assertTrue(self.sim.wait_until(lambda sim: sim.modem_state == "dialing", TIMEOUT))
        ser.write(b"X")
        self.assertReply(ser, b"\r\nNO CARRIER\r\n")
        self.assertEqual([("dial-aborted", "keypress")], self.sim.kinds("dial-aborted"))


class OnlineTest(LineTestCase):
    def test_a_caller_on_line_gets_the_data_and_answers_by_script(self):
        self.start(caller=[("expect", "Hello"), ("send", "Hi\r")])
        ser = self.open()
        self.assertTrue(ser.cd)
        ser.write(b"AT\rHel")
        ser.write(b"lo")
        self.assertReply(ser, b"Hi\r")
        self.assertEqual(b"AT\rHello", self.sim.calls()[0].received)
        self.assertEqual([], self.sim.commands())

    def test_dtr_drop_hangs_up_the_call(self):
        self.start(caller=[("expect", "never sent")])
        ser = self.open()
        self.assertTrue(ser.cd)
        ser.dtr = False
        self.assertReply(ser, b"\r\nNO CARRIER\r\n")
        self.assertTrue(wait_for(lambda: not ser.cd))
        call = self.sim.calls()[0]
        self.assertEqual(("dtr", "hung up"), (call.end_reason, call.script_state))
        ser.dtr = True
        ser.write(b"AT\r")
        self.assertReply(ser, b"AT\r" + OK)
        self.assertEqual([("dtr", True), ("dtr", False), ("dtr", True)], self.sim.kinds("dtr"))

    def test_the_caller_hanging_up_drops_carrier(self):
        self.start(caller=[("expect", "bye"), ("drop",)])
        ser = self.open()
        ser.write(b"bye")
        self.assertReply(ser, b"\r\nNO CARRIER\r\n")
        self.assertTrue(wait_for(lambda: not ser.cd))
        self.assertEqual("caller", self.sim.calls()[0].end_reason)

    def test_a_late_carrier_report_follows_the_modems_words(self):
        self.start(caller=[("expect", "bye"), ("drop",)], carrier_report_delay=0.5)
        ser = self.open()
        ser.write(b"bye")
        self.assertReply(ser, b"\r\nNO CARRIER\r\n")

        def report_after_drop(events):
            dropped = next(i for i, e in enumerate(events) if e.what[:2] == ("carrier", False))
            return dropped, next((i for i, e in enumerate(events) if i > dropped
                                  and e.what[0] == "notify" and not e.what[1] & CD), None)
        # Not asked for by the client (reading ser.cd would poll): the change's own report.
        self.assertTrue(wait_for(lambda: report_after_drop(self.sim.events())[1] is not None))
        events = self.sim.events()
        dropped, reported = report_after_drop(events)
        words = next(i for i, e in enumerate(events) if e.what == ("sent", b"\r\nNO CARRIER\r\n"))
        self.assertLess(words, reported)
        self.assertGreaterEqual(events[reported].time - events[dropped].time, 0.5)

    def test_0xff_bytes_pass_both_ways(self):
        self.start(caller=[("expect", b"\xff\x00\xff"), ("send", b"\xff\xffA\xff")])
        ser = self.open()
        ser.write(b"\xff\x00\xff")
        self.assertReply(ser, b"\xff\xffA\xff")
        self.assertEqual(b"\xff\x00\xff", self.sim.calls()[0].received)

    def test_a_paced_send_types_one_byte_at_a_time(self):
        self.start(caller=[("expect", "go"), ("send", "abc", 0.02)])
        ser = self.open()
        ser.write(b"go")
        self.assertReply(ser, b"abc")
        self.assertEqual([("caller-sent", 0, b"a"), ("caller-sent", 0, b"b"), ("caller-sent", 0, b"c")],
                         self.sim.kinds("caller-sent"))

    def test_an_expect_that_times_out_stops_the_script(self):
        self.start(caller=[("expect", "never", 0.1), ("send", "x")])
        self.open()
        self.assertTrue(self.sim.wait_until(lambda sim: sim.calls()[0].script_state == "failed", TIMEOUT))
        self.assertEqual([("expect-timeout", 0, b"never")], self.sim.kinds("expect-timeout"))
        self.assertEqual([], self.sim.kinds("caller-sent"))

    def test_a_second_client_is_turned_away_and_the_call_outlives_the_first(self):
        self.start()
        first = self.open()
        with socket.create_connection((self.sim.host, self.sim.port), timeout=TIMEOUT) as second:
            self.assertEqual(b"", second.recv(100))
        first.close()
        self.assertTrue(self.sim.wait_disconnected(TIMEOUT))
        self.assertTrue(self.sim.carrier)
        again = self.open()
        self.assertTrue(again.cd)


class EscapeTest(LineTestCase):
    """The guard-time escape: three '+' from the program, framed by the guard time S12 of
    silence, put the modem in command state with the call held."""

    def online_line(self, guard):
        """A call-back on line, echo off, with a guard time of `guard` fiftieths."""
        ser = self.idle_line(dial={"5551": "answer"}, answer=[])
        ser.write(b"ATS12=%d\r" % guard)
        self.assertReply(ser, OK)
        ser.write(b"ATDT5551\r\n")
        self.assertReply(ser, b"\r\nCONNECT 2400\r\n")
        return ser

    def test_three_pluses_between_silences_give_command_state_where_at_commands_work(self):
        self.start(caller=[])
        ser = self.open()
        time.sleep(1.1)  # the guard time of a modem as shipped: one second
        ser.write(b"+++")
        self.assertReply(ser, OK)
        self.assertEqual([("escape", "command")], self.sim.kinds("escape"))
        self.assertTrue(ser.cd, "the call is held")
        ser.write(b"ATO\r")  # back on line: bytes reach the caller again
        self.assertReply(ser, b"ATO\r\r\nCONNECT\r\n")
        ser.write(b"hello")
        self.assertTrue(self.sim.wait_for_text("+++hello", TIMEOUT))
        time.sleep(1.1)
        ser.write(b"+++")
        self.assertReply(ser, OK)
        ser.write(b"ATH0\r")
        self.assertReply(ser, b"ATH0\r" + OK)
        self.assertTrue(wait_for(lambda: not ser.cd))
        self.assertEqual("command", self.sim.calls()[0].end_reason)
        self.assertIn("ATH0", self.sim.commands())

    def test_no_escape_without_both_silences_or_with_a_byte_between(self):
        guard = 10  # fiftieths: a fifth of a second
        cases = [b"x+++", b"+++x", b"++\x00+", b"++++", b"+ ++"]
        ser = self.online_line(guard)
        for sent in cases:
            with self.subTest(sent=sent):
                time.sleep(3 * guard / 50)
                ser.write(sent)
                time.sleep(3 * guard / 50)
                self.assertTrue(self.sim.wait_for_text(sent, TIMEOUT))
                self.assertEqual("online", self.sim.modem_state)
        self.assertEqual([], self.sim.kinds("escape"))
        self.assertEqual(b"", ser.read(ser.in_waiting))  # no OK came back
        self.assertTrue(ser.cd)

    def test_an_escape_character_above_127_turns_the_escape_off(self):
        ser = self.idle_line(dial={"5551": "answer"}, answer=[])
        ser.write(b"ATS2=128S12=10\r")
        self.assertReply(ser, OK)
        ser.write(b"ATDT5551\r\n")
        self.assertReply(ser, b"\r\nCONNECT 2400\r\n")
        time.sleep(0.3)
        ser.write(b"+++")
        time.sleep(0.5)
        self.assertEqual([], self.sim.kinds("escape"))
        self.assertEqual("online", self.sim.modem_state)


class PacedLineTest(LineTestCase):
    def test_a_hang_up_loses_what_has_not_crossed_the_line(self):
        self.start(caller=[], paced=True, baud=300)  # 30 bytes a second
        ser = self.open()
        ser.write(b"x" * 60)
        ser.dtr = False  # two seconds' worth of bytes are still on their way
        self.assertReply(ser, b"\r\nNO CARRIER\r\n")
        landed = self.sim.calls()[0].received
        lost = self.sim.kinds("wire-lost")
        self.assertEqual(1, len(lost), lost)
        self.assertLess(len(landed), 60)
        self.assertEqual(b"x" * 60, landed + lost[0][2])


class RawClient:
    """A bare Telnet client, to see exactly what the server sends."""

    def __init__(self, sim):
        self.sock = socket.create_connection((sim.host, sim.port), timeout=TIMEOUT)
        self.raw = bytearray()
        self.items = []
        self._parser = telnet_codec.TelnetParser()

    def close(self):
        self.sock.close()

    def send(self, data):
        self.sock.sendall(data)

    def request(self, payload):
        self.send(telnet_codec.subnegotiation(telnet_codec.COM_PORT_OPTION, payload))

    def wait_for(self, item):
        """Reads until the item arrives; returns everything parsed before it."""
        deadline = time.monotonic() + TIMEOUT
        while item not in self.items:
            self.sock.settimeout(max(0.01, deadline - time.monotonic()))
            data = self.sock.recv(4096)
            if not data:
                break
            self.raw += data
            self.items += self._parser.feed(data)
        if item not in self.items:
            raise AssertionError("{!r} not received; got {!r}".format(item, self.items))
        index = self.items.index(item)
        before, self.items = self.items[:index], self.items[index + 1:]
        return before

    def wait_for_data(self, text):
        """Reads until the data received holds text; returns the other items parsed
        before it was complete. Data that came before is used up."""
        deadline = time.monotonic() + TIMEOUT
        data, others = b"", []
        while True:
            while self.items:
                item = self.items.pop(0)
                if item[0] == "data":
                    data += item[1]
                    if text in data:
                        return others
                else:
                    others.append(item)
            self.sock.settimeout(max(0.01, deadline - time.monotonic()))
            received = self.sock.recv(4096)
            if not received:
                raise AssertionError("{!r} not received; got {!r}".format(text, data))
            self.raw += received
            self.items += self._parser.feed(received)


def sb(code, *values):
    return ("sb", bytes([telnet_codec.COM_PORT_OPTION, code, *values]))


class ProtocolTest(LineTestCase):
    def client(self):
        client = RawClient(self.sim)
        self.addCleanup(client.close)
        return client

    def test_options_are_negotiated_once_and_the_modem_state_follows(self):
        self.start()
        c = self.client()
        c.wait_for(("option", telnet_codec.WILL, telnet_codec.BINARY))
        c.wait_for(("option", telnet_codec.DO, telnet_codec.BINARY))
        c.send(bytes([255, 251, 0, 255, 253, 0]))  # WILL BINARY, DO BINARY: already asked for
        c.send(bytes([255, 251, 44]))  # WILL COM-PORT-OPTION
        self.assertEqual([], c.wait_for(("option", telnet_codec.DO, 44)))
        self.assertEqual([], c.wait_for(sb(107, CD | DSR_CTS)))
        c.send(bytes([255, 253, 44, 255, 251, 44]))  # DO COM-PORT-OPTION, WILL again
        c.send(bytes([255, 253, 24, 255, 251, 31]))  # DO TERMINAL-TYPE, WILL NAWS
        self.assertEqual([], c.wait_for(("option", telnet_codec.WILL, 44)))
        self.assertEqual([], c.wait_for(("option", telnet_codec.WONT, 24)))
        self.assertEqual([], c.wait_for(("option", telnet_codec.DONT, 31)))

    def test_com_port_requests_get_the_server_answers(self):
        self.start()
        c = self.client()
        cases = [
            ((1, 0, 0, 9, 96), (101, 0, 0, 9, 96)),  # 2400 baud
            ((1, 0, 0, 0, 0), (101, 0, 0, 9, 96)),  # 0 asks
            ((2, 7), (102, 7)), ((2, 0), (102, 7)), ((2, 9), (102, 7)),
            ((3, 3), (103, 3)), ((3, 0), (103, 3)),
            ((4, 2), (104, 2)), ((4, 0), (104, 2)),
            ((5, 1), (105, 1)), ((5, 0), (105, 1)), ((5, 3), (105, 3)), ((5, 0), (105, 3)),
            ((5, 7), (105, 8)), ((5, 11), (105, 11)), ((5, 12), (105, 12)), ((5, 10), (105, 12)),
            ((5, 5), (105, 5)), ((5, 4), (105, 5)), ((5, 6), (105, 6)), ((5, 13), (105, 14)),
            ((5, 99), (105, 99)),
            ((6,), (106, 0x60)),
            ((10, 0), (110, 0)),
            ((12, 1), (112, 1)), ((12, 2), (112, 2)), ((12, 3), (112, 3)),
            ((0,), (100, *b"modemsim")),
        ]
        for request, answer in cases:
            with self.subTest(request=request):
                c.request(bytes(request))
                c.wait_for(sb(*answer))
        self.assertIn(("baud", 2400), self.sim.kinds())
        self.assertIn(("purge", 3), self.sim.kinds())
        self.assertIn(("control", "unknown", 99), self.sim.kinds())

    def test_the_modem_state_mask_is_answered_and_filters_notifications(self):
        self.start(caller=[("expect", "bye"), ("drop",)])
        c = self.client()
        c.request(bytes([11, CD]))
        c.wait_for(sb(111, CD))
        c.wait_for(sb(107, CD))
        c.request(bytes([7]))  # the client asks for the state
        c.wait_for(sb(107, CD))
        c.request(bytes([11, DSR_CTS]))
        c.wait_for(sb(111, DSR_CTS))
        c.wait_for(sb(107, DSR_CTS))
        c.send(b"bye")
        before = c.wait_for_data(b"\r\nNO CARRIER\r\n")
        self.assertNotIn(107, [item[1][1] for item in before if item[0] == "sb"])

    def test_dtr_off_is_acknowledged_then_carrier_drops(self):
        self.start()
        c = self.client()
        c.request(bytes([5, 9]))
        c.wait_for(sb(105, 9))
        c.wait_for(sb(107, DSR_CTS | DELTA_CD))
        c.wait_for_data(b"\r\nNO CARRIER\r\n")
        c.request(bytes([5, 7]))
        c.wait_for(sb(105, 9))

    def test_0xff_is_escaped_inside_subnegotiations(self):
        self.start()
        c = self.client()
        c.send(b"\xff\xfa\x2c\x01\x00\x00\xff\xff\xff\xff\xff\xf0")  # 65535 baud
        c.wait_for(sb(101, 0, 0, 255, 255))
        self.assertIn(b"\xff\xfa\x2c\x65\x00\x00\xff\xff\xff\xff\xff\xf0", c.raw)
        self.assertIn(("baud", 65535), self.sim.kinds())

    def test_broken_framing_is_survived(self):
        self.start(caller_on_line=False)
        c = self.client()
        # An unterminated subnegotiation broken off by a command, a stray SE, an empty
        # subnegotiation and a Telnet NOP, then an ordinary command.
        c.send(b"\xff\xfa\x2c\x01\x00\xff\xf1\xff\xf0\xff\xfa\xff\xf0\xff\xf1ATE0\r")
        c.wait_for_data(b"ATE0\r\r\nOK\r\n")
        self.assertEqual(["ATE0"], self.sim.commands())
        self.assertEqual([], self.sim.kinds("baud"))


class TelnetParserTest(unittest.TestCase):
    def test_items_do_not_depend_on_how_the_stream_is_cut(self):
        stream = (b"ab\xff\xffc\xff\xfb\x00\xff\xfa\x2c\x01\x00\x00\xff\xff\xff\xff\xff\xf0"
                  b"d\xff\xf1e\r\n")
        whole = telnet_codec.TelnetParser().feed(stream)
        self.assertEqual([("data", b"ab\xffc"), ("option", 251, 0),
                          ("sb", b"\x2c\x01\x00\x00\xff\xff"), ("data", b"d"), ("command", 241),
                          ("data", b"e\r\n")], whole)
        for cut in range(1, len(stream)):
            with self.subTest(cut=cut):
                parser = telnet_codec.TelnetParser()
                items = parser.feed(stream[:cut]) + parser.feed(stream[cut:])
                joined = []
                for item in items:  # data may come in two pieces around the cut
                    if item[0] == "data" and joined and joined[-1][0] == "data":
                        joined[-1] = ("data", joined[-1][1] + item[1])
                    else:
                        joined.append(item)
                self.assertEqual(whole, joined)


class RecordTest(LineTestCase):
    def test_the_record_holds_every_request_and_the_log_reads_back_the_same(self):
        log_path = os.path.join(tempfile.mkdtemp(prefix="modemsim-test-"), "events.jsonl")
        self.start(caller_on_line=False, log=log_path)
        ser = self.open()
        ser.write(b"AT\r")
        self.assertReply(ser, b"AT\r" + OK)
        ser.dtr = False
        ser.close()
        self.assertTrue(self.sim.wait_disconnected(TIMEOUT))
        kinds = self.sim.kinds()
        for expected in [("baud", 9600), ("datasize", 8), ("parity", 1), ("stopsize", 1),
                         ("control", "flow-none", 1), ("dtr", True), ("rts", True), ("purge", 1),
                         ("purge", 2), ("data", b"AT\r"), ("command", "AT"), ("result", "OK"),
                         ("dtr", False), ("connection", "closed", "client closed")]:
            self.assertIn(expected, kinds)
        self.assertLess(kinds.index(("dtr", True)), kinds.index(("data", b"AT\r")))
        times = [e.time for e in self.sim.events()]
        self.assertEqual(sorted(times), times)
        self.assertEqual(b"AT\r", self.sim.data_received())
        self.sim.stop()
        self.assertEqual(kinds, [e.what for e in modemsim.read_log(log_path)])


class CommandLineTest(unittest.TestCase):
    def test_a_script_file_and_dial_options(self):
        folder = tempfile.mkdtemp(prefix="modemsim-test-")
        script = os.path.join(folder, "caller.txt")
        with open(script, "w") as f:
            f.write("# the caller on line\nexpect Name?\nsend Bob\\r\ndrop\n")
        with harness.ModemSimProcess(args=["--caller-script", script, "--delay", "0.01",
                                           "--dial", "5551234567=busy",
                                           "--dial", "5551234567=voice"]) as sim:
            ser = serial.serial_for_url(sim.url, timeout=TIMEOUT)
            ser.write(b"Name?")
            self.assertEqual(b"Bob\r\r\nNO CARRIER\r\n", ser.read(len(b"Bob\r\r\nNO CARRIER\r\n")))
            for word in (b"BUSY", b"VOICE", b"VOICE"):
                ser.write(b"ATDT5551234567\r\n")
                self.assertEqual(b"ATDT5551234567\r\r\n" + word + b"\r\n",
                                 ser.read(len(b"ATDT5551234567\r\r\n" + word + b"\r\n")))
            ser.close()
            self.assertEqual(0, sim.wait(10))
            self.assertEqual(["busy", "voice", "voice"], [k[2] for k in sim.kinds("dial")])
            self.assertIn(("caller-sent", 0, b"Bob\r"), sim.kinds())

    def test_a_json_scenario(self):
        scenario = {"caller_on_line": False, "delay": 0.01,
                    "dial": {"5551234567": ["busy", {"outcome": "answer", "rings": 1}]},
                    "answer": [["expect", "pw"], ["send", "ok\r"]]}
        with harness.ModemSimProcess(scenario) as sim:
            ser = serial.serial_for_url(sim.url, timeout=TIMEOUT)
            ser.write(b"ATE0\rATDT5551234567\r\n")
            reply = b"ATE0\r" + OK + b"\r\nBUSY\r\n"
            self.assertEqual(reply, ser.read(len(reply)))
            ser.write(b"ATDT5551234567\r\n")
            reply = b"\r\nRING\r\n\r\nCONNECT 2400\r\n"
            self.assertEqual(reply, ser.read(len(reply)))
            ser.write(b"pw")
            self.assertEqual(b"ok\r", ser.read(3))
            ser.close()
            self.assertEqual(0, sim.wait(10))

    def test_bad_arguments_are_refused_with_a_message(self):
        for args in (["--dial", "nonsense"], ["--dial", "555=explode"],
                     ["--dial", "555=busy,loud=yes"], ["--caller-script", "/nonexistent"]):
            with self.subTest(args=args):
                process = harness.subprocess.run(
                    [sys.executable, harness.MODEMSIM_COMMAND, *args], capture_output=True,
                    timeout=30)
                self.assertEqual(1, process.returncode)
                self.assertIn(b"modemsim: ", process.stderr)
                self.assertEqual(b"", process.stdout)

    def test_interactive_the_terminal_is_the_caller(self):
        with harness.PtyProcess([sys.executable, harness.MODEMSIM_COMMAND, "--port", "0",
                                 "--once", "--interactive"]) as terminal:
            self.assertTrue(terminal.read_until("\n", TIMEOUT))
            port = int(terminal.output.split(b"\n")[0])
            ser = serial.serial_for_url("rfc2217://127.0.0.1:{}".format(port), timeout=TIMEOUT)
            self.assertTrue(terminal.read_until("the caller is on line", TIMEOUT))
            ser.write(b"Hello \xb0\r\n")  # code page 437 shade, shown as Unicode
            self.assertTrue(terminal.read_until("Hello \u2591", TIMEOUT))
            terminal.send(b"typed")
            self.assertEqual(b"typed", ser.read(5))
            terminal.send(b"\x1d")  # Ctrl-] hangs up
            self.assertEqual(b"\r\nNO CARRIER\r\n", ser.read(14))
            self.assertTrue(wait_for(lambda: not ser.cd))
            ser.close()
            self.assertEqual(0, terminal.wait(10))


class PortManagerLineTest(unittest.TestCase):
    """The harness's bridge to pyserial's own server, checked with pyserial's client."""

    def test_data_carrier_and_dtr_pass_the_bridge(self):
        line = harness.PortManagerLine()
        self.addCleanup(line.close)
        ser = serial.serial_for_url(line.url, timeout=TIMEOUT)
        self.addCleanup(ser.close)
        self.assertTrue(ser.cd)
        ser.write(b"hello\xff")
        self.assertTrue(line.wait_for_text(b"hello\xff", TIMEOUT))
        line.send(b"\xffhi")
        self.assertEqual(b"\xffhi", ser.read(3))
        ser.dtr = False
        self.assertTrue(wait_for(lambda: not ser.cd))
        self.assertIn(("dtr", False), line.kinds())
        self.assertIn(("carrier", False), line.kinds())
        ser.close()
        self.assertTrue(line.wait_disconnected(TIMEOUT))


if __name__ == "__main__":
    unittest.main()
