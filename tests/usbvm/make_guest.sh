#!/usr/bin/env bash
# Makes the QEMU guest of the USB bridge stage under <dir>, from Debian 12 packages that are
# downloaded (apt-get download) and unpacked there, never installed on this machine:
#   <dir>/vmlinuz     the guest's kernel (Debian's linux-image-amd64)
#   <dir>/initrd      busybox and the modules that reach the root (9p, overlay, virtio) and
#                     the bridge (xhci, usbserial, ftdi_sio), with an init that mounts this
#                     machine's / read-only under a tmpfs overlay, the unpacked packages (the
#                     kernel's modules, udev) over it, and runs /mnt/share/guest_main
#   <dir>/layer       the unpacked packages, usr-merged, for the guest's root
# Done once; a second run finds <dir>/ready and does nothing (but put a changed init into the
# initramfs).
#   make_guest.sh <dir>
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
init_script=$(dirname "$0")/guest_init.sh
if [ -f "$dir/ready" ]; then
    if ! cmp -s "$init_script" "$dir/initramfs/init"; then
        cp "$init_script" "$dir/initramfs/init"
        (cd "$dir/initramfs" && find . | "$dir/initramfs/bin/busybox" cpio -o -H newc 2>/dev/null |
            gzip -1 >"$dir/initrd")
    fi
    exit 0
fi
rm -rf "$dir/debs" "$dir/layer" "$dir/initramfs"
mkdir -p "$dir/debs" "$dir/layer" "$dir/initramfs"

kernel=$(apt-cache depends linux-image-amd64 | sed -n 's/^ *Depends: \(linux-image-[0-9].*-amd64\)$/\1/p' |
    head -n 1)
[ -n "$kernel" ] || { echo "make_guest: no linux-image-amd64 in the package lists" >&2; exit 1; }
(cd "$dir/debs" && apt-get download -q "$kernel" busybox-static udev libsystemd-shared kmod \
    2> >(grep -v 'unsandboxed' >&2))
for deb in "$dir"/debs/*.deb; do dpkg-deb -x "$deb" "$dir/layer"; done
kver=$(ls "$dir/layer/lib/modules")
# The package's own depmod (kmod answers to the name it is called by).
ln -sf "$dir/layer/bin/kmod" "$dir/depmod"
"$dir/depmod" -b "$dir/layer" "$kver"
rm -f "$dir/depmod"

# The guest's initramfs: busybox, the modules in the order they load, and the init.
init=$dir/initramfs
mkdir -p "$init/bin" "$init/modules" "$init/proc" "$init/sys" "$init/dev" "$init/newroot"
cp "$dir/layer/bin/busybox" "$init/bin/busybox"
moddir=$dir/layer/lib/modules/$kver
# deps <module path>: its dependencies (from modules.dep), dependencies first, then itself.
deps() {
    local path=$1 dep
    for dep in $(awk -v m="$path:" '$1 == m { for (i = 2; i <= NF; i++) print $i }' \
        "$moddir/modules.dep" | tac); do
        deps "$dep"
    done
    echo "$path"
}
: >"$init/modules.list"
for name in virtio_pci 9pnet_virtio 9p overlay xhci_pci usbserial ftdi_sio; do
    path=$(awk -F: -v n="$name" '{ m = $1; sub(/.*\//, "", m); sub(/\.ko$/, "", m); gsub(/-/, "_", m)
        if (m == n) { print $1; exit } }' "$moddir/modules.dep")
    [ -n "$path" ] || { echo "make_guest: no module $name" >&2; exit 1; }
    deps "$path"
done | awk '!seen[$0]++' | while read -r path; do
    cp "$moddir/$path" "$init/modules/"
    basename "$path" >>"$init/modules.list"
done
cp "$init_script" "$init/init"
chmod +x "$init/init"
(cd "$init" && find . | "$init/bin/busybox" cpio -o -H newc 2>/dev/null | gzip -1 >"$dir/initrd")
cp "$dir/layer/boot/vmlinuz-$kver" "$dir/vmlinuz"

# The layer over this machine's root: usr-merged (a /lib or /bin of its own would hide this
# machine's /lib link), without its kernel image.
for top in lib bin sbin; do
    if [ -d "$dir/layer/$top" ]; then
        mkdir -p "$dir/layer/usr/$top"
        cp -a "$dir/layer/$top/." "$dir/layer/usr/$top/"
        rm -rf "${dir:?}/layer/$top"
    fi
done
rm -rf "$dir/layer/boot" "$dir/layer/etc"
rm -rf "$dir/debs"
touch "$dir/ready"
