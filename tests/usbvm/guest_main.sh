#!/bin/sh
# Inside the guest, after the init: what a booted system has (an empty /run, ptys, udev with
# the kernel's USB and tty devices), then /mnt/cases with its output in /mnt/out.txt and its
# exit status in /mnt/status; then the guest powers off. /tmp stays the host's, writable
# through the overlay: the checkout and its build may live there.
mount -t tmpfs tmpfs /run
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
hostname orvane-guest
/usr/lib/systemd/systemd-udevd --daemon 2>/dev/null
# Only the bridge's kinds of device: coldplugging everything would load modules (kvm, floppy,
# crypto) for seconds under emulation.
udevadm trigger --action=add --subsystem-match=usb --subsystem-match=usb-serial \
    --subsystem-match=tty
udevadm settle --timeout=30
status=0
sh /mnt/cases >/mnt/out.txt 2>&1 || status=$?
echo "$status" >/mnt/status
sync
poweroff -f
