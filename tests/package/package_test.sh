#!/usr/bin/env bash
# The Debian package that scripts/package deb built: its file list, its dependencies, and that
# the programs it carries run and the window finds its icon at every size it installs.
# Usage: package_test.sh <orvane_*.deb>
set -euo pipefail
deb=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg -x "$deb" "$work/root"

expected="lib/systemd/system/orvane-station@.service
lib/udev/rules.d/60-orvane.rules
usr/bin/orvane
usr/bin/orvane-sim
usr/bin/orvane-station
usr/bin/orvanectl
usr/share/applications/orvane.desktop
usr/share/doc/orvane/changelog.gz
usr/share/doc/orvane/copyright
usr/share/doc/orvane/examples/line3.conf
usr/share/doc/orvane/examples/line3.csv
usr/share/doc/orvane/orvane-operation.schema.json
usr/share/doc/orvane/README.md.gz"
for size in 128 16 22 24 256 32 48 64; do
    expected+=$'\n'"usr/share/icons/hicolor/${size}x${size}/apps/orvane.png"
done
expected+="
usr/share/icons/hicolor/scalable/apps/orvane.svg
usr/share/man/man1/orvane-sim.1.gz
usr/share/man/man1/orvane-station.1.gz
usr/share/man/man1/orvane.1.gz
usr/share/man/man1/orvanectl.1.gz"
expected=$(LC_ALL=C sort <<<"$expected")
actual=$(cd "$work/root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    echo "file list differs:"; diff <(echo "$expected") <(echo "$actual") || true
    exit 1
fi
# Each hicolor picture has the size its folder names.
for size in 16 22 24 32 48 64 128 256; do
    got=$(file "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/orvane.png")
    grep -q "$size x $size" <<<"$got" || { echo "icon $size: $got"; exit 1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
for lib in adduser libqt6core6 libqt6widgets6 libudev1 qt6-qpa-plugins; do
    grep -q "$lib" <<<"$depends" || { echo "missing dependency $lib in: $depends"; exit 1; }
done
if grep -q -- '-dev' <<<"$depends"; then echo "a -dev package among: $depends"; exit 1; fi
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "fonts-nanum | fonts-noto-cjk" ] || { echo "Recommends: $recommends"; exit 1; }

# A bridge plugged in already gets the rule at once: the package triggers udev on install.
dpkg-deb -e "$deb" "$work/control"
grep -q 'udevadm trigger --subsystem-match=tty' "$work/control/postinst" ||
    { echo "postinst does not trigger udev for the rule"; exit 1; }
# The station service's user (the service itself: tests/usbvm/station_service_case.sh).
grep -q 'adduser --system --group .*orvane-station' "$work/control/postinst" &&
    grep -q 'adduser orvane-station dialout' "$work/control/postinst" ||
    { echo "postinst does not make the station's user in dialout"; exit 1; }

"$work/root/usr/bin/orvanectl" --version | grep -qx 'orvanectl 1.0.0'
"$work/root/usr/bin/orvane-sim" --version | grep -qx 'orvane-sim 1.0.0'
"$work/root/usr/bin/orvane" --version | grep -qx 'orvane 1.0.0'
"$work/root/usr/bin/orvane-station" --version | grep -qx 'orvane-station 1.0.0'
echo "package ok: $(basename "$deb")"
