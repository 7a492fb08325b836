# The cases of the USB bridge stage, run inside the guest by guest_main (sh, as root). The
# bridge is QEMU's usb-serial (FTDI 0403:6001, driven by the guest kernel's ftdi_sio); its far
# end is a simulated module on this machine's side whose frame log is /mnt/frames.log. The
# host's programs run as they are: $ORVANE_BIN (orvanectl, orvane-sim) and, when given,
# $ORVANE_DEB (the Debian package), the sources in $ORVANE_SRC. Each case prints "ok: ..." or "FAIL: ..."; the exit status
# is the number of failures.
set -u
. "$ORVANE_SRC/tests/usbvm/guest_lib.sh"
. "$ORVANE_SRC/tests/usbvm/bridge_checks.sh"

# 1. Identity, as the kernel and udev report it.
udevadm settle --timeout=30
bridge_present || fail "no /dev/ttyUSB0 at start"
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

# 2. READ, WRITE with its read-back (and the record), byte-exact frames.
check_exchanges FTDI --record /tmp/record.jsonl
record=$(cat /tmp/record.jsonl 2>/dev/null)
case $record in *'0403'*'6001'*'ORV0001'*) ok "the record names the bridge" ;;
    *) fail "the record lacks the bridge's ids and serial: $record" ;; esac
if [ -x /usr/bin/python3 ] && problems=$(/usr/bin/python3 "$ORVANE_SRC/tests/support/check_schema.py" \
    "$ORVANE_SRC/docs/orvane-operation.schema.json" /tmp/record.jsonl 2>&1); then
    ok "the record's lines follow the schema"
else
    fail "the record against the schema: $problems"
fi

# 3. Unplug at each stage: the removal, nothing sent after it; then the same name again.
check_unplugs FTDI

# 4. Permissions as a technician has them.
check_permissions FTDI

# 5. The window on Xvfb, inside the guest: removals while idle, during READ and WRITE, and of
# the other bridge.
if bash "$ORVANE_SRC/tests/usbvm/window_case.sh"; then
    ok "the window: one removal box each time, then OPEN and READ work again"
else
    fail "the window (above)"
fi

# 6. The Debian package's files, placed where dpkg places them (unpacked over /, keeping the
# system's /lib -> usr/lib link as dpkg does: dpkg's own database takes over a minute to read
# over 9p under emulation), then its udev rule on a real bridge, and its station service.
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
        . "$ORVANE_SRC/tests/usbvm/station_service_case.sh"
        station_service_case
    else
        fail "unpacking the package: $(cat /tmp/dpkg.out)"
    fi
else
    echo "skipped: the Debian package (none given)"
fi
echo "cases: $failures failed"
exit "$failures"
