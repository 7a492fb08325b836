#!/usr/bin/env python3
"""A USB serial bridge chip emulated in user space, for the guest's software USB bus.

    bridge_chip.py chip KIND FFS_DIR UART [--log FILE]
        Serves a FunctionFS function mounted at FFS_DIR as the chip KIND (ch340, cp2102,
        pl2303 = PL2303TA, pl2303g = PL2303G): writes the function's descriptors, answers the
        vendor and class requests that the kernel's driver for that chip sends (ch341, cp210x,
        pl2303), and moves the bulk data to and from UART, a terminal that stands for the chip's
        serial line (a module double's pseudo-terminal). It prints "ready" once the function
        may be bound to a device controller. Every line setting the driver gives the
        chip, and every chunk that goes out on its line, is a JSON line in FILE.
    bridge_chip.py relay TTY UART
        Moves bytes both ways between two terminals, both raw (a CDC-ACM gadget's /dev/ttyGS0
        and a module double); SIGUSR1 and SIGUSR2 say the gadget was unplugged and plugged.
        It prints "ready" once it takes them.
    bridge_chip.py line-settings FILE [--after N]
        Prints, as one JSON line each, the line settings in force each time bytes went out on
        the line (after the first N lines of FILE).
    bridge_chip.py usbmon-line-coding FILE
        Prints, as one JSON line each, the CDC-ACM line codings (SET_LINE_CODING) that a usbmon
        text capture holds: what a host driver gave a CDC-ACM device, which keeps it to itself.

What it cannot be: a paced line (bytes leave at once, whatever the baud rate), a chip whose
modem inputs move (CTS, DSR, RI and DCD read inactive), a chip that acts on XON/XOFF (it is
only recorded). Independent of any program that uses the port: it serves whatever the driver
asks, and stalls what no chip of its kind answers.
"""
import argparse
import json
import os
import re
import signal
import struct
import sys
import termios
import threading
import time
import tty

# FunctionFS (include/uapi/linux/usb/functionfs.h).
DESCRIPTORS_MAGIC_V2 = 3
STRINGS_MAGIC = 2
HAS_FS_DESC, HAS_HS_DESC, ALL_CTRL_RECIP = 1, 2, 64
EVENT_SIZE = 12
BIND, UNBIND, ENABLE, DISABLE, SETUP, SUSPEND, RESUME = range(7)
DIR_IN = 0x80

PARITY = ["none", "odd", "even", "mark", "space"]
STOP = {0: 1, 1: 1.5, 2: 2}


class Stall(Exception):
    """The request is not one this chip answers."""


class Line:
    """The chip's line as the driver set it, logged on every change and with every chunk."""

    def __init__(self, log):
        self.log = log
        self.lock = threading.Lock()
        self.settings = {"baud": 0, "data": 8, "parity": "none", "stop": 1, "flow": "none",
                         "dtr": 0, "rts": 0}

    def set(self, **changes):
        with self.lock:
            before = dict(self.settings)
            self.settings.update(changes)
            if self.settings != before:
                self._write({"event": "line", **self.settings})

    def sent(self, count):
        with self.lock:
            self._write({"event": "tx", "bytes": count, **self.settings})

    def _write(self, entry):
        if self.log is not None:
            self.log.write(json.dumps(entry) + "\n")
            self.log.flush()


class Ch340:
    """WCH CH340 (1a86:7523), version 0x31: registers written in pairs, divisor baud rates."""

    interrupt = 8
    outs = {(0x40, 0xA1), (0x40, 0x9A), (0x40, 0xA4)}

    def __init__(self, line):
        self.line = line
        self.regs = {}

    def request(self, rtype, req, value, index, length, data):
        if rtype == 0xC0 and req == 0x5F:  # READ_VERSION
            return bytes([0x31, 0x00])
        if rtype == 0x40 and req == 0xA1:  # SERIAL_INIT
            return b""
        if rtype == 0x40 and req == 0x9A:  # WRITE_REG: two registers, two values
            self.regs[value & 0xFF] = index & 0xFF
            self.regs[value >> 8] = index >> 8
            self._settings()
            return b""
        if rtype == 0x40 and req == 0xA4:  # MODEM_CTRL, bits inverted
            self.line.set(dtr=int(not value & 0x20), rts=int(not value & 0x40))
            return b""
        if rtype == 0xC0 and req == 0x95:  # READ_REG
            if value == 0x0706:  # modem status, inverted: every input inactive
                return bytes([0xFF, 0xEE])
            return bytes([self.regs.get(value & 0xFF, 0), self.regs.get(value >> 8, 0)])
        raise Stall()

    def _settings(self):
        prescaler, divisor, lcr = self.regs.get(0x12), self.regs.get(0x13), self.regs.get(0x18)
        changes = {}
        if prescaler is not None and divisor is not None and divisor != 0:
            ps, fact = prescaler & 0x03, (prescaler >> 2) & 1
            changes["baud"] = round(48_000_000 / ((1 << (12 - 3 * ps - fact)) * (256 - divisor)))
        if lcr is not None:
            changes["data"] = 5 + (lcr & 0x03)
            changes["stop"] = 2 if lcr & 0x04 else 1
            changes["parity"] = ("none" if not lcr & 0x08 else
                                 ("mark" if lcr & 0x10 else "space") if lcr & 0x20 else
                                 ("even" if lcr & 0x10 else "odd"))
        if changes:
            self.line.set(**changes)


class Cp2102:
    """Silicon Labs CP2102 (10c4:ea60), part number 0x02: interface requests, exact rates."""

    interrupt = None
    outs = {(0x41, r) for r in (0x00, 0x03, 0x05, 0x07, 0x12, 0x13, 0x15, 0x19, 0x1E)}

    def __init__(self, line):
        self.line = line
        self.flow = bytearray(16)
        self.chars = bytearray(6)
        self.line_ctl = 0x0800
        self.baud = 9600
        self.mhs = 0

    def request(self, rtype, req, value, index, length, data):
        if rtype == 0xC0 and req == 0xFF:  # vendor specific
            if value == 0x370B:  # GET_PARTNUM
                return bytes([0x02]) + bytes(max(0, length - 1))
            raise Stall()
        if rtype == 0x41:
            if req in (0x00, 0x05, 0x12, 0x15):  # IFC_ENABLE, SET_BREAK, PURGE, EMBED_EVENTS
                return b""
            if req == 0x1E and len(data) == 4:  # SET_BAUDRATE
                self.baud = struct.unpack("<I", data)[0]
                self.line.set(baud=self.baud)
                return b""
            if req == 0x03:  # SET_LINE_CTL
                self.line_ctl = value
                self.line.set(data=value >> 8, parity=PARITY[(value >> 4) & 0x0F],
                              stop=STOP.get(value & 0x0F, 1))
                return b""
            if req == 0x13 and len(data) == 16:  # SET_FLOW
                self.flow[:] = data
                handshake, replace = struct.unpack("<II", data[:8])
                hardware = handshake & 0x08 or (replace >> 6) & 0x03 == 2
                software = replace & 0x03
                self.line.set(flow="rts/cts" if hardware else "xon/xoff" if software else
                              "none")
                return b""
            if req == 0x19 and len(data) == 6:  # SET_CHARS
                self.chars[:] = data
                return b""
            if req == 0x07:  # SET_MHS: bits 0 and 1 where their masks (8, 9) say
                for bit, name in ((0, "dtr"), (1, "rts")):
                    if value & (0x100 << bit):
                        self.line.set(**{name: (value >> bit) & 1})
                        self.mhs = (self.mhs & ~(1 << bit)) | (value & (1 << bit))
                return b""
        if rtype == 0xC1:
            if req == 0x14:  # GET_FLOW
                return bytes(self.flow)
            if req == 0x04:  # GET_LINE_CTL
                return struct.pack("<H", self.line_ctl)
            if req == 0x1D:  # GET_BAUDRATE
                return struct.pack("<I", self.baud)
            if req == 0x08:  # GET_MDMSTS: DTR and RTS as set, every input inactive
                return bytes([self.mhs & 0x03])
            if req == 0x10:  # GET_COMM_STATUS: no errors, both queues empty
                return bytes(19)
        raise Stall()


class Pl2303:
    """Prolific PL2303 (067b:2303): TA (bcdDevice 3.00) or G (4.00, the HXN requests)."""

    interrupt = 10

    def __init__(self, line, g):
        self.line = line
        self.g = g
        self.outs = {(0x40, 0x80 if g else 0x01), (0x21, 0x20), (0x21, 0x22), (0x21, 0x23)}
        self.regs = {}
        self.line_coding = bytes([0x80, 0x25, 0, 0, 0, 0, 8])

    def request(self, rtype, req, value, index, length, data):
        read, write = (0x81, 0x80) if self.g else (0x01, 0x01)
        if rtype == 0xC0 and req == read:
            return bytes([self.regs.get(value & 0x7F if not self.g else value, 0)])
        if rtype == 0x40 and req == write:
            self.regs[value] = index & 0xFF
            self._flow()
            return b""
        if rtype == 0xA1 and req == 0x21:  # GET_LINE
            return self.line_coding
        if rtype == 0x21 and req == 0x20 and len(data) == 7:  # SET_LINE
            self.line_coding = bytes(data)
            baud = struct.unpack("<I", data[:4])[0]
            self.line.set(baud=baud, stop=STOP.get(data[4], 1),
                          parity=PARITY[data[5]] if data[5] < 5 else "?", data=data[6])
            return b""
        if rtype == 0x21 and req == 0x22:  # SET_CONTROL
            self.line.set(dtr=value & 1, rts=(value >> 1) & 1)
            return b""
        if rtype == 0x21 and req == 0x23:  # BREAK
            return b""
        raise Stall()

    def _flow(self):
        if self.g:
            bits = self.regs.get(0x0A, 0x1C) & 0x1C
            flow = {0x18: "rts/cts", 0x0C: "xon/xoff"}.get(bits, "none")
        else:
            bits = self.regs.get(0, 0) & 0xF0
            flow = ("rts/cts" if bits in (0x40, 0x60) else "xon/xoff" if bits == 0xC0 else
                    "none")
        self.line.set(flow=flow)


def descriptors(interrupt):
    """The function's interface and endpoints at full and high speed: bulk IN (ep1), bulk OUT
    (ep2) and, where the chip has one, interrupt IN (ep3)."""

    def speed(bulk, interval):
        endpoints = [struct.pack("<BBBBHB", 7, 5, 0x81, 2, bulk, 0),
                     struct.pack("<BBBBHB", 7, 5, 0x02, 2, bulk, 0)]
        if interrupt:
            endpoints.append(struct.pack("<BBBBHB", 7, 5, 0x83, 3, interrupt, interval))
        interface = struct.pack("<BBBBBBBBB", 9, 4, 0, 0, len(endpoints), 0xFF, 0, 0, 0)
        return [interface] + endpoints

    fs, hs = speed(64, 1), speed(512, 4)
    body = b"".join(fs + hs)
    head = struct.pack("<IIIII", DESCRIPTORS_MAGIC_V2, 20 + len(body),
                       HAS_FS_DESC | HAS_HS_DESC | ALL_CTRL_RECIP, len(fs), len(hs))
    return head + body


def raw(fd):
    """Raw, changed at once: TCSAFLUSH would drop what a terminal already holds."""
    tty.setraw(fd, termios.TCSANOW)


def serve_chip(kind, ffs, uart_path, log_path):
    log = open(log_path, "a", encoding="utf-8") if log_path else None
    line = Line(log)
    chip = {"ch340": lambda: Ch340(line), "cp2102": lambda: Cp2102(line),
            "pl2303": lambda: Pl2303(line, False), "pl2303g": lambda: Pl2303(line, True)}[kind]()
    ep0 = os.open(os.path.join(ffs, "ep0"), os.O_RDWR)
    os.write(ep0, descriptors(chip.interrupt))
    os.write(ep0, struct.pack("<IIII", STRINGS_MAGIC, 16, 0, 0))
    uart = os.open(uart_path, os.O_RDWR | os.O_NOCTTY)
    raw(uart)
    bulk_in = os.open(os.path.join(ffs, "ep1"), os.O_RDWR)
    bulk_out = os.open(os.path.join(ffs, "ep2"), os.O_RDWR)
    enabled = threading.Event()

    def host_to_line():
        # One packet at a time: a full packet does not end a longer read. A read before the
        # function is enabled waits for it; one cut short by an unplug fails and is retried.
        while True:
            try:
                chunk = os.read(bulk_out, 64)
            except OSError:
                enabled.wait()
                continue
            if chunk:
                line.sent(len(chunk))
                os.write(uart, chunk)

    def line_to_host():
        # What the line sends while the bridge is unplugged is lost with the chip's power.
        while True:
            chunk = os.read(uart, 64)
            if not chunk:
                return
            if not enabled.is_set():
                continue
            try:
                os.write(bulk_in, chunk)
            except OSError:
                pass

    for target in (host_to_line, line_to_host):
        threading.Thread(target=target, daemon=True).start()
    print("ready", flush=True)

    while True:
        events = os.read(ep0, EVENT_SIZE * 4)
        for at in range(0, len(events) - EVENT_SIZE + 1, EVENT_SIZE):
            rtype, req, value, index, length, kind_ = struct.unpack_from("<BBHHHB", events, at)
            if kind_ == ENABLE:
                termios.tcflush(uart, termios.TCIFLUSH)  # a fresh chip: nothing old to send
                enabled.set()
            elif kind_ in (DISABLE, UNBIND):
                enabled.clear()
            elif kind_ == SETUP:
                answer_setup(ep0, chip, rtype, req, value, index, length)


def answer_setup(ep0, chip, rtype, req, value, index, length):
    """A control request. An IN request is answered by a write on ep0; an OUT request that the
    chip takes has its data (or its empty status stage) read from ep0. The opposite call
    stalls a request: an OUT request the chip does not take is stalled before its data."""
    try:
        if rtype & DIR_IN:
            try:
                reply = chip.request(rtype, req, value, index, length, b"")
            except Stall:
                os.read(ep0, 0)
                return
            os.write(ep0, reply[:length])
            return
        if (rtype, req) not in chip.outs:
            os.write(ep0, b"")
            return
        data = os.read(ep0, length)
        try:
            chip.request(rtype, req, value, index, length, data)
        except Stall:
            pass  # its data was taken: too late to stall
    except OSError:
        pass  # cancelled by the host, or stalled as asked


def relay(tty_path, uart_path):
    """The line of a device that the bus powers: SIGUSR1 is its unplug (nothing more is passed
    on, as the device is off), SIGUSR2 its re-plug (it starts afresh: what the line sent
    meanwhile is gone, and the terminal, hung up by the unplug, is opened again)."""
    uart = os.open(uart_path, os.O_RDWR | os.O_NOCTTY)
    raw(uart)
    powered = threading.Event()
    powered.set()
    plugs = threading.Condition()
    state = {"fd": None, "plugs": 0}

    def open_device():
        fd = os.open(tty_path, os.O_RDWR | os.O_NOCTTY)
        raw(fd)
        state["fd"] = fd
        return state["plugs"]

    def unplugged(*_):
        powered.clear()

    def plugged(*_):
        termios.tcflush(uart, termios.TCIFLUSH)
        with plugs:
            state["plugs"] += 1
            plugs.notify_all()
        powered.set()

    signal.signal(signal.SIGUSR1, unplugged)
    signal.signal(signal.SIGUSR2, plugged)
    open_device()
    print("ready", flush=True)  # the signals are taken from here on

    def device_to_line():
        opened_at = state["plugs"]
        while True:
            try:
                chunk = os.read(state["fd"], 512)
            except OSError:
                chunk = b""
            if chunk:
                if powered.is_set():
                    os.write(uart, chunk)
                continue
            # Hung up by an unplug: the terminal comes back with the next plug.
            os.close(state["fd"])
            with plugs:
                plugs.wait_for(lambda: state["plugs"] > opened_at)
            opened_at = open_device()

    threading.Thread(target=device_to_line, daemon=True).start()
    while True:
        chunk = os.read(uart, 512)
        if not chunk:
            return
        if powered.is_set():
            try:
                os.write(state["fd"], chunk)
            except OSError:
                pass


def line_settings(path, after):
    with open(path, encoding="utf-8") as log:
        for n, text in enumerate(log):
            entry = json.loads(text)
            if n >= after and entry["event"] == "tx":
                print(json.dumps({k: entry[k] for k in ("baud", "data", "parity", "stop",
                                                        "flow")}))


def usbmon_line_coding(path):
    # A control-out submission of class request 0x20 to an interface, with its 7 data bytes:
    # "S Co:B:D:0 s 21 20 0000 0000 0007 7 = 80250000 000208".
    pattern = re.compile(r" S Co:\d+:\d+:0 s 21 20 [0-9a-f]{4} [0-9a-f]{4} 0007 7 = "
                         r"([0-9a-f ]+)$")
    with open(path, encoding="utf-8", errors="replace") as capture:
        for text in capture:
            found = pattern.search(text.rstrip("\n"))
            if not found:
                continue
            data = bytes.fromhex(found.group(1).replace(" ", ""))
            if len(data) != 7:
                continue
            print(json.dumps({"baud": struct.unpack("<I", data[:4])[0], "data": data[6],
                              "parity": PARITY[data[5]] if data[5] < 5 else "?",
                              "stop": STOP.get(data[4], "?")}))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    chip = sub.add_parser("chip")
    chip.add_argument("kind", choices=["ch340", "cp2102", "pl2303", "pl2303g"])
    chip.add_argument("ffs")
    chip.add_argument("uart")
    chip.add_argument("--log")
    rel = sub.add_parser("relay")
    rel.add_argument("tty")
    rel.add_argument("uart")
    settings = sub.add_parser("line-settings")
    settings.add_argument("log")
    settings.add_argument("--after", type=int, default=0)
    capture = sub.add_parser("usbmon-line-coding")
    capture.add_argument("capture")
    args = parser.parse_args()
    if args.command == "chip":
        serve_chip(args.kind, args.ffs, args.uart, args.log)
    elif args.command == "relay":
        relay(args.tty, args.uart)
    elif args.command == "line-settings":
        line_settings(args.log, args.after)
    else:
        usbmon_line_coding(args.capture)


if __name__ == "__main__":
    sys.exit(main())
