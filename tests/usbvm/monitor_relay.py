#!/usr/bin/env python3
"""Passes the guest's requests to QEMU's monitor: the guest writes a monitor command (such as
"device_del bridge") into <share>/request; this relay sends it to the monitor socket, removes
the file, and writes the monitor's answer to <share>/answer. It ends when QEMU's monitor goes.

    monitor_relay.py <monitor socket> <share folder>
"""
import os
import socket
import sys
import time


def read_until_prompt(sock):
    data = b""
    while not data.endswith(b"(qemu) "):
        chunk = sock.recv(4096)
        if not chunk:
            raise ConnectionError("monitor closed")
        data += chunk
    return data


def main(path, share):
    deadline = time.monotonic() + 60
    while True:
        try:
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            sock.connect(path)
            break
        except OSError:
            if time.monotonic() > deadline:
                return 1
            time.sleep(0.05)
    try:
        read_until_prompt(sock)
        request = os.path.join(share, "request")
        while True:
            if os.path.exists(request):
                with open(request) as f:
                    command = f.read().strip()
                sock.sendall(command.encode() + b"\n")
                answer = read_until_prompt(sock).decode(errors="replace")
                with open(os.path.join(share, "answer.tmp"), "w") as f:
                    f.write(answer)
                os.replace(os.path.join(share, "answer.tmp"), os.path.join(share, "answer"))
                os.remove(request)
            time.sleep(0.02)
    except (ConnectionError, OSError):
        return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
