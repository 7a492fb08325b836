#!/usr/bin/env python3
"""The far end of a serial line that reads nothing until the program under test has closed it.

    quiet_line.py <link> <folder>

Makes a pseudo-terminal, points the symbolic link <link> at it (a COM port of the Wine prefix)
and prints its path. It keeps the terminal's own end open, so a program's close does not hang
it up. Once the file <folder>/closed appears (the test writes the frame it sent into it, after
closing the port), it reads from the line until that many bytes have arrived or ten seconds
have passed, and writes what it read to <folder>/received. Then it ends.
"""
import os
import pty
import select
import sys
import time


def main():
    link, folder = sys.argv[1], sys.argv[2]
    master, slave = pty.openpty()
    tmp = link + ".new"
    if os.path.lexists(tmp):
        os.unlink(tmp)
    os.symlink(os.ttyname(slave), tmp)
    os.replace(tmp, link)
    print(os.ttyname(slave), flush=True)

    closed = os.path.join(folder, "closed")
    deadline = time.monotonic() + 120
    while not os.path.exists(closed):
        if time.monotonic() > deadline:
            return 1
        time.sleep(0.01)
    # The test writes the file whole before it renames it into place.
    with open(closed, "rb") as f:
        expected = len(f.read())

    received = b""
    deadline = time.monotonic() + 10
    while len(received) < expected:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([master], [], [], left)
        if ready:
            received += os.read(master, 4096)
    tmp = os.path.join(folder, "received.new")
    with open(tmp, "wb") as f:
        f.write(received)
    os.replace(tmp, os.path.join(folder, "received"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
