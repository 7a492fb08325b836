#!/usr/bin/python3
"""Prints the accessible tree of a running program as a screen reader sees it over AT-SPI:

    atspi_tree.py <pid> [timeout seconds]

one line per visible object, "role|name|description|labelled by", in tree order, once the
program's dialog is on the bus (waits for it, 30 s unless given). Exit status 1 when the
program never shows up."""
import sys
import time

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid and app.childCount > 0:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def walk(node, out):
    for child in node:
        if child is None:
            continue
        state = child.getState()
        if not state.contains(pyatspi.STATE_SHOWING):
            continue
        labels = [target.name for relation in child.getRelationSet()
                  if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
        out.append("|".join([child.getRoleName(), child.name or "", child.description or "",
                             ",".join(labels)]))
        walk(child, out)


def main(pid, timeout="30"):
    deadline = time.monotonic() + float(timeout)
    app = None
    while app is None:
        app = application(int(pid))
        if app is None:
            if time.monotonic() > deadline:
                print(f"atspi_tree: no application with pid {pid} on the bus", file=sys.stderr)
                return 1
            time.sleep(0.2)
    out = []
    walk(app, out)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
