#!/usr/bin/env bash
# The station window as an operator and a screen reader meet it, on a real X server under a
# window manager (Openbox on its own Xvfb display, its own session and accessibility bus): two
# simulated bridges that an operator plugs modules into, one of which keeps its old values.
# The tiles are read over AT-SPI (PASS on one, FAIL on the other, with their counts), F11 makes
# the window cover the screen, STOP is clicked where AT-SPI says it is, and the station stops
# the graceful way (every attempt in the record has its outcome; status 0).
#
#   station_window_smoke.sh <bin-dir> [screenshot.png]
#
# Needs xvfb-run, openbox, xdotool, dbus-run-session, at-spi2-core, python3-pyatspi; for the
# screenshot ImageMagick's import.
set -euo pipefail

bin=$(cd "$1" && pwd)
shot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/smoke_lib.sh"
on_own_display "$0" "$@"
if [ -z "${ORVANE_SMOKE_BUS_READY:-}" ]; then
    exec env ORVANE_SMOKE_BUS_READY=1 dbus-run-session -- bash "$0" "$@"
fi

station_pid= wm_pid= sim1= sim2= listener=
smoke_scratch station_pid wm_pid sim1 sim2 listener
log=$work/left.log

describe_failure() {
    echo "--- the window manager"; cat "$work/wm.txt" 2>/dev/null
    echo "--- the tree"; cat "$work/tree.txt" "$work/tree.err" 2>/dev/null
}
# The window manager, up before the window (as on a desktop); started again once if it ended
# at its start (on a loaded machine it once never showed up).
start_wm() {
    openbox --sm-disable >>"$work/wm.txt" 2>&1 &
    wm_pid=$!
}
wm_up() {
    if ! kill -0 "$wm_pid" 2>/dev/null && [ -z "${wm_restarted:-}" ]; then
        wm_restarted=1
        echo "(openbox ended at its start: started again)" >>"$work/wm.txt"
        start_wm
    fi
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
start_wm
wait_seconds=60 wait_for "the window manager" wm_up
/usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0)' 2>>"$work/bus.txt"

"$bin/orvane-sim" --no-pace --link "$work/left" --log "$work/left.log" --unplugged \
    --plug 500:on --swap 4700:1200 >"$work/sim1.txt" 2>&1 &
sim1=$!
"$bin/orvane-sim" --no-pace --link "$work/right" --log "$work/right.log" --unplugged \
    --plug 500:on --swap 4700:1200 --ignore-write >"$work/sim2.txt" 2>&1 &
sim2=$!
linked() { [ -L "$work/left" ] && [ -L "$work/right" ]; }
wait_for "the simulated bridges" linked
printf 'port,rate,freq,label\n%s,1200,4200000,left\n%s,1200,4200000,right\n' \
    "$work/left" "$work/right" >"$work/plan.csv"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
    "$bin/orvane-station" --plan "$work/plan.csv" --record "$work/record.jsonl" \
    >"$work/out.txt" 2>&1 &
station_pid=$!
station_window() { xdotool search --onlyvisible --name '^Orvane station$' 2>/dev/null | head -n 1; }
has_station() { [ -n "$(station_window)" ]; }
wait_for "the station window" has_station
step "station window up"

# Each change of a tile is heard: its new name comes as a name-changed event.
/usr/bin/python3 "$here/atspi_names.py" "$station_pid" "$work/listening" 60 >"$work/names.txt" \
    2>"$work/names.err" &
listener=$!
listening() { [ -f "$work/listening" ]; }
wait_for "the screen reader's listener" listening

# The tiles as a screen reader reads them (each tile's name says it all), once each has had a
# module: PASS or, once it is pulled, waiting with the last one's PASS; the same with FAIL.
read_tree() {
    /usr/bin/python3 "$here/atspi_tree.py" "$station_pid" >"$work/tree.txt" 2>"$work/tree.err" &&
        grep -Eq "^frame\|$work/left left: (PASS\. #[0-9]+ 1200 / 420\.0000 verified - replace the module|WAITING\. waiting for a module \(last: #[0-9]+ PASS\))\. [1-9][0-9]* passed, 0 failed\|" "$work/tree.txt" &&
        grep -Eq "^frame\|$work/right right: (FAIL\. #[0-9]+ verify failed: module holds 512 / 457\.5750.*|WAITING\. waiting for a module \(last: #[0-9]+ FAIL\))\. 0 passed, [1-9][0-9]* failed\|" "$work/tree.txt"
}
wait_seconds=60 wait_for "both tiles over AT-SPI, PASS and FAIL" read_tree
grep -Eq "^label\|Line: [1-9][0-9]* passed, [1-9][0-9]* failed\|" "$work/tree.txt" ||
    fail "the line's counts are not in the tree"
step "tiles read over AT-SPI: PASS, FAIL, the counts"
heard() { grep -Eq "^frame\|$work/left left: (PROGRAMMING|PASS)\. " "$work/names.txt"; }
wait_for "a tile's change heard over AT-SPI" heard
kill "$listener" 2>/dev/null || true
step "a tile's change heard: $(grep -c '^frame|' "$work/names.txt") name changes"

# F11: the window covers the screen.
w=$(station_window)
xdotool windowactivate --sync "$w" key F11
screen=$(xdotool getdisplaygeometry)
covers() {
    local width height
    eval "$(xdotool getwindowgeometry --shell "$(station_window)" | grep -E '^(WIDTH|HEIGHT)=')"
    [ "$WIDTH $HEIGHT" = "$screen" ]
}
wait_for "the window full screen ($screen)" covers
step "F11: full screen"
if [ -n "$shot" ]; then import -window root "$shot" || true; fi

# STOP, clicked where the screen reader says it is.
stop_at() { /usr/bin/python3 "$here/atspi_extents.py" "$station_pid" "push button" STOP; }
read -r x y width height < <(stop_at) || fail "no STOP button over AT-SPI"
xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
ended() { ! kill -0 "$station_pid" 2>/dev/null; }
wait_seconds=60 wait_for "the station to stop" ended
status=0
wait "$station_pid" || status=$?
station_pid=
[ "$status" -eq 0 ] || fail "orvane-station ended with $status after STOP"
attempts=$(grep -c '"entry":"attempt"' "$work/record.jsonl" || true)
operations=$(grep -c '"entry":"operation"' "$work/record.jsonl" || true)
[ "$attempts" -ge 2 ] && [ "$attempts" -eq "$operations" ] ||
    fail "the record has $attempts attempts and $operations outcomes"
pgrep -f -- "--plan $work/plan.csv" >/dev/null && fail "a station process outlived the window"
step "STOP: the station stopped, $operations operations recorded whole"

# The window killed (kill -9) while the station runs: the station stops too, the graceful way.
: >"$work/record.jsonl"
"$bin/orvane-station" --plan "$work/plan.csv" --record "$work/record.jsonl" \
    >"$work/out2.txt" 2>&1 &
station_pid=$!
wait_for "the station window again" has_station
recorded() { [ "$(grep -c '"entry":"attempt"' "$work/record.jsonl" || true)" -ge 1 ]; }
wait_seconds=60 wait_for "a module under way" recorded
kill -9 "$station_pid"
wait "$station_pid" 2>/dev/null || true
station_pid=
station_gone() { ! pgrep -f -- "--plan $work/plan.csv" >/dev/null; }
wait_seconds=60 wait_for "the station to stop with its window" station_gone
attempts=$(grep -c '"entry":"attempt"' "$work/record.jsonl" || true)
operations=$(grep -c '"entry":"operation"' "$work/record.jsonl" || true)
[ "$attempts" -eq "$operations" ] ||
    fail "after the window was killed the record has $attempts attempts, $operations outcomes"
step "the window killed: the station stopped with it, $operations operations recorded whole"
echo "station window smoke: passed"
