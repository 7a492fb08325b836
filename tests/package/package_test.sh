#!/usr/bin/env bash
# Builds the Debian package from a build tree, unpacks it into a scratch root and checks its
# file list, its dependencies and that the programs it carries run.
# Usage: package_test.sh <build dir>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/orvane_*.deb)
dpkg -x "$deb" "$work/root"

expected="usr/bin/orvane
usr/bin/orvane-sim
usr/bin/orvanectl
usr/share/applications/orvane.desktop
usr/share/icons/hicolor/16x16/apps/orvane.png
usr/share/icons/hicolor/256x256/apps/orvane.png
usr/share/icons/hicolor/32x32/apps/orvane.png
usr/share/icons/hicolor/48x48/apps/orvane.png
usr/share/man/man1/orvane-sim.1
usr/share/man/man1/orvane.1
usr/share/man/man1/orvanectl.1
usr/share/orvane/udev/60-orvane.rules"
actual=$(cd "$work/root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    echo "file list differs:"; diff <(echo "$expected") <(echo "$actual") || true
    exit 1
fi

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6widgets6 libudev1 qt6-qpa-plugins; do
    grep -q "$lib" <<<"$depends" || { echo "missing dependency $lib in: $depends"; exit 1; }
done
if grep -q -- '-dev' <<<"$depends"; then echo "a -dev package among: $depends"; exit 1; fi
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "fonts-nanum | fonts-noto-cjk" ] || { echo "Recommends: $recommends"; exit 1; }

"$work/root/usr/bin/orvanectl" --version | grep -qx 'orvanectl 1.0.0'
"$work/root/usr/bin/orvane-sim" --version | grep -qx 'orvane-sim 1.0.0'
"$work/root/usr/bin/orvane" --version | grep -qx 'orvane 1.0.0'
echo "package ok: $(basename "$deb")"
