#!/usr/bin/env bash
# The window as a screen reader meets it on Linux: the program on its own Xvfb display and
# session bus, with the accessibility bus that at-spi2-core starts, its tree read over AT-SPI
# (pyatspi, as Orca reads it). Every control has a name that says what it is; the labels name
# their controls; the two CLOSE buttons have descriptions that tell them apart; the group boxes'
# names have no padding.
#
#   screen_reader_smoke.sh <bin-dir>
#
# Needs xvfb-run, dbus-run-session (dbus-bin), at-spi2-core and python3-pyatspi.
set -euo pipefail

bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/smoke_lib.sh"
on_own_display "$0" "$@"
if [ -z "${ORVANE_SMOKE_BUS_READY:-}" ]; then
    exec env ORVANE_SMOKE_BUS_READY=1 dbus-run-session -- bash "$0" "$@"
fi

sim_pid=
smoke_scratch sim_pid
log=$work/frames.log
map=$work/controls.txt

# The accessibility bus and its registry, up before the program starts (as a desktop session
# has them): the program joins the bus it finds at its start.
/usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0)' 2>>"$work/bus.txt"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
    "$bin/orvane-sim" --no-pace --log "$log" --exec -- "$bin/orvane" --control-map "$map" \
    >"$work/out.txt" 2>&1 &
sim_pid=$!
wait_for_window
program=$(pgrep -P "$sim_pid" -x orvane | head -n 1)  # the simulator's child, not another test's
click $IDC_BTN_OPEN  # connected: both CLOSE buttons are shown

# read_tree: the tree, once it shows the port's CLOSE (the click has been handled).
read_tree() {
    /usr/bin/python3 "$here/atspi_tree.py" "$program" >"$work/tree.txt" 2>"$work/tree.err" &&
        [ "$(grep -c '^push button|CLOSE|' "$work/tree.txt")" -eq 2 ]
}
describe_failure() { echo "--- tree"; cat "$work/tree.txt" "$work/tree.err" 2>/dev/null; }
wait_for "the tree over AT-SPI with both CLOSE buttons" read_tree
step "the window's tree read over AT-SPI"

has() { grep -qx -- "$1" "$work/tree.txt" || fail "no '$1' in the tree"; }
has_like() { grep -q -- "$1" "$work/tree.txt" || fail "nothing like '$1' in the tree"; }
has "push button|CLOSE|Close the port|"
has "push button|CLOSE|Close the window|"
has_like "^text|Frequency|.*|Frequency$"
has_like "^combo box|COM1|Port|comport$"
has_like "^combo box|512|Data rate|baud-rate$"
has_like "^status bar|Status|"
has_like "^progress bar|Progress|"
has_like "^panel|Connection|"
has_like "^panel|Setting|"
# Only a control of no name is a fault (labels, the banner's parts and the lists of the combo
# boxes aside).
unnamed=$(awk -F'|' '$2 == "" && $1 != "filler" && $1 != "list" && $1 != "list item" &&
    $1 != "menu" && $1 != "label"' "$work/tree.txt")
[ -z "$unnamed" ] || fail "controls with no name: $unnamed"
step "names, labels and descriptions as a screen reader speaks them"

# The outcome is heard: a WRITE's, and a refused WRITE's, text arrives as inserted text of the
# status bar, the way a screen reader is told (and the bar's text is the outcome). (A READ's
# outcome is its box, which a screen reader reads as a dialog.)
/usr/bin/python3 "$here/atspi_listen.py" "$program" "$work/listening" 60 >"$work/heard.txt" \
    2>"$work/listen.err" &
listener=$!
wait_for "the listener" test -e "$work/listening"
click $IDC_BTN_WRITE
heard() { grep -q -- "$1" "$work/heard.txt"; }
describe_failure() { echo "--- heard"; cat "$work/heard.txt" "$work/listen.err"; }
wait_for "the WRITE's outcome heard" heard '^status bar|Status|success|success$'
replace_frequency 123
click $IDC_BTN_WRITE
wait_for "the refused WRITE heard" heard '^status bar|Status|<!> Data error|<!> Data error$'
kill "$listener" 2>/dev/null || true
wait "$listener" 2>/dev/null || true
step "each outcome heard as the status bar's new text"

click $IDCANCEL
expect_program_end
step "passed"
