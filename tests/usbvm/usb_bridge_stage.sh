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

# share <name> <cases script>: the guest's shared folder, with its main and its cases.
share() {
    local dir=$work/$1
    mkdir -p "$dir"
    cp "$here/guest_main.sh" "$dir/guest_main"
    {
        echo "export ORVANE_BIN='$bin'"
        echo "export ORVANE_DEB='${deb:-}'"
        echo "export ORVANE_SRC='$src'"
        echo ". '$here/$2'"
    } >"$dir/cases"
    echo "$dir"
}

# boot <share> [QEMU options...]: one guest (one vCPU boots fastest under emulation; the
# extracted kernel, quiet, no mitigations) until it powers off.
boot() {
    local dir=$1
    shift
    timeout --foreground 900 qemu-system-x86_64 -machine q35 -m 768 -smp 1 -nographic \
        -no-reboot -kernel "$guest/vmlinuz" -initrd "$guest/initrd" \
        -append "console=ttyS0 quiet loglevel=3 mitigations=off panic=-1" \
        -virtfs local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap \
        -virtfs local,path="$guest/layer",mount_tag=layer,security_model=none,readonly=on \
        -virtfs local,path="$dir",mount_tag=share,security_model=none \
        "$@" >"$dir/qemu.txt" 2>&1 || echo "QEMU ended with status $?" >>"$dir/qemu.txt"
}

# report <name> <share>: the guest's cases and its status (1 when it ran none).
report() {
    echo "=== usb bridges, $1"
    if [ -f "$2/out.txt" ]; then
        cat "$2/out.txt"
        return "$(cat "$2/status" 2>/dev/null || echo 1)"
    fi
    echo "usb bridge stage ($1): the guest ran no cases"
    tail -20 "$2/qemu.txt"
    return 1
}

# QEMU's FTDI bridges: their modules on this machine, the monitor relay.
ftdi=$(share qemu cases.sh)
"$bin/orvane-sim" --no-pace --log "$ftdi/frames.log" >"$work/sim.txt" 2>&1 &
helpers+=($!)
"$bin/orvane-sim" --no-pace >"$work/other.txt" 2>&1 &
helpers+=($!)
until [ -s "$work/sim.txt" ] && [ -s "$work/other.txt" ]; do sleep 0.05; done
python3 "$here/monitor_relay.py" "$work/monitor.sock" "$ftdi" &
helpers+=($!)
boot "$ftdi" -device qemu-xhci,id=xhci \
    -chardev serial,path="$(head -n 1 "$work/sim.txt")",id=line \
    -device usb-serial,id=bridge,bus=xhci.0,chardev=line,port=1,serial=ORV0001 \
    -chardev serial,path="$(head -n 1 "$work/other.txt")",id=other \
    -device usb-serial,id=bridge2,bus=xhci.0,chardev=other,port=2,serial=ORV0002 \
    -monitor unix:"$work/monitor.sock",server=on,wait=off &
ftdi_guest=$!

chips=$(share chips chip_cases.sh)
boot "$chips" &
chips_guest=$!

wait "$ftdi_guest" "$chips_guest"
failed=0
report "QEMU's FTDI bridge" "$ftdi" || failed=$((failed + $?))
report "CDC-ACM, CH340, CP2102, PL2303" "$chips" || failed=$((failed + $?))
exit "$failed"
