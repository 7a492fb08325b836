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
source "$(dirname "$0")/smoke_lib.sh"
on_own_display "$0" "$@"

sim_pid=
module_pid=
smoke_scratch sim_pid module_pid

# start_window <simulator options...>: the window on a fresh simulated module.
start_window() {
    log=$work/frames-$RANDOM.log
    map=$work/controls-$RANDOM.txt
    "$bin/orvane-sim" --no-pace --log "$log" "$@" --exec -- "$bin/orvane" --control-map "$map" \
        >"$work/out.txt" 2>&1 &
    sim_pid=$!
    wait_for_window
}

start_window
step "window up"

exercise_read_write
select_all_and_type

if [ -n "$shot" ]; then
    import -window root "$shot" || true
fi

# CLOSE port, then OPEN and READ again: a click that missed CLOSE would leave READ dead.
reads=$(count "RX $READ_CMD")
click $IDC_BTN_CLOSE_PORT
click $IDC_BTN_OPEN
click $IDC_BTN_READ
wait_for "READ after CLOSE port and OPEN" at_least "RX $READ_CMD" $((reads + 1))
dismiss_box
step "CLOSE port, OPEN again, READ: works"

click $IDCANCEL
expect_program_end
step "CLOSE ended the program"

# A device that floods without end: the "buff full" box blocks nothing. Moved aside, as a
# person drags it off the dialog, it lets CLOSE (port) through; the port is let go and no box
# follows; then the dialog's CLOSE ends the program.
start_window --flood
click $IDC_BTN_OPEN
wait_for "the buff full box" has_box
pty=$(module_pty)
xdotool windowmove --sync "$(box)" 0 0
click $IDC_BTN_CLOSE_PORT
wait_for "the port to be let go while the box is up" port_is_free "$pty"
xdotool windowfocus --sync "$(box)" key Return
wait_for "the box to close" no_box
for _ in $(seq 20); do  # a watch for something that must not come, not a wait
    has_box && fail "a box came after the port was closed"
    sleep 0.05
done
click $IDCANCEL
expect_program_end
step "flood: CLOSE port worked under the box, no box followed, CLOSE ended the program"

# A WRITE started on COM1 (module A); during its COMMPASS? wait the port is closed, COM2
# (module B) chosen with the wheel and opened. The exchange sends nothing more: A got only the
# query, B gets nothing until the technician starts something on it.
log_b=$work/frames-b.log
"$bin/orvane-sim" --no-pace --log "$log_b" >"$work/sim-b.txt" 2>&1 &
module_pid=$!
wait_for "module B's pty" test -s "$work/sim-b.txt"
ORVANE_COM2=$(head -n 1 "$work/sim-b.txt") start_window
# (The wheel over the closed port list moves it to the next port.)
# shellcheck disable=SC2046
wheel_to_com2() { xdotool mousemove $(centre $IDC_COMBO_PORT) click 5; }
port_change_during_write "$log_b" wheel_to_com2
click $IDCANCEL
expect_program_end
kill "$module_pid"
wait "$module_pid" 2>/dev/null || true
module_pid=
step "port changed during WRITE's wait: A got only COMMPASS?, B nothing of the WRITE, then READ"

# SIGINT, SIGTERM and SIGHUP during an exchange: the port is let go the normal way, then the
# program ends with 128 + the signal. The module runs on (as another program holding the tty
# would), so exclusive mode left behind would show.
for signal in INT TERM HUP; do
    log=$work/frames-$RANDOM.log
    map=$work/controls-$RANDOM.txt
    rm -f "$work/sim.txt"
    "$bin/orvane-sim" --no-pace --silent --log "$log" >"$work/sim.txt" 2>&1 &
    module_pid=$!
    wait_for "the module's pty" test -s "$work/sim.txt"
    pty=$(head -n 1 "$work/sim.txt")
    ORVANE_COM1=$pty "$bin/orvane" --control-map "$map" >"$work/out.txt" 2>&1 &
    sim_pid=$!  # the program itself here
    wait_for_window
    click $IDC_BTN_OPEN
    click $IDC_BTN_READ
    wait_for "READ's PORT query" at_least "RX $PORT_Q" 1
    kill -s "$signal" "$sim_pid"
    expect_program_end $((128 + $(kill -l "$signal")))
    port_is_free "$pty" || fail "SIG$signal left the port held"
    kill "$module_pid"
    wait "$module_pid" || true
    step "SIG$signal during READ: port let go, status $((128 + $(kill -l "$signal")))"
done

# The same with READ's result box open: the box does not hold the program up. SIGPIPE (a
# closed pipe the program wrote to) ends nothing: the window stays, then CLOSE ends it.
for signal in INT TERM HUP PIPE; do
    log=$work/frames-$RANDOM.log
    map=$work/controls-$RANDOM.txt
    rm -f "$work/sim.txt"
    "$bin/orvane-sim" --no-pace --log "$log" >"$work/sim.txt" 2>&1 &
    module_pid=$!
    wait_for "the module's pty" test -s "$work/sim.txt"
    pty=$(head -n 1 "$work/sim.txt")
    ORVANE_COM1=$pty "$bin/orvane" --control-map "$map" >"$work/out.txt" 2>&1 &
    sim_pid=$!
    wait_for_window
    click $IDC_BTN_OPEN
    click $IDC_BTN_READ
    wait_for "READ's result box" has_box
    kill -s "$signal" "$sim_pid"
    if [ "$signal" = PIPE ]; then
        kill -0 "$sim_pid" || fail "SIGPIPE ended the window"
        dismiss_box
        click $IDCANCEL
        expect_program_end
        step "SIGPIPE with the box open: the window stayed, CLOSE ended it"
    else
        expect_program_end $((128 + $(kill -l "$signal")))
        port_is_free "$pty" || fail "SIG$signal with the box open left the port held"
        step "SIG$signal with READ's box open: the box closed, port let go, status $((128 + $(kill -l "$signal")))"
    fi
    kill "$module_pid"
    wait "$module_pid" || true
    module_pid=
done

# Without a display: one line that says so, status 1, no core dump.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/orvane" >"$work/nodisplay.txt" 2>&1 ||
    status=$?
[ "$status" -eq 1 ] || fail "without a display the status is $status"
[ "$(wc -l <"$work/nodisplay.txt")" -eq 1 ] && grep -q "no display found" "$work/nodisplay.txt" ||
    fail "without a display: $(cat "$work/nodisplay.txt")"
step "no display: one line, status 1; passed"
