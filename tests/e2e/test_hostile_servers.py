"""End-to-end: the binary against RFC 2217 port servers that misbehave as a broken or
hostile one can: one that floods the line, one that stops reading, one that storms it
with option negotiations without reading the answers, one that sends a subnegotiation
of a megabyte. Each run ends within its time-outs, with a defined code and log entries;
a connection the door gives up on is logged with the reason."""
import errno
import select
import signal
import socket
import tempfile
import threading
import time
import unittest

import harness

IAC, DO, SB, SE = 255, 253, 250, 240
COM_PORT_OPTION = 44
CARRIER_UP = bytes([IAC, SB, COM_PORT_OPTION, 107, 0x80, IAC, SE])
GREETING = bytes([IAC, 251, 0, IAC, 253, 0, IAC, 251, COM_PORT_OPTION]) + CARRIER_UP
MENU_PROMPT = b"<1,A,E>: "
ENDS_WITHIN = 60  # seconds; only a guard against a hang


class HostileServer:
    """Accepts one connection, greets as a port server does (carrier up), then plays
    `behaviour(server, conn)` until the client has gone or the test ends."""

    def __init__(self, behaviour):
        self._behaviour = behaviour
        self.stopping = threading.Event()
        self.prompted = threading.Event()  # the menu prompt came (for servers that read)
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        # A small window, so that a client's output backs up soon once nothing is read.
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(1)
        self.url = "rfc2217://127.0.0.1:{}".format(self._listener.getsockname()[1])
        self._seen = b""
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        try:
            conn, _ = self._listener.accept()
        except OSError:
            return
        with conn:
            conn.setblocking(False)
            try:
                self.send_all(conn, GREETING)
                self._behaviour(self, conn)
            except OSError:
                pass  # the client has gone

    def read_some(self, conn):
        """What has arrived (without waiting, on a non-blocking socket); raises once the
        client has closed."""
        try:
            data = conn.recv(65536)
        except BlockingIOError:
            return b""
        if not data:
            raise ConnectionResetError(errno.ECONNRESET, "client closed")
        if not self.prompted.is_set():
            self._seen = (self._seen + data)[-len(MENU_PROMPT) - 65536:]
            if MENU_PROMPT in self._seen:
                self.prompted.set()
        return data

    def send_all(self, conn, data, reading=True):
        """Sends `data`, reading meanwhile when `reading`; gives up when the test ends."""
        view = memoryview(data)
        while view and not self.stopping.is_set():
            readers = [conn] if reading else []
            readable, writable, _ = select.select(readers, [conn], [], 0.1)
            if readable:
                self.read_some(conn)
            if writable:
                try:
                    view = view[conn.send(view):]
                except BlockingIOError:
                    pass

    def close(self):
        self.stopping.set()
        self._listener.close()
        self._thread.join(5)


def flood(server, conn):
    """Keys without end, faster than the client reads them (the kernel copies them from
    a file); what the client sends is read and dropped."""
    conn.setblocking(True)

    def drop_what_arrives():
        try:
            while server.read_some(conn):
                pass
        except OSError:
            pass
    threading.Thread(target=drop_what_arrives, daemon=True).start()
    with tempfile.TemporaryFile() as keys:
        keys.write(b"x" * (16 << 20))
        keys.flush()
        while not server.stopping.is_set():
            conn.sendfile(keys, 0)


def stop_reading(server, conn):
    """Never reads again, but keeps typing Enter, so the client keeps answering."""
    while not server.stopping.is_set():
        server.send_all(conn, b"x\r" * 64, reading=False)
        time.sleep(0.005)


def negotiation_storm(server, conn):
    """Asks for options nobody has, without end, and reads none of the refusals."""
    storm = bytes(b for option in range(100, 200) for b in (IAC, DO, option)) * 200
    while not server.stopping.is_set():
        server.send_all(conn, storm, reading=False)


def megabyte_subnegotiation(server, conn):
    """One COM-PORT-OPTION subnegotiation of a megabyte of "A"; the client's abort
    choice, were it read as keys."""
    server.send_all(conn, bytes([IAC, SB, COM_PORT_OPTION]) + b"A" * (1 << 20) + bytes([IAC, SE]))
    while not server.stopping.is_set():
        select.select([conn], [], [], 0.1)
        server.read_some(conn)


class HostileServerTest(unittest.TestCase):
    def test_each_hostile_server_ends_the_run_with_a_defined_code(self):
        lost = ["Lost Carrier John Smith", "ERROR: port connection lost: the port server "]
        cases = [
            # name, server, stopped by the BBS at the menu, exit code, last log entries
            ("flood", flood, True, 2, ["ERROR: Ended by the BBS (SIGTERM)"]),
            ("stops reading", stop_reading, False, 9, lost),
            ("negotiation storm", negotiation_storm, False, 9, lost),
            ("1 MB subnegotiation", megabyte_subnegotiation, False, 9,
             ["Lost Carrier John Smith", "ERROR: port connection lost: the port server sent a "
                                         "Telnet subnegotiation too long to take"]),
        ]
        for name, behaviour, stopped, code, entries in cases:
            with self.subTest(name):
                box = harness.Sandbox()
                self.addCleanup(box.close)
                server = HostileServer(behaviour)
                self.addCleanup(server.close)
                box.line_setup(server.url, ["USERTIMEOUT 30"])
                run = box.start()
                self.addCleanup(lambda process=run.process: process.poll() is None and process.kill())
                if stopped:
                    self.assertTrue(server.prompted.wait(ENDS_WITHIN), "no menu came")
                    time.sleep(1)  # the flood goes on at the menu
                    run.process.send_signal(signal.SIGTERM)
                result = run.wait(ENDS_WITHIN)
                server.close()
                self.assertEqual(code, result.code, result.output[-2000:])
                lines = [line for line in box.log_lines() if line]
                for entry, line in zip(entries, lines[-len(entries):]):
                    self.assertIn(entry, line, lines[-3:])
                if code == 9:
                    self.assertIn("Carrier Lost... Aborting.", result.output)


if __name__ == "__main__":
    unittest.main()
