"""The simulated line as a pseudo-terminal, for a port server of another make (ser2net)
to serve: the modem sits on the master side and the server opens the slave. A pty has
no modem-control lines, so the carrier goes to a file and DTR comes from a FIFO, both in
one folder, for a shim loaded into the server (tests/ser2net/modem_lines_shim.cc) to
answer the server's modem-line requests with."""
import os
import select
import tty

WRITE_PATIENCE = 5.0  # seconds a write waits for a server that does not read


class PtyLine:
    def __init__(self, lines_dir):
        self.master, self._slave = os.openpty()
        # Held open, so that the master does not read as hung up while no server has the
        # slave; raw until the server sets the modes it wants.
        tty.setraw(self._slave)
        os.set_blocking(self.master, False)
        self.path = os.ttyname(self._slave)
        self.carrier_path = os.path.join(lines_dir, "carrier")
        self.dtr_path = os.path.join(lines_dir, "dtr")
        os.mkfifo(self.dtr_path)
        self.dtr_fd = os.open(self.dtr_path, os.O_RDONLY | os.O_NONBLOCK)
        # A writer of its own keeps the FIFO from reading as ended between the shim's writes.
        self._dtr_writer = os.open(self.dtr_path, os.O_WRONLY | os.O_NONBLOCK)
        self.set_carrier(False)

    def read(self):
        """What the server wrote to the port; b"" when nothing is there."""
        try:
            return os.read(self.master, 65536)
        except (BlockingIOError, OSError):
            return b""

    def write(self, data):
        view = memoryview(bytes(data))
        while view:
            try:
                view = view[os.write(self.master, view):]
            except BlockingIOError:
                if not select.select([], [self.master], [], WRITE_PATIENCE)[1]:
                    return  # a server that reads nothing loses what it did not take
            except OSError:
                return

    def dtr_changes(self):
        """The DTR states the server set since the last call, oldest first."""
        try:
            data = os.read(self.dtr_fd, 4096)
        except BlockingIOError:
            return []
        return [byte == ord("1") for byte in data if byte in b"01"]

    def set_carrier(self, up):
        new = self.carrier_path + ".new"
        with open(new, "w", encoding="ascii") as f:
            f.write("1" if up else "0")
        os.replace(new, self.carrier_path)

    def close(self):
        for fd in (self.master, self._slave, self.dtr_fd, self._dtr_writer):
            try:
                os.close(fd)
            except OSError:
                pass
