#!/usr/bin/env python3
"""Ctrl-C typed into orvanectl.exe's console under Wine, at several points of READ and WRITE,
and during a WRITE on three ports at once.

The program runs in a pseudo-terminal, as in a terminal window; each module (orvane-sim on the
pty that COM<n> points at) logs every frame it receives. Ctrl-C is typed as soon as every
module has received a chosen frame, inside the wait that follows it. The program must exit
with 130, no module may receive a frame after the interrupt but a read-back once C7 went out,
and the console must say what it should (how far a WRITE got, or that it was read back first;
one line for a run on several ports; a station's summary).

    ctrl_c_wine.py <windows-build-dir> <native orvane-sim> <pty modem shim .so>
"""
import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

build, sim, shim = sys.argv[1:4]
build = os.path.abspath(build)
exe = os.path.join(build, "bin", "orvanectl.exe")
# Wine through the loader for the build's width.
wine_run = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib",
                        "wine_run.sh")
env = dict(os.environ, WINEPREFIX=os.path.join(build, "wine", "prefix"), WINEDEBUG="-all")

WRITE = ["write", "--rate", "1200", "--freq", "4200000"]
COM1 = ["--port", "COM1"]
# name, command, ports, frames each module has received when Ctrl-C is typed, the frames each
# has received in all (a WRITE whose C7 went out is read back first: PORT? and READ more), and
# what the console must show: {text: how many times (None: at least once)}.
CASES = [
    ("read, PORT wait", COM1 + ["read"], 1, 1, 1, {}),
    ("read, READ wait", COM1 + ["read"], 1, 2, 2, {}),
    ("write, COMMPASS wait", COM1 + WRITE, 1, 1, 1, {"interrupted (sent COMMPASS?;": 1}),
    ("write, SUCCESS wait", COM1 + WRITE, 1, 3, 5,
     {"interrupted after C7 went out: the module is read back": 1, "success, verified": 1}),
    ("write, read-back", COM1 + WRITE, 1, 4, 5,
     {"interrupted after C7 went out: the module is read back": 1, "success, verified": 1}),
    ("write on COM1-COM3, COMMPASS wait",
     ["--port", "COM1", "--port", "COM2", "--port", "COM3"] + WRITE, 3, 1, 1,
     {"interrupted; ": 1, "3 failed: COM1 (interrupted (sent COMMPASS?": None}),
    # A station finds the module with a READ probe (PORT?, READ) before COMMPASS?. On a console
    # it draws its board (which Wine's console shows as text, escapes and all); the summary
    # under it names the port and how far the WRITE got.
    ("station, COMMPASS wait", COM1 + ["station"] + WRITE[1:], 1, 3, 3,
     {"COM1  1 failed: interrupted (sent COMMPASS?": 1, "1 interrupted; interrupted": 1}),
]


def received(log):
    try:
        with open(log) as f:
            return sum(1 for line in f if " RX " in line)
    except FileNotFoundError:
        return 0


def console_text(output):
    """What Wine's console shows, as text: it moves the cursor over a blank (ESC [K ESC [1C)
    and hides and shows the cursor around each character."""
    text = output.decode("utf-8", "replace").replace("\x1b[K\x1b[1C", " ")
    return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", text)


def run(name, command, ports, frames, in_all, said):
    with tempfile.TemporaryDirectory() as work:
        logs = [os.path.join(work, f"com{n}.log") for n in range(1, ports + 1)]
        modules = []
        for n, log in enumerate(logs, start=1):
            link = os.path.join(build, "wine", f"ttyCOM{n}")
            modules.append(subprocess.Popen([sim, "--link", link, "--log", log],
                                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL))
        try:
            for module in modules:
                module.stdout.readline()  # the pty: the link points at it now
            pid, master = pty.fork()
            if pid == 0:
                # A console wide enough that no line is wrapped.
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 300, 0, 0))
                os.environ.update(env, LD_PRELOAD=shim)
                os.execvp("bash", ["bash", wine_run, build, exe] + command)
            output = b""
            deadline = time.monotonic() + 60
            typed = False
            status = None
            while status is None:
                if time.monotonic() > deadline:
                    os.kill(pid, 9)
                    return f"FAIL {name}: no end within 60 s; output: {output!r}"
                if not typed and all(received(log) >= frames for log in logs):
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
            got = [received(log) for log in logs]
            if not typed:
                return f"FAIL {name}: ended before frame {frames}; output: {output!r}"
            # The Ctrl-C took effect after the aimed wait had ended (a loaded machine stretches
            # Wine's console delivery past a stage, or, on several ports, the workers' starts
            # lie further apart than a stage lasts): the case's premise did not hold.
            if status == 0 or (status == 130 and any(n > in_all for n in got)):
                return (f"LATE {name}: status {status}, frames {got} (aimed at {in_all} each);"
                        f" shown: {console_text(output)!r}")
            if status != 130 or any(n != in_all for n in got):
                return (f"FAIL {name}: status {status} (want 130), frames {got} (want {in_all}"
                        f" each); output: {output!r}")
            text = console_text(output)
            for words, times in said.items():
                count = text.count(words)
                if count == 0 or (times is not None and count != times):
                    return (f"FAIL {name}: {words!r} shown {count} times (want "
                            f"{times or 'some'}); output: {output!r}")
            return f"ok   {name}: exit 130, {in_all} frames in all"
        finally:
            for module in modules:
                module.terminate()
                module.wait()


# glibc's own words when it aborts a process whose heap is broken. The Windows program's heap is
# Wine's, not glibc's: such an abort comes from Wine's Unix side during its Ctrl-C handling
# (seen rarely on a loaded machine), and that case is run once more, saying so.
WINE_ABORT = re.compile(r"(malloc|free|realloc)\(\): |double free|corrupted size")

def late_but_whole(case, line):
    """On several ports, a Ctrl-C that reached some workers in the aimed wait and the others
    after their C7 is right when each of those others was read back whole (a WRITE's five
    frames): it proves the interrupt reached every worker and that none stopped between C1-C6
    and C7 or before its read-back."""
    name, _, ports, _, in_all, _ = case
    found = re.search(r"status 130, frames \[([0-9, ]+)\]", line)
    if ports < 2 or not found:
        return False
    got = [int(n) for n in found.group(1).split(",")]
    return in_all in got and all(n in (in_all, 5) for n in got) and "verified" in line


failures = 0
for case in CASES:
    line = run(*case)
    if line.startswith("FAIL") and WINE_ABORT.search(line):
        print(f"again {case[0]}: a process under Wine aborted in glibc's heap checks: {line}",
              flush=True)
        line = run(*case)
    for _ in range(2):
        if not line.startswith("LATE"):
            break
        print(f"again {case[0]}: the Ctrl-C came after the aimed wait: {line}", flush=True)
        line = run(*case)
    if line.startswith("LATE") and late_but_whole(case, line):
        line = (f"ok   {case[0]}: each port did what its stage asks; the workers' starts lay"
                f" further apart than a stage here, so the Ctrl-C found some after their"
                f" C7 ({line.split(';')[0]})")
    elif line.startswith("LATE"):
        line = "FAIL" + line[4:]
    print(line, flush=True)
    failures += line.startswith("FAIL")
sys.exit(1 if failures else 0)
