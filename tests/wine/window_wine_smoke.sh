#!/usr/bin/env bash
# orvane.exe, the native Windows window, under Wine on its own Xvfb display, driven the way a
# person drives it: pointer clicks and keys through X (xdotool), with the frames read from the
# simulated module's log (COM1 is its pty). First the fonts the window gets (font_check.exe);
# then another program's window messages (the window must shrug them off), then OPEN, READ,
# WRITE, F1, the about box centred over the window; a flooding device's box that blocks nothing and comes once across CLOSE and OPEN; a
# bridge pulled out during READ gives the removal box; CLOSE ends the program.
#   window_wine_smoke.sh <win64-build-dir> <native orvane-sim> <pty modem shim .so> [shot.png]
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
sim_pid=
module_b=
cleanup() {
    if [ -n "$module_b" ] && kill -0 "$module_b" 2>/dev/null; then kill "$module_b" 2>/dev/null || true; fi
    if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then kill "$sim_pid" 2>/dev/null || true; fi
    window_server_give_back
    rm -rf "$work"
}
trap cleanup EXIT
describe_failure() {
    echo "--- windows on the display"
    local w
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        echo "$w $(xdotool getwindowname "$w" 2>/dev/null)"
    done
    echo "--- Wine's processes"
    ps -eo pid,stat,etime,args | grep -E '[w]ine|[.]exe' || true
}

# start_window <simulator options...>: the window on a fresh simulated module.
start_window() {
    log=$work/frames-$RANDOM.log
    map=$work/controls-$RANDOM.txt
    "$sim" --no-pace --link "$build/wine/ttyCOM1" --log "$log" "$@" --exec -- \
        env LD_PRELOAD="$shim" "$ORVANE_WINE" "$build/bin/orvane.exe" --control-map "$map" \
        >"$work/out.txt" 2>&1 &
    sim_pid=$!
    wait_for_window
}

# Tahoma's fallback for the Korean texts, as Windows links Tahoma to Gulim: set in the server
# this run's programs use (a new prefix's first update writes Wine's default links over any
# set earlier, and a killed server may not have saved them).
for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2"; do
    "$ORVANE_WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
        /v "$face" /t REG_MULTI_SZ /d 'NanumGothic.ttf,NanumGothic' /f </dev/null >>"$server_log" 2>&1
done
"$ORVANE_WINE" "$build/bin/font_check.exe" </dev/null >"$work/fonts.txt" 2>&1 ||
    fail "fonts: $(tr -d '\r' <"$work/fonts.txt")"
step "fonts: the dialog's is Tahoma, Korean text has glyphs, no label is clipped"
start_window
step "window up"
"$ORVANE_WINE" "$build/bin/send_messages.exe" </dev/null >>"$work/out.txt" 2>&1 ||
    fail "another program's messages: send_messages ended with status $?"
# The posted ones may still be in its queue when the last sent one is answered (a window takes
# sent messages first), and WM_APP+1 among them rewrites the control map: the window must be
# there, with its map, once they are taken.
wait_for "the window, after another program's messages" has_main
step "WM_USER+1..+8 and WM_APP+0..+16 from another program: the window lives on"
exercise_read_write
select_all_and_type
# The controls as a screen reader reads them (MSAA), connected: both CLOSE buttons shown.
"$ORVANE_WINE" "$build/bin/read_msaa.exe" </dev/null 2>&1 | tr -d '\r' >"$work/msaa.txt" ||
    fail "read_msaa: $(cat "$work/msaa.txt")"
msaa_has() { grep -q -- "$1" "$work/msaa.txt" || fail "MSAA: nothing like '$1': $(cat "$work/msaa.txt")"; }
msaa_has '|comport|Port$'
msaa_has '|baud-rate|Data rate$'
msaa_has '|Frequency|Seven digits in units of 100 Hz$'
msaa_has '|Status|'
msaa_has '|Progress|'
msaa_has '|Connection|$'
msaa_has '|Setting|$'
msaa_has '|CLOSE|Close the port$'
msaa_has '|CLOSE|Close the window$'
step "the controls' names and descriptions as a screen reader reads them (MSAA)"
# Each outcome is heard: the status line's value changes and live-region changes reach a
# screen reader's hook, and the value read back is the outcome.
# (Written as it comes: a filter in between would hold the lines back in its buffer.)
"$ORVANE_WINE" "$build/bin/read_msaa.exe" --status-events 60 </dev/null >"$work/heard.txt" 2>&1 &
listener=$!
heard() { tr -d '\r' <"$work/heard.txt" | grep -q -- "$1"; }
wait_for "the MSAA listener" heard '^listening$'
click $IDC_BTN_WRITE
wait_for "the WRITE's outcome heard" heard '^live|status bar|success$'
wait_for "the WRITE's value change heard" heard '^value|status bar|success$'
replace_frequency 123
click $IDC_BTN_WRITE
wait_for "the refused WRITE heard" heard '^live|status bar|<!> Data error$'
kill "$listener" 2>/dev/null || true
wait "$listener" 2>/dev/null || true
step "each outcome heard through MSAA: the status bar's value and live-region changes"
if [ -n "$shot" ]; then
    import -window "$(main_window)" "$shot" || true
fi
# The about box, from the system menu (Alt+Space; its last entry, above which Wine puts an
# "About Wine" of its own), is centred over the window.
windows_shown() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }
about() { xdotool search --onlyvisible --name '^Orvane 정보$' 2>/dev/null | head -n 1; }
about_up() {
    local shown; shown=$(windows_shown)
    xdotool windowfocus --sync "$(main_window)" key alt+space
    # Bounds that a Wine under emulation meets too (the 32-bit programs run in a guest on a
    # machine without 32-bit support).
    local deadline=$((SECONDS + 20))
    until [ "$(windows_shown)" -gt "$shown" ]; do  # the menu takes keys once it is up
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
    xdotool key Up Return
    deadline=$((SECONDS + 20))
    until [ -n "$(about)" ]; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}
tries=0
until about_up; do
    tries=$((tries + 1))
    [ "$tries" -lt 5 ] || fail "the about box did not open from the system menu"
    xdotool key Escape
done
centre_of() {
    xdotool getwindowgeometry "$1" |
        awk '/Position/ { split($2, p, ","); x = p[1]; y = p[2] }
             /Geometry/ { split($2, g, "x"); printf "%d %d", x + g[1] / 2, y + g[2] / 2 }'
}
read -r ax ay <<<"$(centre_of "$(about)")"
read -r mx my <<<"$(centre_of "$(main_window)")"
[ $((ax - mx)) -le 2 ] && [ $((mx - ax)) -le 2 ] && [ $((ay - my)) -le 2 ] &&
    [ $((my - ay)) -le 2 ] || fail "the about box's centre ($ax, $ay) is not the window's ($mx, $my)"
xdotool windowfocus --sync "$(about)" key Return
no_about() { [ -z "$(about)" ]; }
wait_for "the about box to close" no_about
step "about box centred over the window"

click $IDCANCEL
expect_program_end
step "CLOSE ended the program"

# A device that floods: the box blocks nothing; after CLOSE and OPEN with the box still up,
# the new port's full ring brings no second box; once the port is closed none follows.
start_window --flood
click $IDC_BTN_OPEN
wait_for "the buff full box" has_box
# (Centred on the screen, it leaves the port's CLOSE free: Wine keeps its own idea of where a
# window is, so it is not moved from outside.)
click $IDC_BTN_CLOSE_PORT
click $IDC_BTN_OPEN
for _ in $(seq 40); do  # a watch for something that must not come, not a wait
    [ "$(xdotool search --onlyvisible --name '^orvane$' | wc -l)" -le 1 ] ||
        fail "a second box came after CLOSE and OPEN"
    sleep 0.05
done
click $IDC_BTN_CLOSE_PORT
# Its OK, by pointer: the box runs on a thread of its own.
eval "$(xdotool getwindowgeometry --shell "$(box)")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 22)) click 1
wait_for "the buff full box to close" no_box
for _ in $(seq 20); do
    has_box && fail "a box came after the port was closed"
    sleep 0.05
done
click $IDCANCEL
expect_program_end
step "flood: one box across CLOSE and OPEN, none after CLOSE, CLOSE ended the program"

# A WRITE started on COM1 (module A); during its COMMPASS? wait the port is closed, COM2
# (module B) picked from the port list by pointer and opened. The exchange sends nothing more:
# A got only the query, B gets nothing until the technician starts something on it.
log_b=$work/frames-b.log
"$sim" --no-pace --link "$build/wine/ttyCOM2" --log "$log_b" >"$work/sim-b.txt" 2>&1 &
module_b=$!
wait_for "module B" test -s "$work/sim-b.txt"
start_window
# The drop-down list opens under the box; COM2 is its second line.
list_to_com2() {
    local cx cy cw ch before
    read -r cx cy cw ch <<<"$(tr -d '\r' <"$map" | awk -v id=$IDC_COMBO_PORT '$1 == id { print $2, $3, $4, $5 }')"
    before=$(windows_shown)
    xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2)) click 1
    list_is_down() { [ "$(windows_shown)" -gt "$before" ]; }
    wait_for "the port list to drop down" list_is_down
    xdotool mousemove $((cx + cw / 2)) $((cy + ch + 20)) click 1
}
port_change_during_write "$log_b" list_to_com2
click $IDCANCEL
expect_program_end
kill "$module_b"
wait "$module_b" 2>/dev/null || true
step "port changed during WRITE's wait: A got only COMMPASS?, B nothing of the WRITE, then READ"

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
