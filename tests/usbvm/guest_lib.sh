# Sourced by the guest's case scripts (tests/usbvm/): the bridge under test, its unplug and
# re-plug, and the module double's frame count.
#   BRIDGE_TTY   the bridge's terminal (default /dev/ttyUSB0)
#   BRIDGE_KIND  qemu (QEMU's usb-serial, pulled through QEMU's monitor by the host's relay) or
#                gadget (a bridge on the guest's own software bus, tests/usbvm/gadget_lib.sh)
#   FRAMES_LOG   the module double's frame log (default /mnt/frames.log)
BRIDGE_TTY=${BRIDGE_TTY:-/dev/ttyUSB0}
BRIDGE_KIND=${BRIDGE_KIND:-qemu}
FRAMES_LOG=${FRAMES_LOG:-/mnt/frames.log}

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
bridge_gone() { [ ! -e "$BRIDGE_TTY" ]; }
bridge_present() { [ -c "$BRIDGE_TTY" ]; }
# unplug [device id]: pulls the bridge (or, of QEMU's, the other one: bridge2) out; false when
# its tty stays.
unplug() {
    local id=${1:-bridge}
    if [ "$BRIDGE_KIND" = gadget ]; then
        gadget_unplug && guest_wait 20 bridge_gone
    elif [ "$id" = bridge ]; then
        monitor "device_del $id" && guest_wait 20 bridge_gone
    else
        monitor "device_del $id" && guest_wait 20 sh -c '[ ! -e /dev/ttyUSB1 ]'
    fi
}
# replug: the bridge back on its port (QEMU's with its serial); false when its tty does not
# come back.
replug() {
    if [ "$BRIDGE_KIND" = gadget ]; then
        gadget_plug
    else
        monitor "device_add usb-serial,id=bridge,bus=xhci.0,chardev=line,port=1,serial=ORV0001"
    fi && guest_wait 30 bridge_present && udevadm settle --timeout=30
}
frames() {
    local n
    n=$(grep -c ' RX ' "$FRAMES_LOG" 2>/dev/null)
    echo "${n:-0}"
}
# The software bus's plug and unplug.
if [ "$BRIDGE_KIND" = gadget ]; then
    . "$ORVANE_SRC/tests/usbvm/gadget_lib.sh"
fi
