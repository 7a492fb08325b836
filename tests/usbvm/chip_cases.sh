# The cases of the bridge-chip stage, run inside the guest by guest_main (sh, as root): the
# bridges technicians own, each on the guest's own software USB bus (tests/usbvm/gadget_lib.sh)
# and driven by the kernel's real driver for it: CDC-ACM (cdc_acm), CH340 (ch341), CP2102
# (cp210x), PL2303TA and PL2303G (pl2303). Each bridge's line goes to a module double of its
# own (orvane-sim, in the guest). Each case prints "ok: ..." or "FAIL: ..."; the exit status is
# the number of failures. The window's removal case runs on the CH340.
set -u
export BRIDGE_KIND=gadget
. "$ORVANE_SRC/tests/usbvm/guest_lib.sh"
. "$ORVANE_SRC/tests/usbvm/bridge_checks.sh"
chip=$ORVANE_SRC/tests/usbvm/bridge_chip.py

echo "not proved here: line pacing (the emulated chips pass bytes on at once, whatever the"
echo "baud rate), modem inputs (CTS, DSR, RI and DCD stay inactive), a chip acting on XON/XOFF"
echo "(the flow control the driver gives it is recorded, not carried out)"

# settings_ok <bridge> <JSON lines>: every line 9600 (a divisor rate within 0.5 %) 8N2 with
# no flow control; at least one line.
settings_ok() {
    [ -n "$2" ] && echo "$2" | /usr/bin/python3 -c '
import json, sys
for text in sys.stdin:
    s = json.loads(text)
    if not (abs(s["baud"] - 9600) <= 48 and s["data"] == 8 and s["parity"] == "none"
            and s["stop"] == 2 and s.get("flow", "none") == "none"):
        sys.exit("not 9600 8N2 without flow control: " + text.strip())'
}

# line_settings <bridge> <kind> <chip log>: the port as another program left it (software and
# hardware flow control on), then a READ: what the chip got while the READ's frames went out.
line_settings() {
    local bridge=$1 kind=$2 log=$3 mark left got problem
    mark=$(wc -l <"$log")
    stty -F "$BRIDGE_TTY" ixon ixoff crtscts
    left=$(tail -n +$((mark + 1)) "$log" | grep -c '"flow": "\(xon/xoff\|rts/cts\)"')
    if [ "$kind" = ch340 ]; then
        echo "[$(up)] ($bridge: the ch341 driver gives the chip no flow control to switch on)"
    elif [ "$left" -gt 0 ]; then
        ok "$bridge: another program's flow control reached the chip"
    else
        fail "$bridge: stty's flow control never reached the chip (the check would prove nothing)"
    fi
    mark=$(wc -l <"$log")
    ctl read >/dev/null 2>&1 || fail "$bridge: READ for the line settings"
    got=$(/usr/bin/python3 "$chip" line-settings "$log" --after "$mark")
    if problem=$(settings_ok "$bridge" "$got" 2>&1); then
        ok "$bridge: the chip was at 9600 8N2, no flow control, for every frame: $(echo "$got" | head -n 1)"
    else
        fail "$bridge: line settings: ${problem:-no frame went out} $got"
    fi
}

# acm_line_settings <bridge>: as line_settings, read off usbmon (a CDC-ACM device keeps its
# line coding to itself). cdc_acm sends no flow control, whatever the port's flags say.
acm_line_settings() {
    local bridge=$1 capture=/tmp/usbmon.txt cat_pid got problem bus
    mountpoint -q /sys/kernel/debug || mount -t debugfs none /sys/kernel/debug
    modprobe usbmon
    bus=$(cat "$(readlink -f "/sys/class/tty/${BRIDGE_TTY#/dev/}/device")/../busnum")
    cat "/sys/kernel/debug/usb/usbmon/${bus}u" >"$capture" &
    cat_pid=$!
    stty -F "$BRIDGE_TTY" ixon ixoff crtscts
    ctl read >/dev/null 2>&1 || fail "$bridge: READ for the line settings"
    kill "$cat_pid"
    wait "$cat_pid" 2>/dev/null
    got=$(/usr/bin/python3 "$chip" usbmon-line-coding "$capture" | tail -n 1)
    if problem=$(settings_ok "$bridge" "$got" 2>&1); then
        ok "$bridge: SET_LINE_CODING 9600 8N2 (usbmon): $got"
    else
        fail "$bridge: line coding: ${problem:-none seen}"
    fi
}

# bridge <kind> <name> <tty> <vendor id> <product id>
bridge() {
    local kind=$1 name=$2 sim_pid pty log=/tmp/chip-$1.log out json
    export BRIDGE_TTY=$3 FRAMES_LOG=/tmp/frames-$1.log
    : >"$FRAMES_LOG"
    : >"$log"
    "$bin/orvane-sim" --no-pace --log "$FRAMES_LOG" >/tmp/sim-$kind.txt 2>&1 &
    sim_pid=$!
    guest_wait 30 test -s /tmp/sim-$kind.txt || { fail "$name: no module double"; return; }
    pty=$(head -n 1 /tmp/sim-$kind.txt)
    if ! gadget_start "$kind" "$pty" "$log" || ! replug; then
        fail "$name: no $BRIDGE_TTY: $(cat /tmp/gadget-$kind.out 2>/dev/null)"
        gadget_stop
        kill "$sim_pid"
        return
    fi
    ok "$name: $BRIDGE_TTY on its kernel driver ($(basename "$(readlink -f "/sys/class/tty/${BRIDGE_TTY#/dev/}/device/driver")"))"

    out=$("$bin/orvanectl" ports 2>&1)
    json=$("$bin/orvanectl" ports --json 2>&1)
    echo "$out"
    case $json in *"\"vendorId\":\"$4\""*"\"productId\":\"$5\""*)
        ok "$name: ports shows $BRIDGE_TTY as $4:$5" ;;
        *) fail "$name: ports --json: $json" ;; esac

    if [ "$kind" = acm ]; then acm_line_settings "$name"; else line_settings "$name" "$kind" "$log"; fi
    check_exchanges "$name"
    check_unplugs "$name"
    check_permissions "$name"
    if [ "$kind" = ch340 ]; then
        if bash "$ORVANE_SRC/tests/usbvm/window_case.sh"; then
            ok "$name: the window: one removal box each time, then OPEN and READ work again"
        else
            fail "$name: the window (above)"
        fi
    fi
    gadget_stop
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
    guest_wait 20 bridge_gone || fail "$name: $BRIDGE_TTY stays after the bridge went"
}

bridge acm "CDC-ACM" /dev/ttyACM0 0483 5740
bridge ch340 "CH340" /dev/ttyUSB0 1a86 7523
bridge cp2102 "CP2102" /dev/ttyUSB0 10c4 ea60
bridge pl2303 "PL2303TA" /dev/ttyUSB0 067b 2303
bridge pl2303g "PL2303G" /dev/ttyUSB0 067b 2303
echo "cases: $failures failed"
exit "$failures"
