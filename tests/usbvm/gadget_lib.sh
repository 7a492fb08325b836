# Sourced inside the guest (sh, as root): a USB serial bridge made in software and plugged into
# the guest's own USB bus. dummy_hcd joins a host controller and a device controller; a configfs
# gadget on that controller is the bridge, as the host side sees it, driven by the kernel's own
# driver for the chip (cdc_acm, ch341, cp210x, pl2303). A CDC-ACM bridge is the kernel's
# usb_f_acm (its line is /dev/ttyGS0); the others are a FunctionFS function that
# tests/usbvm/bridge_chip.py serves as the chip. Either way the line is relayed to a module
# double's pseudo-terminal. Unplug and re-plug unbind and bind the gadget's device controller.
#
#   gadget_start <kind> <double's pty> <chip log>   kind: acm ch340 cp2102 pl2303 pl2303g
#   gadget_plug / gadget_unplug                       the bridge in and out of the bus
#   gadget_stop                                       unplugged and taken apart
# The emulator's (or the relay's) output goes to /tmp/gadget-<kind>.out.
gadget_dir=/sys/kernel/config/usb_gadget/orvane
gadget_udc=dummy_udc.0
gadget_helper_pid=/tmp/gadget-helper.pid  # the relay's, for the plug and unplug of any script

# gadget_ids <kind>: vendor product bcdDevice device-class manufacturer|product|serial
gadget_ids() {
    case $1 in
    acm) echo "0x0483 0x5740 0x0200 0x02 STMicroelectronics|STM32 Virtual ComPort|ORVACM1" ;;
    ch340) echo "0x1a86 0x7523 0x0264 0xff |USB Serial|" ;;
    cp2102) echo "0x10c4 0xea60 0x0100 0x00 Silicon Labs|CP2102 USB to UART Bridge Controller|ORVCP01" ;;
    pl2303) echo "0x067b 0x2303 0x0300 0x00 Prolific Technology Inc.|USB-Serial Controller|" ;;
    pl2303g) echo "0x067b 0x2303 0x0400 0x00 Prolific Technology Inc.|USB-Serial Controller D|" ;;
    *) return 1 ;;
    esac
}

gadget_start() {
    local kind=$1 pty=$2 log=$3
    local ids vid pid bcd class names
    ids=$(gadget_ids "$kind") || return 1
    set -- $ids
    vid=$1 pid=$2 bcd=$3 class=$4
    shift 4
    names=$*
    modprobe dummy_hcd && modprobe libcomposite || return 1
    mountpoint -q /sys/kernel/config || mount -t configfs none /sys/kernel/config || return 1
    mkdir "$gadget_dir" || return 1
    echo "$vid" >"$gadget_dir/idVendor"
    echo "$pid" >"$gadget_dir/idProduct"
    echo "$bcd" >"$gadget_dir/bcdDevice"
    echo 0x0200 >"$gadget_dir/bcdUSB"
    echo "$class" >"$gadget_dir/bDeviceClass"
    echo full-speed >"$gadget_dir/max_speed"  # as the chips are
    mkdir "$gadget_dir/strings/0x409"
    # An empty string leaves the descriptor without it, as a CH340 has no maker or serial.
    echo "$names" | cut -d'|' -f1 | tr -d '\n' >"$gadget_dir/strings/0x409/manufacturer"
    echo "$names" | cut -d'|' -f2 | tr -d '\n' >"$gadget_dir/strings/0x409/product"
    echo "$names" | cut -d'|' -f3 | tr -d '\n' >"$gadget_dir/strings/0x409/serialnumber"
    mkdir "$gadget_dir/configs/c.1"
    echo 100 >"$gadget_dir/configs/c.1/MaxPower"
    local out=/tmp/gadget-$kind.out
    if [ "$kind" = acm ]; then
        modprobe usb_f_acm || return 1
        mkdir "$gadget_dir/functions/acm.usb0" || return 1
        ln -s "$gadget_dir/functions/acm.usb0" "$gadget_dir/configs/c.1/"
        # The line's far end is ttyGS0 (there once the function exists).
        guest_wait 10 test -c /dev/ttyGS0 || return 1
        /usr/bin/python3 "$ORVANE_SRC/tests/usbvm/bridge_chip.py" relay /dev/ttyGS0 "$pty" \
            >"$out" 2>&1 &
        echo "acm $!" >"$gadget_helper_pid"
        guest_wait 30 grep -qx ready "$out" || { cat "$out"; return 1; }
    else
        modprobe usb_f_fs || return 1
        mkdir "$gadget_dir/functions/ffs.chip" || return 1
        mkdir -p /dev/ffs-chip
        mount -t functionfs chip /dev/ffs-chip || return 1
        /usr/bin/python3 "$ORVANE_SRC/tests/usbvm/bridge_chip.py" chip "$kind" /dev/ffs-chip \
            "$pty" --log "$log" >"$out" 2>&1 &
        echo "chip $!" >"$gadget_helper_pid"
        # The function can be bound once its descriptors are written.
        guest_wait 30 grep -qx ready "$out" || { cat "$out"; return 1; }
        ln -s "$gadget_dir/functions/ffs.chip" "$gadget_dir/configs/c.1/"
    fi
}

# The relay of a CDC-ACM bridge is told of its plug and unplug (as the device it stands for
# is powered by the bus); an emulated chip sees them on its function itself.
gadget_signal() {
    local kind pid
    read -r kind pid <"$gadget_helper_pid" 2>/dev/null || return 0
    [ "$kind" = acm ] && kill "-$1" "$pid"
    return 0
}
gadget_plug() { gadget_signal USR2 && echo "$gadget_udc" >"$gadget_dir/UDC"; }
gadget_unplug() { gadget_signal USR1 && echo "" >"$gadget_dir/UDC"; }

gadget_stop() {
    [ -e "$gadget_dir/UDC" ] && [ -n "$(cat "$gadget_dir/UDC")" ] && gadget_unplug
    local kind pid
    if read -r kind pid <"$gadget_helper_pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        rm -f "$gadget_helper_pid"
    fi
    rm -f "$gadget_dir"/configs/c.1/acm.usb0 "$gadget_dir"/configs/c.1/ffs.chip
    mountpoint -q /dev/ffs-chip && umount /dev/ffs-chip
    rmdir "$gadget_dir"/functions/* "$gadget_dir/configs/c.1" "$gadget_dir/strings/0x409" \
        "$gadget_dir" 2>/dev/null
    return 0
}
