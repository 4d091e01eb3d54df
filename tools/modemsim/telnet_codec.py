"""Telnet framing for the simulator's RFC 2217 server: splitting a received stream into
data, option negotiation and subnegotiations, and escaping what is sent."""

IAC = 255
DONT = 254
DO = 253
WONT = 252
WILL = 251
SB = 250
SE = 240

BINARY = 0
ECHO = 1
SGA = 3
COM_PORT_OPTION = 44

VERB_NAMES = {DO: "DO", DONT: "DONT", WILL: "WILL", WONT: "WONT"}
COMMAND_NAMES = {241: "NOP", 242: "DM", 243: "BRK", 244: "IP", 245: "AO", 246: "AYT",
                 247: "EC", 248: "EL", 249: "GA"}

# A subnegotiation longer than this is garbage; it is dropped rather than held forever.
MAX_SUBNEGOTIATION = 4096


def escape(data):
    """Data bytes as they go on the wire: every 0xFF doubled."""
    return bytes(data).replace(b"\xff", b"\xff\xff")


def option_command(verb, option):
    return bytes([IAC, verb, option])


def subnegotiation(option, payload):
    return bytes([IAC, SB, option]) + escape(payload) + bytes([IAC, SE])


class TelnetParser:
    """Incremental: `feed()` takes any slice of the stream and returns what it completed.

    Items are ("data", bytes), ("option", verb, option), ("sb", payload) with the
    payload unescaped and starting with the option byte, and ("command", byte).
    """

    _DATA, _IAC, _VERB, _SB, _SB_IAC = range(5)

    def __init__(self):
        self._state = self._DATA
        self._verb = None
        self._sb = bytearray()
        self._sb_overflow = False

    def feed(self, data):
        items = []
        run = bytearray()

        def flush_run():
            if run:
                items.append(("data", bytes(run)))
                run.clear()

        for byte in data:
            state = self._state
            if state == self._DATA:
                if byte == IAC:
                    self._state = self._IAC
                else:
                    run.append(byte)
            elif state == self._IAC:
                self._after_iac(byte, run, items, flush_run)
            elif state == self._VERB:
                flush_run()
                items.append(("option", self._verb, byte))
                self._state = self._DATA
            elif state == self._SB:
                if byte == IAC:
                    self._state = self._SB_IAC
                else:
                    self._sb_append(byte)
            else:  # _SB_IAC
                if byte == IAC:
                    self._sb_append(IAC)
                    self._state = self._SB
                elif byte == SE:
                    flush_run()
                    if not self._sb_overflow and self._sb:
                        items.append(("sb", bytes(self._sb)))
                    self._sb.clear()
                    self._sb_overflow = False
                    self._state = self._DATA
                else:
                    # A command inside a subnegotiation means the block was broken off.
                    self._sb.clear()
                    self._sb_overflow = False
                    self._after_iac(byte, run, items, flush_run)
        flush_run()
        return items

    def _after_iac(self, byte, run, items, flush_run):
        if byte == IAC:
            run.append(IAC)
            self._state = self._DATA
        elif byte in VERB_NAMES:
            self._verb = byte
            self._state = self._VERB
        elif byte == SB:
            self._sb.clear()
            self._sb_overflow = False
            self._state = self._SB
        else:
            flush_run()
            if byte != SE:
                items.append(("command", byte))
            self._state = self._DATA

    def _sb_append(self, byte):
        if len(self._sb) >= MAX_SUBNEGOTIATION:
            self._sb_overflow = True
        else:
            self._sb.append(byte)
