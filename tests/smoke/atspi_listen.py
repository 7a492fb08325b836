#!/usr/bin/python3
"""Listens over AT-SPI, as a screen reader does, for text inserted into a program's status bar:

    atspi_listen.py <pid> <ready-file> <seconds>

registers for object:text-changed:insert, touches <ready-file> once listening, and prints one
line "role|name|inserted text|the object's whole text" for each such event from a status bar
of that program, for <seconds>. Exit status 0."""
import os
import sys

import pyatspi
from gi.repository import GLib


def main(pid, ready, seconds):
    pid = int(pid)

    def on_insert(event):
        try:
            source = event.source
            if source.get_process_id() != pid or source.getRole() != pyatspi.ROLE_STATUS_BAR:
                return
            text = source.queryText()
            print("|".join([source.getRoleName(), source.name or "", str(event.any_data),
                            text.getText(0, -1)]), flush=True)
        except Exception as error:  # an object that went away meanwhile
            print(f"atspi_listen: {error}", file=sys.stderr, flush=True)

    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
    open(ready, "w").close()
    GLib.timeout_add(int(float(seconds) * 1000), pyatspi.Registry.stop)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
