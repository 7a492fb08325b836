#!/usr/bin/env bash
# The programs on real USB serial bridges, in two QEMU guests (software emulation, no KVM
# needed) that run at once, each on this machine's programs as built and this machine's root
# (read-only, under an overlay):
#   qemu    QEMU's FTDI-type usb-serial device, driven by the guest kernel's own ftdi_sio and
#           reported by its udev, whose far end is a pseudo-terminal on this machine where the
#           simulated module answers. Unplug and re-plug are device_del and device_add on
#           QEMU's monitor, asked for from inside the guest through monitor_relay.py. A second
#           bridge, with a module of its own, stands for another USB device that a technician
#           unplugs. Cases: tests/usbvm/cases.sh.
#   chips   CDC-ACM, CH340, CP2102 and PL2303 (TA and G) bridges on the guest's own software
#           USB bus (dummy_hcd and a configfs gadget), driven by the kernel's cdc_acm, ch341,
#           cp210x and pl2303; the chips are emulated in user space (bridge_chip.py), each line
#           going to a module double in the guest. Cases: tests/usbvm/chip_cases.sh.
#
#   usb_bridge_stage.sh <native bin dir> <guest dir> [orvane .deb]
#
# The guest is made once under <guest dir> (make_guest.sh: Debian's kernel, udev and busybox,
# downloaded and unpacked there). Exit status: the number of failed cases (0: all passed).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
guest=$(mkdir -p "$2" && cd "$2" && pwd)
deb=${3:+$(cd "$(dirname "$3")" && pwd)/$(basename "$3")}
src=$(cd "$here/../.." && pwd)

bash "$here/make_guest.sh" "$guest"
work=$(mktemp -d)
helpers=()
cleanup() {
    for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

source "$here/host_lib.sh"

# QEMU's FTDI bridges: their modules on this machine, the monitor relay.
ftdi=$work/qemu
guest_share "$ftdi" cases.sh "ORVANE_BIN=$bin" "ORVANE_DEB=${deb:-}" "ORVANE_SRC=$src"
"$bin/orvane-sim" --no-pace --log "$ftdi/frames.log" >"$work/sim.txt" 2>&1 &
helpers+=($!)
"$bin/orvane-sim" --no-pace >"$work/other.txt" 2>&1 &
helpers+=($!)
until [ -s "$work/sim.txt" ] && [ -s "$work/other.txt" ]; do sleep 0.05; done
python3 "$here/monitor_relay.py" "$work/monitor.sock" "$ftdi" &
helpers+=($!)
guest_boot "$ftdi" 768 256m -device qemu-xhci,id=xhci \
    -chardev serial,path="$(head -n 1 "$work/sim.txt")",id=line \
    -device usb-serial,id=bridge,bus=xhci.0,chardev=line,port=1,serial=ORV0001 \
    -chardev serial,path="$(head -n 1 "$work/other.txt")",id=other \
    -device usb-serial,id=bridge2,bus=xhci.0,chardev=other,port=2,serial=ORV0002 \
    -monitor unix:"$work/monitor.sock",server=on,wait=off &
ftdi_guest=$!

chips=$work/chips
guest_share "$chips" chip_cases.sh "ORVANE_BIN=$bin" "ORVANE_SRC=$src"
guest_boot "$chips" 768 256m &
chips_guest=$!

wait "$ftdi_guest" "$chips_guest"
failed=0
guest_report "usb bridges, QEMU's FTDI bridge" "$ftdi" || failed=$((failed + $?))
guest_report "usb bridges, CDC-ACM, CH340, CP2102, PL2303" "$chips" || failed=$((failed + $?))
exit "$failed"
