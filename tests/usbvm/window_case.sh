#!/usr/bin/env bash
# Inside the guest: the window on its own Xvfb display, its COM1 the USB bridge ($BRIDGE_TTY,
# tests/usbvm/guest_lib.sh), clicked through X. The bridge pulled out while the port is idle, during READ and during WRITE, and
# the other bridge pulled out while the port is open: each time one removal box (the udev
# notice and the port's hang-up may both come), then the disconnected state (a click on OPEN
# opens the port again and READ works). Exits non-zero on the first failure.
set -euo pipefail
source "$ORVANE_SRC/tests/usbvm/guest_lib.sh"
source "$ORVANE_SRC/tests/smoke/smoke_lib.sh"
on_own_display "$0" "$@"
bin=$ORVANE_BIN
sim_pid=
smoke_scratch sim_pid
log=$FRAMES_LOG
map=$work/controls.txt
wait_seconds=60  # the guest runs under emulation

ORVANE_COM1=$BRIDGE_TTY "$bin/orvane" --control-map "$map" >"$work/out.txt" 2>&1 &
sim_pid=$!  # the program itself
wait_for_window
click $IDC_BTN_OPEN

boxes() { xdotool search --onlyvisible --name '^orvane$' 2>/dev/null | wc -l; }
# one_removal_box <what> [<1: a READ's answer got through first>]: the removal box comes,
# stays the only one, and is dismissed. A READ whose answer got through before the bridge went
# (the emulator's unplug can take a second on a busy machine) may show its result box as well,
# before or after the removal box: then a second box may come within the READ's last stages,
# and is dismissed; a third never.
# dismiss_this_box: Return to the box up now, then wait until that box (by its window id) is
# gone; another box may come up meanwhile (a READ's box followed by the removal's).
dismiss_this_box() {
    local id
    id=$(box)
    [ -n "$id" ] || return 1
    xdotool windowfocus --sync "$id" key Return
    box_gone() { ! xdotool search --onlyvisible --name '^orvane$' 2>/dev/null | grep -qx "$id"; }
    wait_for "the message box $id to close" box_gone
}
one_removal_box() {
    local late=${2:-0}
    wait_for "the removal box ($1)" has_box
    for _ in $(seq 30); do  # a watch for a box beside it, which must not come; not a wait
        [ "$(boxes)" -le 1 ] || fail "$1: a second box beside the first"
        sleep 0.05
    done
    dismiss_this_box
    local watch=20 i
    [ "$late" -eq 1 ] && watch=100  # the READ's last stages, under emulation
    for i in $(seq "$watch"); do  # a watch for a box that must not come (or, late, may)
        if has_box; then
            [ "$late" -eq 1 ] || fail "$1: a second box"
            dismiss_this_box
            late=0
        fi
        sleep 0.05
    done
}
# open_and_read: OPEN (only in the disconnected state is OPEN under the pointer) and READ.
# READ is clicked until its frame comes: a click that lands before OPEN's handler has enabled
# READ (the guest runs under emulation) does nothing, and the frame comes well before the
# READ ends, so no second READ starts.
open_and_read() {
    local reads
    reads=$(count "RX $READ_CMD")
    click $IDC_BTN_OPEN
    read_after_open() {
        click $IDC_BTN_READ
        at_least "RX $READ_CMD" $((reads + 1))
    }
    wait_for "READ after OPEN ($1)" read_after_open
    dismiss_box
}

# What stood in the way, when a step failed: the windows shown (a box is "orvane"), the bridge,
# and who holds it.
describe_failure() {
    echo "--- windows shown"
    local w
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        echo "$w $(xdotool getwindowname "$w" 2>/dev/null)"
    done
    echo "--- the bridge"
    ls -l "$BRIDGE_TTY" 2>&1 || true
    echo "--- who holds it"
    local p
    for p in /proc/[0-9]*; do
        ls -l "$p/fd" 2>/dev/null | grep -q "${BRIDGE_TTY#/dev/}" && echo "${p#/proc/} $(cat "$p/comm" 2>/dev/null)"
    done
    return 0
}

# removal_during <what> [<button> <the frame that marks its wait>]: the bridge pulled out
# (during the exchange the button starts, once its frame has reached the module), one box,
# the bridge back, then OPEN and READ.
READ_ANSWER="TX 01 5a 45 5a 4f 5a 49 44"
removal_during() {
    local what=$1 button=${2:-} frame=${3:-} before answers
    answers=$(count "$READ_ANSWER")
    if [ -n "$button" ]; then
        before=$(count "RX $frame")
        click "$button"
        wait_for "the frame that marks $what" at_least "RX $frame" $((before + 1))
    fi
    unplug || fail "$what: the bridge did not go"
    # Did a READ's answer get through before the bridge went? Then its box comes too.
    local late=0
    [ "$(count "$READ_ANSWER")" -gt "$answers" ] && late=1
    [ "$late" -eq 1 ] && step "(the unplug came after the READ's answer: its box comes too)"
    one_removal_box "$what" "$late"
    replug || fail "$what: no re-plug"
    open_and_read "$what"
    step "bridge pulled out $what: one box, then OPEN and READ work"
}
removal_during "while idle"
removal_during "during READ" $IDC_BTN_READ "$PORT_Q"
removal_during "during WRITE" $IDC_BTN_WRITE "$COMMPASS_Q"

# Any USB device that goes counts as the removal (the watch does not ask which device it
# was): the other bridge pulled out while our port is open closes it the same way. (QEMU's
# bridges only: the software bus has one.)
if [ "$BRIDGE_KIND" = qemu ]; then
    unplug bridge2 || fail "the other bridge did not go"
    one_removal_box "the other bridge"
    open_and_read "the other bridge"
    step "the other bridge pulled out: one box, the port closed; OPEN and READ work"
fi

click $IDCANCEL
expect_program_end
step "passed"
