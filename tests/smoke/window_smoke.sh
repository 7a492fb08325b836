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

source "$(dirname "$0")/smoke_lib.sh"

"$bin/orvane-sim" --no-pace --log "$log" --exec -- "$bin/orvane" --control-map "$map" \
    >"$work/out.txt" 2>&1 &
sim_pid=$!

wait_for_window
step "window up"

exercise_read_write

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
expect_program_end
step "CLOSE ended the program; passed"
