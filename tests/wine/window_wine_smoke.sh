#!/usr/bin/env bash
# orvane.exe, the native Windows window, under Wine on its own Xvfb display, driven the way a
# person drives it: pointer clicks and keys through X (xdotool), with the frames read from the
# simulated module's log (COM1 is its pty). OPEN, READ, WRITE, F1; then a bridge pulled out
# during READ gives the removal box; CLOSE ends the program.
#   window_wine_smoke.sh <win64-build-dir> <native orvane-sim> <pty modem shim .so> [shot.png]
set -euo pipefail
build=$(cd "$1" && pwd)
sim=$2
shim=$3
shot=${4:-}
if [ -z "${ORVANE_SMOKE_DISPLAY_READY:-}" ]; then
    exec env ORVANE_SMOKE_DISPLAY_READY=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        bash "$0" "$@"
fi
export WINEPREFIX=$build/wine/prefix WINEDEBUG=-all
server_log=$build/wine/server.log

# Wine's desktop process belongs to the server and keeps the display it started with: a
# server started for console programs has none, and one started here would keep this run's
# display after it is gone. So the window gets a server of its own; afterwards the stage's
# persistent server (tests/wine/wine_prefix.sh) comes back for the tests that follow.
stop_server() {
    wineserver -k >>"$server_log" 2>&1 || true
    wineserver -w >>"$server_log" 2>&1 || true
}
stop_server

work=$(mktemp -d)
sim_pid=
cleanup() {
    if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then kill "$sim_pid" 2>/dev/null || true; fi
    stop_server
    env -u DISPLAY bash "$(dirname "$0")/wine_prefix.sh" start "$build"
    rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/../smoke/smoke_lib.sh"

# start_window <simulator options...>: the window on a fresh simulated module.
start_window() {
    log=$work/frames-$RANDOM.log
    map=$work/controls-$RANDOM.txt
    "$sim" --no-pace --link "$build/wine/ttyCOM1" --log "$log" "$@" --exec -- \
        env LD_PRELOAD="$shim" wine "$build/bin/orvane.exe" --control-map "$map" \
        >"$work/out.txt" 2>&1 &
    sim_pid=$!
    wait_for_window
}

start_window
step "window up"
exercise_read_write
if [ -n "$shot" ]; then
    import -window root "$shot" || true
fi
click $IDCANCEL
expect_program_end
step "CLOSE ended the program"

# The bridge goes right after the PORT query: no reply can come, so the box is the removal's.
start_window --hang-up-after-frame 1
click $IDC_BTN_OPEN
click $IDC_BTN_READ
wait_for "the PORT query" at_least "RX $PORT_Q" 1
dismiss_box
step "bridge pulled out during READ: the removal box"
click $IDCANCEL
expect_program_end
step "passed"
