#!/usr/bin/python3
"""Listens over AT-SPI, as a screen reader does, for the names of a program's objects changing:

    atspi_names.py <pid> <ready-file> <seconds>

registers for object:property-change:accessible-name, touches <ready-file> once listening, and
prints one line "role|new name" for each such event from that program, for <seconds>. Exit
status 0."""
import sys

from atspi_listen import listen


def main(pid, ready, seconds):
    return listen(pid, "object:property-change:accessible-name",
                  lambda event: "|".join([event.source.getRoleName(), event.source.name or ""]),
                  ready, seconds)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
