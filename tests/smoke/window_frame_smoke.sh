#!/usr/bin/env bash
# The window's frame under a real window manager (Openbox on its own Xvfb display): the
# window asks for no maximise function or button, and when the window manager maximises it
# anyway (as a title-bar double-click or a button of its own does, here through the EWMH
# request wmctrl sends) it goes back to its normal size and place, so the banner never spreads
# over the groups.
#
#   window_frame_smoke.sh <bin-dir>
#
# Needs xvfb-run, openbox, wmctrl, xprop (x11-utils) and xdotool.
set -euo pipefail

bin=$1
source "$(dirname "$0")/smoke_lib.sh"
on_own_display "$0" "$@"

sim_pid=
wm_pid=
smoke_scratch sim_pid wm_pid
log=$work/frames.log
map=$work/controls.txt

openbox --sm-disable >"$work/wm.txt" 2>&1 &
wm_pid=$!
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for "the window manager" wm_up

"$bin/orvane-sim" --no-pace --log "$log" --exec -- "$bin/orvane" --control-map "$map" \
    >"$work/out.txt" 2>&1 &
sim_pid=$!
wait_for_window
w=$(main_window)
step "window up under Openbox"

# _MOTIF_WM_HINTS: flags, functions, decorations, ... (functions: 0x10 maximise; decorations:
# 0x40 the maximise button).
read -r _ functions decorations _ < <(xprop -id "$w" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')
(( (functions & 0x10) == 0 )) || fail "the window offers the maximise function ($functions)"
(( (decorations & 0x40) == 0 )) || fail "the window asks for a maximise button ($decorations)"
step "no maximise function or button asked for"

geometry() { xdotool getwindowgeometry "$w" | sed -n 's/^ *Geometry: //p'; }
state() { xprop -id "$w" _NET_WM_STATE; }
normal=$(geometry)
wmctrl -i -r "$w" -b add,maximized_vert,maximized_horz
# The window manager takes requests in order: once the second one shows, the first was handled.
wmctrl -i -r "$w" -b add,above
above() { state | grep -q _NET_WM_STATE_ABOVE; }
wait_for "the window manager to handle the requests" above
back_to_normal() { ! state | grep -q MAXIMIZED && [ "$(geometry)" = "$normal" ]; }
wait_for "the window to come back to its normal size ($normal)" back_to_normal
step "maximised by the window manager: back to $normal"

click $IDCANCEL
expect_program_end
step "CLOSE ended the program"
