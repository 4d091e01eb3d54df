"""The serving side of the Telnet COM-PORT-OPTION (RFC 2217): line settings, control
lines, purges and the modem-state notifications of one simulated serial line."""

SIGNATURE = 0
SET_BAUDRATE = 1
SET_DATASIZE = 2
SET_PARITY = 3
SET_STOPSIZE = 4
SET_CONTROL = 5
NOTIFY_LINESTATE = 6
NOTIFY_MODEMSTATE = 7
FLOWCONTROL_SUSPEND = 8
FLOWCONTROL_RESUME = 9
SET_LINESTATE_MASK = 10
SET_MODEMSTATE_MASK = 11
PURGE_DATA = 12
SERVER_OFFSET = 100  # the server answers a client code with that code + 100

MODEMSTATE_CD = 0x80
MODEMSTATE_DSR = 0x20
MODEMSTATE_CTS = 0x10
MODEMSTATE_DELTA_CD = 0x08
LINESTATE_TRANSMITTER_EMPTY = 0x60  # shift register and holding register empty

SIGNATURE_TEXT = b"modemsim"

# SET-CONTROL values other than DTR and RTS, by the name the event record uses.
CONTROL_NAMES = {
    0: "flow?", 1: "flow-none", 2: "flow-xonxoff", 3: "flow-hardware",
    4: "break?", 5: "break-on", 6: "break-off", 7: "dtr?", 10: "rts?",
    13: "inflow?", 14: "inflow-none", 15: "inflow-xonxoff", 16: "inflow-hardware",
    17: "flow-dcd", 18: "inflow-dtr", 19: "flow-dsr",
}


def _byte_setting(name, valid):
    """A handler for the one-byte settings: 0 asks, a valid value sets, the answer is the
    setting in force (so a refused value reads back as the old one)."""
    def handler(self, code, value):
        requested = value[0] if value else 0
        if requested in valid:
            setattr(self, name, requested)
        self._record(name, requested)
        self._reply(code, bytes([getattr(self, name)]))
    return handler


class ComPortServer:
    """`send(code, payload)` puts one server subnegotiation on the wire; `modem` is the
    HayesModem behind the line (its `carrier`, `dtr` and `set_dtr`)."""

    def __init__(self, send, modem, record, baud=2400):
        self._send = send
        self._modem = modem
        self._record = record
        self.baud = baud
        self.datasize = 8
        self.parity = 1
        self.stopsize = 1
        self.flow = 1
        self.inflow = 14
        self.rts = True
        self.break_on = False
        self.new_session()

    def new_session(self):
        """A new client: masks back to their defaults, nothing notified yet."""
        self.active = False
        self.modemstate_mask = 255
        self.linestate_mask = 0
        self._notified_cd = None

    def activate(self):
        """The client agreed to the option: tell it the modem state once, unasked."""
        if not self.active:
            self.active = True
            self.notify_modem_state(force=True)

    def modem_state(self, carrier=None):
        state = MODEMSTATE_DSR | MODEMSTATE_CTS
        if self._modem.carrier if carrier is None else carrier:
            state |= MODEMSTATE_CD
        return state

    def notify_modem_state(self, force=False, carrier=None):
        """Called on every carrier change; sends only what the mask lets through.
        `carrier` is the state to tell, when it is not the line's present one (a report
        that comes late)."""
        carrier = self._modem.carrier if carrier is None else carrier
        changed = self._notified_cd is not None and carrier != self._notified_cd
        if not self.active:
            return
        if not (force or (changed and self.modemstate_mask & (MODEMSTATE_CD | MODEMSTATE_DELTA_CD))):
            self._notified_cd = carrier
            return
        state = self.modem_state(carrier)
        if changed:
            state |= MODEMSTATE_DELTA_CD
        self._notified_cd = carrier
        value = state & self.modemstate_mask
        self._record("notify", value)
        self._send(NOTIFY_MODEMSTATE + SERVER_OFFSET, bytes([value]))

    def handle(self, payload):
        """One client subnegotiation, without the option byte."""
        if not payload:
            return
        code, value = payload[0], payload[1:]
        handler = self._HANDLERS.get(code)
        if handler is None:
            self._record("comport", code, bytes(value))
            return
        handler(self, code, bytes(value))

    def _reply(self, code, payload):
        self._send(code + SERVER_OFFSET, payload)

    def _signature(self, code, value):
        if value:
            self._record("signature", value.decode("latin-1"))
        else:
            self._reply(code, SIGNATURE_TEXT)

    def _set_baudrate(self, code, value):
        requested = int.from_bytes(value[:4], "big") if len(value) >= 4 else 0
        if requested:
            self.baud = requested
        self._record("baud", requested)
        self._reply(code, self.baud.to_bytes(4, "big"))

    def _set_control(self, code, value):
        if not value:
            self._record("comport", code, value)
            return
        v = value[0]
        if v in (8, 9):
            # Acknowledged before the modem acts, as a port server answers the request
            # and then the line follows (a hang-up, a carrier notification).
            self._record("dtr", v == 8)
            self._reply(code, bytes([v]))
            self._modem.set_dtr(v == 8)
            return
        if v in (11, 12):
            self.rts = v == 11
            self._record("rts", self.rts)
            self._reply(code, bytes([v]))
            return
        self._record("control", CONTROL_NAMES.get(v, "unknown"), v)
        if v == 0:
            answer = self.flow
        elif v in (1, 2, 3, 17, 19):
            self.flow = answer = v
        elif v == 4:
            answer = 5 if self.break_on else 6
        elif v in (5, 6):
            self.break_on = v == 5
            answer = v
        elif v == 7:
            answer = 8 if self._modem.dtr else 9
        elif v == 10:
            answer = 11 if self.rts else 12
        elif v == 13:
            answer = self.inflow
        elif v in (14, 15, 16, 18):
            self.inflow = answer = v
        else:
            answer = v  # a value this server does not know: acknowledged as asked
        self._reply(code, bytes([answer]))

    def _notify_linestate(self, code, value):
        self._record("linestate?",)
        self._reply(code, bytes([LINESTATE_TRANSMITTER_EMPTY]))

    def _notify_modemstate(self, code, value):
        self._record("modemstate?",)
        self.notify_modem_state(force=True)

    def _flow_suspend(self, code, value):
        # The simulator never holds output back; the request is only recorded.
        self._record("flow-suspend" if code == FLOWCONTROL_SUSPEND else "flow-resume",)

    def _set_linestate_mask(self, code, value):
        self.linestate_mask = value[0] if value else 0
        self._record("linestate-mask", self.linestate_mask)
        self._reply(code, bytes([self.linestate_mask]))

    def _set_modemstate_mask(self, code, value):
        self.modemstate_mask = value[0] if value else 0
        self._record("modemstate-mask", self.modemstate_mask)
        self._reply(code, bytes([self.modemstate_mask]))
        self.notify_modem_state(force=True)

    def _purge_data(self, code, value):
        # Received data is passed on at once, so no buffer here ever holds anything.
        which = value[0] if value else 0
        self._record("purge", which)
        self._reply(code, bytes([which]))

    _HANDLERS = {
        SIGNATURE: _signature,
        SET_BAUDRATE: _set_baudrate,
        SET_DATASIZE: _byte_setting("datasize", range(5, 9)),
        SET_PARITY: _byte_setting("parity", range(1, 6)),
        SET_STOPSIZE: _byte_setting("stopsize", range(1, 4)),
        SET_CONTROL: _set_control,
        NOTIFY_LINESTATE: _notify_linestate,
        NOTIFY_MODEMSTATE: _notify_modemstate,
        FLOWCONTROL_SUSPEND: _flow_suspend,
        FLOWCONTROL_RESUME: _flow_suspend,
        SET_LINESTATE_MASK: _set_linestate_mask,
        SET_MODEMSTATE_MASK: _set_modemstate_mask,
        PURGE_DATA: _purge_data,
    }
