#!/usr/bin/python3
"""Listens over AT-SPI, as a screen reader does, for the names of a program's objects changing:

    atspi_names.py <pid> <ready-file> <seconds>

registers for object:property-change:accessible-name, touches <ready-file> once listening, and
prints one line "role|new name" for each such event from that program, for <seconds>. Exit
status 0."""
import sys

import pyatspi
from gi.repository import GLib


def main(pid, ready, seconds):
    pid = int(pid)

    def on_name(event):
        try:
            source = event.source
            if source.get_process_id() != pid:
                return
            print("|".join([source.getRoleName(), source.name or ""]), flush=True)
        except Exception as error:  # an object that went away meanwhile
            print(f"atspi_names: {error}", file=sys.stderr, flush=True)

    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    open(ready, "w").close()
    GLib.timeout_add(int(float(seconds) * 1000), pyatspi.Registry.stop)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
