# The cases of the USB bridge stage, run inside the guest by guest_main (sh, as root). The
# bridge is QEMU's usb-serial (FTDI 0403:6001, driven by the guest kernel's ftdi_sio); its far
# end is a simulated module on this machine's side whose frame log is /mnt/frames.log. The
# host's programs run as they are: $ORVANE_BIN (orvanectl, orvane-sim) and, when given,
# $ORVANE_DEB (the Debian package), the sources in $ORVANE_SRC. Each case prints "ok: ..." or "FAIL: ..."; the exit status
# is the number of failures.
set -u
bin=$ORVANE_BIN
failures=0
# Each line carries the guest's uptime, in seconds.
up() { cut -d' ' -f1 /proc/uptime; }
ok() { echo "[$(up)] ok: $*"; }
fail() { echo "[$(up)] FAIL: $*"; failures=$((failures + 1)); }
. "$ORVANE_SRC/tests/usbvm/guest_lib.sh"
wait_for() { guest_wait "$@"; }
gone() { bridge_gone; }
present() { bridge_present; }
ctl() { "$bin/orvanectl" --port /dev/ttyUSB0 "$@"; }

# 1. Identity, as the kernel and udev report it.
udevadm settle --timeout=30
present || fail "no /dev/ttyUSB0 at start"
ports=$("$bin/orvanectl" ports 2>&1)
json=$("$bin/orvanectl" ports --json 2>&1)
echo "$ports"
case $ports in *"/dev/ttyUSB0"*"QEMU"*"ORV0001"*) ok "ports lists ttyUSB0 with its maker and serial" ;;
    *) fail "ports: $ports" ;; esac
for field in '"vendorId":"0403"' '"productId":"6001"' '"manufacturer":"QEMU"' \
    '"product":"QEMU USB SERIAL"' '"serial":"ORV0001"'; do
    case $json in *"$field"*) ;; *) fail "ports --json lacks $field: $json" ;; esac
done
com=$(echo "$ports" | awk '/ttyUSB0/ { print $1; exit }')
[ -n "$com" ] && ok "ttyUSB0 is $com" || fail "no COM name for ttyUSB0"

# 2. READ, WRITE with its read-back, the record, byte-exact frames.
before=$(frames)
out=$(ctl read 2>&1); status=$?
[ "$status" -eq 0 ] && ok "READ: $out" || fail "READ ($status): $out"
out=$(ctl write --rate 1200 --freq 4200000 --record /tmp/record.jsonl 2>&1); status=$?
[ "$status" -eq 0 ] && ok "WRITE and read-back: $out" || fail "WRITE ($status): $out"
record=$(cat /tmp/record.jsonl 2>/dev/null)
case $record in *'0403'*'6001'*'ORV0001'*) ok "the record names the bridge" ;;
    *) fail "the record lacks the bridge's ids and serial: $record" ;; esac
if [ -x /usr/bin/python3 ] && problems=$(/usr/bin/python3 "$ORVANE_SRC/tests/support/check_schema.py" \
    "$ORVANE_SRC/docs/orvane-operation.schema.json" /tmp/record.jsonl 2>&1); then
    ok "the record's lines follow the schema"
else
    fail "the record against the schema: $problems"
fi
sent=$(tail -n +$((before + 1)) /mnt/frames.log | awk '$2 == "RX" { $1 = ""; $2 = ""; sub(/^  /, ""); print }')
want='01 50 4f 52 54 3f 03 04
01 52 45 41 44 03 04
01 43 4f 4d 4d 50 41 53 53 3f 03 04'
case $sent in "$want"*) ok "frames byte-exact at the module" ;; *) fail "frames: $sent" ;; esac
echo "$sent" | grep -q '^01 43 37 31 ' && ok "C7 with the 1200 code" || fail "no C7 for 1200: $sent"

# 3. Unplug at each stage: the removal, nothing sent after it; then the same name again.
# stage <name> <frames before the unplug> <orvanectl args...>
# The emulator's unplug can take longer than a stage on a busy machine: when the program has
# ended well before the bridge went, the stage was missed, and it is run again (five times at
# most).
stage() {
    local name=$1 at=$2
    shift 2
    local try status sent_then
    for try in 1 2 3 4 5; do
        local start; start=$(frames)
        ctl --trace "$@" >/tmp/stage.out 2>/tmp/stage.err &
        local program=$!
        reached() { [ "$(frames)" -ge $((start + at)) ]; }
        wait_for 30 reached || fail "$name: the module never got frame $at"
        unplug || fail "$name: ttyUSB0 is still there after the unplug"
        sent_then=$(frames)
        wait "$program"; status=$?
        [ "$status" -eq 0 ] && [ "$try" -lt 5 ] || break
        echo "[$(up)] ($name: the unplug came after the program had ended; again)"
        replug || fail "$name: no ttyUSB0 after the re-plug"
    done
    grep -q 'device removed' /tmp/stage.err &&
        [ "$status" -eq 3 ] && ok "$name: 'device removed', exit 3" ||
        fail "$name: exit $status: $(cat /tmp/stage.out /tmp/stage.err)"
    sleep 0.5  # a watch for frames that must not come, not a wait
    [ "$(frames)" -eq "$sent_then" ] || fail "$name: frames went out after the unplug"
    replug || fail "$name: no ttyUSB0 after the re-plug"
    out=$(ctl read 2>&1) && ok "$name: after the re-plug ttyUSB0 opens and READ works" ||
        fail "$name: READ after the re-plug: $out"
}
stage "READ, PORT? wait" 1 read
stage "READ, READ wait" 2 read
stage "WRITE, COMMPASS? wait" 1 write --rate 512 --freq 4575750 --no-verify
stage "WRITE, C7 wait" 3 write --rate 512 --freq 4575750 --no-verify
stage "WRITE, the read-back (its PORT? wait)" 4 write --rate 512 --freq 4575750

# 4. Permissions as a technician has them.
useradd -M -G dialout tech 2>/dev/null
useradd -M outsider 2>/dev/null
out=$(runuser -u tech -- "$bin/orvanectl" --port /dev/ttyUSB0 read 2>&1) &&
    ok "a user in dialout reads: $out" || fail "a user in dialout: $out"
"$bin/orvanectl" --port /dev/ttyUSB0 read >/dev/null 2>&1 &
holder=$!
held() { [ "$(frames)" -gt 0 ] && [ -n "$(ls -l /proc/$holder/fd 2>/dev/null | grep ttyUSB0)" ]; }
wait_for 10 held
out=$(runuser -u tech -- "$bin/orvanectl" --port /dev/ttyUSB0 read 2>&1); status=$?
[ "$status" -eq 3 ] && ok "a second opener is refused: $out" || fail "second opener ($status): $out"
wait "$holder"
out=$(runuser -u outsider -- "$bin/orvanectl" --port /dev/ttyUSB0 doctor 2>&1)
case $out in *dialout*) ok "doctor names the fix for a user outside dialout" ;;
    *) fail "doctor for a user outside dialout: $out" ;; esac

# 5. The window on Xvfb, inside the guest: removals while idle, during READ and WRITE, and of
# the other bridge.
if bash "$ORVANE_SRC/tests/usbvm/window_case.sh"; then
    ok "the window: one removal box each time, then OPEN and READ work again"
else
    fail "the window (above)"
fi

# 6. The Debian package's files, placed where dpkg places them (unpacked over /, keeping the
# system's /lib -> usr/lib link as dpkg does: dpkg's own database takes over a minute to read
# over 9p under emulation), then its udev rule on a real bridge.
if [ -n "${ORVANE_DEB:-}" ]; then
    if dpkg-deb --fsys-tarfile "$ORVANE_DEB" |
        tar -x --keep-directory-symlink -C / >/tmp/dpkg.out 2>&1; then
        udevadm control --reload
        unplug && replug || fail "the re-plug after placing the package's files"
        info=$(udevadm info -q property /dev/ttyUSB0)
        mode=$(stat -c '%G %a' /dev/ttyUSB0)
        [ "$mode" = "dialout 660" ] && ok "the package's rule: $mode" || fail "mode: $mode"
        case $info in *ID_MM_DEVICE_IGNORE=1*) ok "ModemManager leaves the bridge alone" ;;
            *) fail "no ModemManager tag: $info" ;; esac
    else
        fail "unpacking the package: $(cat /tmp/dpkg.out)"
    fi
else
    echo "skipped: the Debian package (none given)"
fi
echo "cases: $failures failed"
exit "$failures"
