#!/usr/bin/env bash
# The programs on a real USB serial bridge: a QEMU guest (software emulation, no KVM needed)
# with QEMU's FTDI-type usb-serial device, driven by the guest kernel's own ftdi_sio and
# reported by its udev, whose far end is a pseudo-terminal where the simulated module answers.
# Unplug and re-plug are device_del and device_add on QEMU's monitor, asked for from inside
# the guest through monitor_relay.py. The guest runs this machine's programs as built, on this
# machine's root (read-only, under an overlay); tests/usbvm/cases.sh holds the cases. A second
# bridge, with a module of its own, stands for another USB device that a technician unplugs.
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

bash "$here/make_guest.sh" "$guest"
work=$(mktemp -d)
share=$work/share
mkdir -p "$share"
module=
other=
relay=
cleanup() {
    for pid in $relay $module $other; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

cp "$here/guest_main.sh" "$share/guest_main"
cp "$here/cases.sh" "$share/cases.sh"
{
    echo "export ORVANE_BIN='$bin'"
    echo "export ORVANE_DEB='${deb:-}'"
    echo "export ORVANE_SRC='$(cd "$here/../.." && pwd)'"
    echo ". /mnt/cases.sh"
} >"$share/cases"

"$bin/orvane-sim" --no-pace --log "$share/frames.log" >"$work/sim.txt" 2>&1 &
module=$!
until [ -s "$work/sim.txt" ]; do sleep 0.05; done
pty=$(head -n 1 "$work/sim.txt")
# The other bridge's far end: a module too (a bridge whose far end is closed is not plugged in).
"$bin/orvane-sim" --no-pace >"$work/other.txt" 2>&1 &
other=$!
until [ -s "$work/other.txt" ]; do sleep 0.05; done
other_pty=$(head -n 1 "$work/other.txt")
python3 "$here/monitor_relay.py" "$work/monitor.sock" "$share" &
relay=$!

# One vCPU boots fastest under emulation; the extracted kernel, quiet, no mitigations.
timeout --foreground 600 qemu-system-x86_64 -machine q35 -m 768 -smp 1 -nographic -no-reboot \
    -kernel "$guest/vmlinuz" -initrd "$guest/initrd" \
    -append "console=ttyS0 quiet loglevel=3 mitigations=off panic=-1" \
    -virtfs local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap \
    -virtfs local,path="$guest/layer",mount_tag=layer,security_model=none,readonly=on \
    -virtfs local,path="$share",mount_tag=share,security_model=none \
    -device qemu-xhci,id=xhci \
    -chardev serial,path="$pty",id=line \
    -device usb-serial,id=bridge,bus=xhci.0,chardev=line,port=1,serial=ORV0001 \
    -chardev serial,path="$other_pty",id=other \
    -device usb-serial,id=bridge2,bus=xhci.0,chardev=other,port=2,serial=ORV0002 \
    -monitor unix:"$work/monitor.sock",server=on,wait=off \
    >"$work/qemu.txt" 2>&1 || echo "usb bridge stage: QEMU ended with status $?"
cat "$share/out.txt" 2>/dev/null || { echo "usb bridge stage: the guest ran no cases"; tail -20 "$work/qemu.txt"; exit 1; }
status=$(cat "$share/status" 2>/dev/null || echo 1)
exit "$status"
