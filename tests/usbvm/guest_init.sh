#!/bin/busybox sh
# The guest's first process: loads the modules, builds the root (this machine's / read-only,
# the unpacked packages over it, a tmpfs for what changes), and hands over to
# /mnt/share/guest_main. Powers off if anything fails.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in $(cat /modules.list); do insmod "/modules/$m" 2>/dev/null; done
mkdir -p /host /layer /rw
# What the guest may change lives in memory: as much as orvane.rw= on the kernel's command
# line gives (a Wine prefix takes over a gigabyte), 256 MiB without it.
rw=256m
for arg in $(cat /proc/cmdline); do
    case $arg in orvane.rw=*) rw=${arg#orvane.rw=} ;; esac
done
nine="-t 9p -o trans=virtio,version=9p2000.L,msize=262144"
mount $nine,ro,cache=loose host /host &&
    mount $nine,ro layer /layer &&
    mount -t tmpfs -o size=$rw tmpfs /rw &&
    mkdir -p /rw/upper /rw/work &&
    mount -t overlay -o lowerdir=/layer:/host,upperdir=/rw/upper,workdir=/rw/work overlay /newroot &&
    mount $nine share /newroot/mnt ||
    { echo "guest: no root"; poweroff -f; }
for d in proc sys dev; do mount --move /$d /newroot/$d; done
exec switch_root /newroot /bin/sh /mnt/guest_main
