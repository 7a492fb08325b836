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


def listen(pid, event_name, line_of, ready, seconds):
    """Prints line_of(event) for each `event_name` event from the program `pid` (skipped when
    it gives None), touching `ready` once listening, for `seconds`. Also atspi_names.py's."""
    pid = int(pid)

    def on_event(event):
        try:
            if event.source.get_process_id() != pid:
                return
            line = line_of(event)
            if line is not None:
                print(line, flush=True)
        except Exception as error:  # an object that went away meanwhile
            print(f"{os.path.basename(sys.argv[0])}: {error}", file=sys.stderr, flush=True)

    pyatspi.Registry.registerEventListener(on_event, event_name)
    open(ready, "w").close()
    GLib.timeout_add(int(float(seconds) * 1000), pyatspi.Registry.stop)
    pyatspi.Registry.start()
    return 0


def main(pid, ready, seconds):
    def status_text(event):
        source = event.source
        if source.getRole() != pyatspi.ROLE_STATUS_BAR:
            return None
        return "|".join([source.getRoleName(), source.name or "", str(event.any_data),
                         source.queryText().getText(0, -1)])

    return listen(pid, "object:text-changed:insert", status_text, ready, seconds)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
