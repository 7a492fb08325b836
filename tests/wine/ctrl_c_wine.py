#!/usr/bin/env python3
"""Ctrl-C typed into orvanectl.exe's console under Wine, at several points of READ and WRITE.

The program runs in a pseudo-terminal, as in a terminal window; the module (orvane-sim on the
pty that COM1 points at) logs every frame it receives. Ctrl-C is typed as soon as the module
has received a chosen frame, inside the wait that follows it. The program must exit with 130,
and the module must receive no frame after the interrupt.

    ctrl_c_wine.py <windows-build-dir> <native orvane-sim> <pty modem shim .so>
"""
import os
import pty
import select
import subprocess
import sys
import tempfile
import time

build, sim, shim = sys.argv[1:4]
exe = os.path.join(build, "bin", "orvanectl.exe")
link = os.path.join(build, "wine", "ttyCOM1")
env = dict(os.environ, WINEPREFIX=os.path.join(build, "wine", "prefix"), WINEDEBUG="-all")

WRITE = ["write", "--rate", "1200", "--freq", "4200000"]
CASES = [  # name, command, frames received when Ctrl-C is typed
    ("read, PORT wait", ["read"], 1),
    ("read, READ wait", ["read"], 2),
    ("write, COMMPASS wait", WRITE, 1),
    ("write, SUCCESS wait", WRITE, 3),
    ("write, read-back", WRITE, 4),
]


def received(log):
    try:
        with open(log) as f:
            return sum(1 for line in f if " RX " in line)
    except FileNotFoundError:
        return 0


def run(name, command, frames):
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "frames.log")
        module = subprocess.Popen([sim, "--link", link, "--log", log],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            module.stdout.readline()  # the pty: the link points at it now
            pid, master = pty.fork()
            if pid == 0:
                os.environ.update(env, LD_PRELOAD=shim)
                os.execvp("wine", ["wine", exe] + command)
            output = b""
            deadline = time.monotonic() + 60
            typed = False
            status = None
            while status is None:
                if time.monotonic() > deadline:
                    os.kill(pid, 9)
                    return f"FAIL {name}: no end within 60 s; output: {output!r}"
                if not typed and received(log) >= frames:
                    os.write(master, b"\x03")
                    typed = True
                ready, _, _ = select.select([master], [], [], 0.002)
                if ready:
                    try:
                        output += os.read(master, 4096)
                    except OSError:
                        pass
                done, code = os.waitpid(pid, os.WNOHANG)
                if done:
                    status = os.waitstatus_to_exitcode(code)
            os.close(master)
            got = received(log)
            if not typed:
                return f"FAIL {name}: ended before frame {frames}; output: {output!r}"
            if status != 130 or got != frames:
                return (f"FAIL {name}: status {status} (want 130), frames {got} (want {frames});"
                        f" output: {output!r}")
            return f"ok   {name}: exit 130, no frame after Ctrl-C"
        finally:
            module.terminate()
            module.wait()


failures = 0
for case in CASES:
    line = run(*case)
    print(line, flush=True)
    failures += line.startswith("FAIL")
sys.exit(1 if failures else 0)
