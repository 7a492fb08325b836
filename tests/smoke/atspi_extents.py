#!/usr/bin/python3
"""Where a program's object is on the screen, as a screen reader finds it over AT-SPI:

    atspi_extents.py <pid> <role> <name>

prints "x y width height" (screen coordinates) of the first showing object of that role and
name. Exit status 1 when there is none."""
import sys

import pyatspi


def find(node, role, name):
    for child in node:
        if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
            continue
        if child.getRoleName() == role and (child.name or "") == name:
            return child
        found = find(child, role, name)
        if found is not None:
            return found
    return None


def main(pid, role, name):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is None or app.get_process_id() != int(pid):
                continue
        except Exception:  # an application that went away meanwhile
            continue
        found = find(app, role, name)
        if found is not None:
            box = found.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print(box.x, box.y, box.width, box.height)
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
