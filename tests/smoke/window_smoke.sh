#!/usr/bin/env bash
# The window on a real X server, driven the way a person drives it: pointer clicks and key
# presses go through the X server (xdotool), and what reaches the module is read from the
# simulator's frame log. Runs itself under its own Xvfb display.
#
#   window_smoke.sh <bin-dir> [screenshot.png]
#
# Needs xvfb-run (Debian xvfb) and xdotool; ImageMagick's import only for the screenshot.
set -euo pipefail

bin=$1
shot=${2:-}
if [ -z "${ORVANE_SMOKE_DISPLAY_READY:-}" ]; then
    exec env ORVANE_SMOKE_DISPLAY_READY=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        bash "$0" "$@"
fi

work=$(mktemp -d)
sim_pid=
cleanup() {
    if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then kill "$sim_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
log=$work/frames.log
map=$work/controls.txt

fail() {
    echo "window smoke: FAIL: $*" >&2
    echo "--- frame log" >&2; cat "$log" >&2 2>/dev/null || true
    echo "--- program output" >&2; cat "$work/out.txt" >&2 2>/dev/null || true
    exit 1
}
step() { echo "window smoke: [${SECONDS}s] $*"; }

# wait_for <what> <command...>: runs the command until it succeeds, for at most 20 s.
wait_for() {
    local what=$1; shift
    local deadline=$((SECONDS + 20))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
        sleep 0.05
    done
}

# Frames the module received, by their hex bytes.
PORT_Q="01 50 4f 52 54 3f 03 04"
READ_CMD="01 52 45 41 44 03 04"
COMMPASS_Q="01 43 4f 4d 4d 50 41 53 53 3f 03 04"
C7_START="01 43 37"
SUCCESS="01 53 55 43 43 45 53 53 03 04"
count() { grep -c -- "$1" "$log" 2>/dev/null || true; }
at_least() { [ "$(count "$1")" -ge "$2" ]; }

# The centre of a control, by id, from the program's control map.
centre() { awk -v id="$1" '$1 == id { printf "%d %d", $2 + $4 / 2, $3 + $5 / 2 }' "$map"; }
click() {
    local xy; xy=$(centre "$1")
    [ -n "$xy" ] || fail "control $1 is not in the control map"
    # shellcheck disable=SC2086
    xdotool mousemove $xy click 1
}
IDCANCEL=2 IDC_BTN_OPEN=1000 IDC_BTN_CLOSE_PORT=1002 IDC_BTN_READ=1005 IDC_BTN_WRITE=1006

box() { xdotool search --onlyvisible --name '^orvane$' 2>/dev/null | head -n 1; }
has_box() { [ -n "$(box)" ]; }
no_box() { [ -z "$(box)" ]; }
dismiss_box() {
    wait_for "the message box" has_box
    xdotool windowfocus --sync "$(box)" key Return
    wait_for "the message box to close" no_box
}

"$bin/orvane-sim" --no-pace --log "$log" --exec -- "$bin/orvane" --control-map "$map" \
    >"$work/out.txt" 2>&1 &
sim_pid=$!

main_window() { xdotool search --onlyvisible --name '^Orvane V1\.0$' 2>/dev/null | head -n 1; }
has_main() { [ -n "$(main_window)" ] && [ -s "$map" ]; }
wait_for "the window" has_main
step "window up"

click $IDC_BTN_OPEN
click $IDC_BTN_READ
wait_for "READ's frames after clicks on OPEN and READ" at_least "RX $READ_CMD" 1
at_least "RX $PORT_Q" 1 || fail "no PORT query before READ"
dismiss_box
step "OPEN and READ [F1] by pointer: frames sent, result box shown"

click $IDC_BTN_WRITE
wait_for "WRITE's frames after a click on WRITE" at_least "TX $SUCCESS" 1
at_least "RX $COMMPASS_Q" 1 || fail "no COMMPASS query"
at_least "RX $C7_START" 1 || fail "no C7 frame"
step "WRITE [F2] by pointer: the module confirmed"

# F1 does nothing while WRITE still waits; pressed until READ runs, it also shows when the
# WRITE has ended.
f1_gives_read() {
    xdotool windowfocus --sync "$(main_window)" key F1
    at_least "RX $READ_CMD" 2
}
wait_for "READ's frame after the F1 key" f1_gives_read
dismiss_box
step "F1 key: READ ran"

if [ -n "$shot" ]; then
    import -window root "$shot" || true
fi

# CLOSE port, then OPEN and READ again: a click that missed CLOSE would leave READ dead.
click $IDC_BTN_CLOSE_PORT
click $IDC_BTN_OPEN
click $IDC_BTN_READ
wait_for "READ after CLOSE port and OPEN" at_least "RX $READ_CMD" 3
dismiss_box
step "CLOSE port, OPEN again, READ: works"

click $IDCANCEL
status=0
wait "$sim_pid" || status=$?
sim_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
step "CLOSE ended the program; passed"
