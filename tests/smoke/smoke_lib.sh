# Sourced by the smoke tests that drive a window on a real X server with xdotool. The caller
# sets: log (the simulator's live frame log), map (the program's control map), work (a scratch
# folder), and, optionally, sim_pid (the simulator running the program) and describe_failure
# (a function that prints more of what was going on when a check failed).

# on_own_display <script> [args...]: runs the calling smoke script again under an Xvfb display
# of its own, once (the second run finds ORVANE_SMOKE_DISPLAY_READY set and goes on). The
# server does not reset when its last client goes (-noreset): a script starts one window after
# another, and on a loaded machine the next one could meet the server in its reset and find no
# display.
on_own_display() {
    [ -z "${ORVANE_SMOKE_DISPLAY_READY:-}" ] || return 0
    exec env ORVANE_SMOKE_DISPLAY_READY=1 \
        xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
        bash "$@"
}

# smoke_scratch <pid variable...>: makes the scratch folder $work; at exit, ends the processes
# whose pids the named variables hold then, and removes $work.
smoke_scratch() {
    work=$(mktemp -d)
    smoke_pid_vars=("$@")
    trap smoke_cleanup EXIT
}
smoke_cleanup() {
    local var pid
    for var in "${smoke_pid_vars[@]}"; do
        pid=${!var:-}
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
    done
    rm -rf "$work"
}

fail() {
    echo "smoke: FAIL: $*" >&2
    echo "--- frame log" >&2; cat "${log:-/dev/null}" >&2 2>/dev/null || true
    echo "--- program output" >&2; cat "$work/out.txt" >&2 2>/dev/null || true
    if declare -F describe_failure >/dev/null; then describe_failure >&2 || true; fi
    exit 1
}
step() { echo "smoke: [${SECONDS}s] $*"; }

# wait_for <what> <command...>: runs the command until it succeeds, for at most
# $wait_seconds (30 unless set; a program's start on a busy machine may want more).
wait_for() {
    local what=$1; shift
    local deadline=$((SECONDS + ${wait_seconds:-30}))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
        sleep 0.05
    done
}

# Frames the module received (RX) or sent (TX), by their hex bytes.
PORT_Q="01 50 4f 52 54 3f 03 04"
READ_CMD="01 52 45 41 44 03 04"
COMMPASS_Q="01 43 4f 4d 4d 50 41 53 53 3f 03 04"
C7_START="01 43 37"
SUCCESS="01 53 55 43 43 45 53 53 03 04"
count() { grep -c -- "$1" "$log" 2>/dev/null || true; }
at_least() { [ "$(count "$1")" -ge "$2" ]; }

# The centre of a control, by id, from the program's control map ("id x y w h" lines).
centre() { awk -v id="$1" '$1 == id { printf "%d %d", $2 + $4 / 2, $3 + $5 / 2 }' "$map"; }
click() {
    local xy; xy=$(centre "$1")
    [ -n "$xy" ] || fail "control $1 is not in the control map"
    # shellcheck disable=SC2086
    xdotool mousemove $xy click 1
}
IDCANCEL=2 IDC_BTN_OPEN=1000 IDC_COMBO_PORT=1001 IDC_BTN_CLOSE_PORT=1002 IDC_EDIT_FREQ=1004
IDC_BTN_READ=1005 IDC_BTN_WRITE=1006

# Message boxes carry the program's name, "orvane", as their caption.
box() { xdotool search --onlyvisible --name '^orvane$' 2>/dev/null | head -n 1; }
has_box() { [ -n "$(box)" ]; }
no_box() { [ -z "$(box)" ]; }
dismiss_box() {
    wait_for "the message box" has_box
    xdotool windowfocus --sync "$(box)" key Return
    wait_for "the message box to close" no_box
}

main_window() { xdotool search --onlyvisible --name '^Orvane V1\.0$' 2>/dev/null | head -n 1; }
has_main() { [ -n "$(main_window)" ] && [ -s "$map" ]; }
wait_for_window() { wait_seconds=120 wait_for "the window" has_main; }

# F1 does nothing while an exchange still waits; pressed until READ number <n> runs, it also
# shows that the exchange before has ended.
f1_gives_read() {
    xdotool windowfocus --sync "$(main_window)" key F1
    at_least "RX $READ_CMD" "$1"
}

# Waits for the simulator (and so the program it ran) to end; fails unless the status is
# <expected> (0 unless given).
expect_program_end() {
    local expected=${1:-0} status=0
    wait "$sim_pid" || status=$?
    sim_pid=
    [ "$status" -eq "$expected" ] || fail "the program ended with status $status, not $expected"
}

# The simulated module's pty: the first line the simulator prints.
module_pty() { head -n 1 "$work/out.txt"; }

# The port was let go: its lock is free, and (as root, where exclusive mode does not bind)
# a user without privileges can open it.
port_is_free() {
    local pty=$1
    flock -n "$pty" true || return 1
    if [ "$(id -u)" -eq 0 ]; then
        chmod 0666 "$pty"
        runuser -u nobody -- sh -c "exec 3<>'$pty'" 2>/dev/null || return 1
    fi
}

# The common run of both windows: OPEN and READ [F1] by pointer (frames, the result box),
# WRITE [F2] by pointer (the module confirms), then the F1 key (READ again, its box).
exercise_read_write() {
    click $IDC_BTN_OPEN
    click $IDC_BTN_READ
    wait_for "READ's frames after clicks on OPEN and READ [F1]" at_least "RX $READ_CMD" 1
    at_least "RX $PORT_Q" 1 || fail "no PORT query before READ"
    dismiss_box
    step "OPEN and READ [F1] by pointer: frames sent, result box shown"

    click $IDC_BTN_WRITE
    wait_for "WRITE's frames after a click on WRITE [F2]" at_least "TX $SUCCESS" 1
    at_least "RX $COMMPASS_Q" 1 || fail "no COMMPASS query"
    at_least "RX $C7_START" 1 || fail "no C7 frame"
    step "WRITE [F2] by pointer: the module confirmed"

    wait_for "READ's frame after the F1 key" f1_gives_read 2
    dismiss_box
    step "F1 key: READ ran"

    # Keys during a wait: Space, Enter and Escape (which would press the focused button or
    # end the dialog) and F1/F2 (which would start an exchange) do nothing; the WRITE runs to
    # its end and the window stays. The keys are sent once the WRITE's COMMPASS? is out; on a
    # machine slow enough (an emulated guest under load) they can reach the window only after
    # its wait, and then F1 rightly starts a READ: that try proves nothing and is made again.
    # A window that kept the keys for after the wait would start that READ on every try.
    local reads writes successes try
    for try in 1 2 3; do
        reads=$(count "RX $READ_CMD")
        writes=$(count "RX $COMMPASS_Q")
        successes=$(count "TX $SUCCESS")
        click $IDC_BTN_WRITE
        wait_for "WRITE's COMMPASS query" at_least "RX $COMMPASS_Q" $((writes + 1))
        xdotool windowfocus --sync "$(main_window)" key space Return Escape F1 F2
        wait_for "the module's SUCCESS" at_least "TX $SUCCESS" $((successes + 1))
        has_main || fail "a key during the wait ended the program"
        if [ "$(count "RX $READ_CMD")" -eq "$reads" ]; then
            no_box || fail "a key during the wait opened a box"
            break
        fi
        [ "$try" -lt 3 ] || fail "F1 during the wait started a READ, three tries out of three"
        step "F1 reached the window after WRITE's wait (try $try): trying again"
        dismiss_box
    done
    wait_for "F1 to give a READ once the WRITE has ended" f1_gives_read $((reads + 1))
    dismiss_box
    step "Space, Enter, Escape, F1, F2 during WRITE's wait: nothing; WRITE ran to its end"
}

# The README's way to enter a frequency: Ctrl+A in the box selects the old value, the seven
# digits typed replace it, and WRITE programs them (the C7 frame carries F4097400).
# replace_frequency <text>: the frequency box's text selected with Ctrl+A and typed over.
replace_frequency() {
    click $IDC_EDIT_FREQ
    xdotool key ctrl+a
    xdotool type --delay 40 "$1"
}

select_all_and_type() {
    local successes
    successes=$(count "TX $SUCCESS")
    replace_frequency 4097400
    click $IDC_BTN_WRITE
    wait_for "the WRITE's SUCCESS" at_least "TX $SUCCESS" $((successes + 1))
    grep -q -- "RX $C7_START.* 46 34 30 39 37 34 30 30 " "$log" ||
        fail "Ctrl+A and typing did not replace the frequency: $(grep -- "RX $C7_START" "$log" | tail -n 1)"
    # F1 gives a READ only once the WRITE has ended.
    wait_for "F1 to give a READ once the WRITE has ended" f1_gives_read $(($(count "RX $READ_CMD") + 1))
    dismiss_box
    step "Ctrl+A in the frequency box, seven digits typed, WRITE: the module got them"
}

# port_change_during_write <module B's frame log> <function that picks COM2>: with the window
# open on COM1 (module A), a WRITE is started; during its COMMPASS? wait the port is closed,
# COM2 (module B) picked with the given function and opened. The exchange sends nothing more:
# A got only the query, B gets nothing of the WRITE, and a READ once it has ended goes to B.
port_change_during_write() {
    local log_b=$1 pick=$2
    click $IDC_BTN_OPEN
    click $IDC_BTN_WRITE
    wait_for "WRITE's COMMPASS query at module A" at_least "RX $COMMPASS_Q" 1
    click $IDC_BTN_CLOSE_PORT
    "$pick"
    click $IDC_BTN_OPEN
    read_on_b() {
        click $IDC_BTN_READ
        [ "$(grep -c -- "RX $READ_CMD" "$log_b" 2>/dev/null || true)" -ge 1 ]
    }
    wait_for "a READ on module B once the WRITE has ended" read_on_b
    dismiss_box
    at_least "RX $C7_START" 1 && fail "module A got C7 after its port was closed"
    grep -q -- "RX $COMMPASS_Q" "$log_b" && fail "module B got the WRITE's frames"
    [ "$(grep -c -- " RX " "$log_b")" -eq 2 ] || fail "module B got more than the READ: $(cat "$log_b")"
}
