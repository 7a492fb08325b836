# Sourced by the guest's case scripts (tests/usbvm/): QEMU's monitor through the host's relay,
# the bridge's unplug and re-plug, and the module's frame count (/mnt/frames.log).

# guest_wait <seconds> <command...>: runs the command until it succeeds; false after the time.
guest_wait() {
    local limit=$1
    shift
    local end=$(($(date +%s) + limit))
    until "$@"; do
        [ "$(date +%s)" -lt "$end" ] || return 1
        sleep 0.05
    done
}
# monitor <command>: a command to QEMU's monitor; false when no answer came.
monitor() {
    rm -f /mnt/answer
    echo "$1" >/mnt/request.tmp && mv /mnt/request.tmp /mnt/request
    guest_wait 20 test -e /mnt/answer
}
bridge_gone() { [ ! -e /dev/ttyUSB0 ]; }
bridge_present() { [ -c /dev/ttyUSB0 ]; }
# unplug [device id]: pulls the bridge (or the other one, bridge2) out; false when its tty stays.
unplug() {
    local id=${1:-bridge}
    monitor "device_del $id" || return 1
    if [ "$id" = bridge ]; then guest_wait 20 bridge_gone; else guest_wait 20 sh -c '[ ! -e /dev/ttyUSB1 ]'; fi
}
# replug: the bridge back on its port, with its serial; false when no ttyUSB0 comes.
replug() {
    monitor "device_add usb-serial,id=bridge,bus=xhci.0,chardev=line,port=1,serial=ORV0001" &&
        guest_wait 30 bridge_present && udevadm settle --timeout=30
}
frames() {
    local n
    n=$(grep -c ' RX ' /mnt/frames.log 2>/dev/null)
    echo "${n:-0}"
}
