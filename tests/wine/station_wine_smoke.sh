#!/usr/bin/env bash
# orvane-station.exe, the Windows station window, under Wine on its own Xvfb display, with a
# COM port per simulated module (COM1 stores what it is given, COM2 confirms a WRITE and keeps
# its old values), driven the way an operator drives it: through X (xdotool) at the points of
# its control map. A tile per port with its label and result, read as a screen reader reads
# them (MSAA); STOP clicked: the window goes once the station has ended, every module
# recorded whole; a label typed into a tile's scan field goes with its module, and a screen
# reader's hook hears its tile change; F11 full screen and Escape back; the window killed: its
# station stops.
#   station_wine_smoke.sh <win-build-dir> <native orvane-sim> <pty modem shim .so> [shot.png]
set -euo pipefail
here=$(dirname "$0")
source "$here/../smoke/smoke_lib.sh"
on_own_display "$0" "$@"
source "$here/../../scripts/lib/wine.sh"
build=$(cd "$1" && pwd)
sim=$2
shim=$3
shot=${4:-}
source "$here/window_server.sh"
orvane_use_wine "$(orvane_build_arch "$build")"
window_server_own

work=$(mktemp -d)
source "$here/com_modules.sh"
window_pid=
cleanup() {
    if [ -n "$window_pid" ] && kill -0 "$window_pid" 2>/dev/null; then kill -9 "$window_pid" 2>/dev/null || true; fi
    stop_modules
    window_server_give_back
    rm -rf "$work"
}
trap cleanup EXIT
log=$work/com1.log
describe_failure() {
    echo "--- COM2's frames"; cat "$work/com2.log" 2>/dev/null || true
    echo "--- the record"; cat "$record" 2>/dev/null || true
    echo "--- screen readers' view, now"
    [ -z "$(station_window)" ] || { read_tiles; cat "$work/msaa.txt"; } 2>/dev/null || true
    echo "--- heard by a screen reader's hook"; cat "$work/heard.txt" 2>/dev/null || true
    echo "--- windows on the display"
    local w
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        echo "$w $(xdotool getwindowname "$w" 2>/dev/null)"
    done
    echo "--- Wine's processes"
    ps -eo pid,stat,etime,args | grep -E '[w]ine|[.]exe' || true
}

station_dir=$WINEPREFIX/drive_c/station
mkdir -p "$station_dir"
record=$station_dir/record.jsonl
map=$work/map.txt
winmap="Z:${map//\//\\}"
IDC_STOP=1001 IDC_SCAN=1200

station_window() { xdotool search --onlyvisible --name '^Orvane station$' 2>/dev/null | head -n 1; }
has_station() { [ -n "$(station_window)" ] && [ -s "$map" ]; }
# start_station <orvane-station arguments...>: the window, with its control map.
start_station() {
    rm -f "$map"
    env LD_PRELOAD="$shim" "$ORVANE_WINE" "$build/bin/orvane-station.exe" --control-map "$winmap" \
        "$@" >"$work/out.txt" 2>&1 &
    window_pid=$!
    wait_seconds=120 wait_for "the station window" has_station
}
# expect_window_end <status>: the window's process ends, with that status.
expect_window_end() {
    local status=0
    window_gone() { ! kill -0 "$window_pid" 2>/dev/null; }
    wait_seconds=60 wait_for "the window to end" window_gone
    wait "$window_pid" || status=$?
    window_pid=
    [ "$status" -eq "$1" ] || fail "the window ended with status $status, not $1"
}
records() { tr -d '\r' <"$record" 2>/dev/null | grep -c "$1" || true; }
no_station_running() { ! pgrep -f 'orvanectl[.]exe.*--plan C:.station.plan[.]csv' >/dev/null; }
read_tiles() {
    "$ORVANE_WINE" "$build/bin/read_msaa.exe" --window "Orvane station" </dev/null 2>&1 |
        tr -d '\r' >"$work/msaa.txt"
}
tile_says() { read_tiles; grep -q -- "$1" "$work/msaa.txt"; }

# ---- two bridges, a good module and one that keeps its old values ----------------------------
# (Each module stays in: its tile keeps its result, however slowly it is read.)
start_module 1 --unplugged --plug 500:on
start_module 2 --unplugged --plug 500:on --ignore-write
printf 'port,rate,freq,label\r\nCOM1,1200,4200000,left\r\nCOM2,1200,4200000,right\r\n' \
    >"$station_dir/plan.csv"
rm -f "$record"
start_station --plan 'C:\station\plan.csv' --record 'C:\station\record.jsonl'
step "window up with a tile per port"
passed_and_failed() {
    [ "$(records '"port":"COM1".*"outcome":"verified"')" -ge 1 ] &&
        [ "$(records '"entry":"operation".*"port":"COM2"')" -ge 1 ]
}
wait_seconds=120 wait_for "a module programmed on COM1 and one failed on COM2" passed_and_failed
wait_seconds=120 wait_for "COM1's tile to say PASS" tile_says \
    '|COM1 left: PASS. #1 1200 / 420.0000 verified - replace the module. 1 passed, 0 failed|'
wait_seconds=120 wait_for "COM2's tile to say FAIL" tile_says '|COM2 right: FAIL. #1 .*verify failed: module holds 512 / 457.5750.*0 passed, 1 failed|'
grep -q '|STOP|' "$work/msaa.txt" || fail "no STOP button for a screen reader"
step "tiles read over MSAA: COM1 left PASS, COM2 right FAIL"
[ -z "$shot" ] || import -window root "$shot"


click $IDC_STOP
expect_window_end 0
wait_for "the station to end with the window" no_station_running
attempts=$(records '"entry":"attempt"')
operations=$(records '"entry":"operation"')
[ "$attempts" -ge 2 ] && [ "$attempts" -eq "$operations" ] ||
    fail "STOP: $attempts attempts, $operations operations in the record"
step "STOP clicked: the window went once the station had ended; $operations modules recorded whole"
stop_modules

# ---- a scan typed into the tile's field -------------------------------------------------------
# The module comes only once its label is scanned and shown (the bridge, empty until then, is
# swapped for one with a module in it), however slowly the window starts.
start_module 1 --unplugged
printf 'port,rate,freq,label\r\nCOM1,1200,4200000,left\r\n' >"$station_dir/plan.csv"
rm -f "$record"
start_station --plan 'C:\station\plan.csv' --record 'C:\station\record.jsonl' --scan --modules 1
# A screen reader's hook hears the tile change as the module goes through.
"$ORVANE_WINE" "$build/bin/read_msaa.exe" --tile-events 300 </dev/null >"$work/heard.txt" 2>&1 &
listener=$!
heard() { tr -d '\r' <"$work/heard.txt" | grep -q -- "$1"; }
wait_seconds=60 wait_for "the MSAA listener" heard '^listening$'
click $((IDC_SCAN + 0))
xdotool type --delay 20 'W-0007'
xdotool key Return
scanned() { tile_says '|COM1 left: WAITING. waiting for module W-0007'; }
wait_seconds=120 wait_for "the tile to show the scan" scanned
stop_modules
start_module 1
scanned_and_verified() { [ "$(records '"unit":"W-0007".*"outcome":"verified"')" -eq 1 ]; }
wait_seconds=120 wait_for "the scanned module verified" scanned_and_verified
[ "$(records '"unit":"W-0007"')" -eq 2 ] || fail "the label is not in both record lines"
ended() { tile_says '|COM1 left: PASS. '; }
wait_seconds=120 wait_for "the tile to say PASS" ended
wait_seconds=120 wait_for "the tile's change to PROGRAMMING heard" heard '^name|COM1 left: PROGRAMMING. '
wait_seconds=120 wait_for "the tile's change to PASS heard" heard '^name|COM1 left: PASS. #1 W-0007 1200 / 420.0000 verified - replace the module'
kill "$listener" 2>/dev/null || true
wait "$listener" 2>/dev/null || true
xdotool windowfocus --sync "$(station_window)" key alt+F4
expect_window_end 0
step "a label typed into the tile's field went with its module, its tile's changes heard over MSAA; Alt+F4 closed the ended station"
stop_modules

# ---- the window killed ------------------------------------------------------------------------
start_module 1 --unplugged --plug 300:on --swap 4700:1200
printf 'port,rate,freq\r\nCOM1,1200,4200000\r\n' >"$station_dir/plan.csv"
rm -f "$record"
start_station --plan 'C:\station\plan.csv' --record 'C:\station\record.jsonl'
one_verified() { [ "$(records '"outcome":"verified"')" -ge 1 ]; }
wait_seconds=60 wait_for "a module verified" one_verified
# F11: the window covers the screen; Escape: it is a window again.
geometry() { xdotool getwindowgeometry --shell "$(station_window)" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr '\n' ' '; }
before=$(geometry)
xdotool windowfocus --sync "$(station_window)" key F11
full_screen() { [[ "$(geometry)" == *"WIDTH=1280 HEIGHT=1024"* ]]; }
wait_seconds=60 wait_for "full screen" full_screen
xdotool windowfocus --sync "$(station_window)" key Escape
windowed() { [ "$(geometry)" = "$before" ]; }
wait_seconds=60 wait_for "the window back where it was ($before) from full screen" windowed
step "F11 full screen, Escape back"
kill -9 "$window_pid"
wait "$window_pid" 2>/dev/null || true
window_pid=
wait_seconds=60 wait_for "the station to stop once its window was killed" no_station_running
attempts=$(records '"entry":"attempt"')
operations=$(records '"entry":"operation"')
[ "$attempts" -eq "$operations" ] ||
    fail "killed window: $attempts attempts, $operations operations in the record"
step "the window killed: its station stopped, every module recorded whole"
stop_modules
step "passed"
