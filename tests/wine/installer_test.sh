#!/usr/bin/env bash
# The Windows installer: built with makensis from the win64 build, its file list checked from
# makensis's own report, then installed for the current user under Wine, silently, and
# uninstalled again.
#   installer_test.sh <win64-build-dir> <source-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
export WINEPREFIX=$build/wine/prefix WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$build/bin/orvane.exe" "$build/bin/orvanectl.exe" "$work/"
sed 's/$/\r/' "$source_dir/packaging/README-windows.txt" >"$work/README.txt"
setup=$work/orvane-test-setup.exe
report=$(makensis -V4 -DVERSION=1.0.0 -DBIN="$work" -DREADME="$work/README.txt" \
         -DOUT="$setup" "$source_dir/packaging/orvane.nsi")
files=$(sed -n 's/^File: "\([^"]*\)".*/\1/p' <<<"$report" | sort | tr '\n' ' ')
if [ "$files" != "README.txt orvane.exe orvanectl.exe " ]; then
    echo "FAIL: the installer carries: $files"; exit 1
fi
echo "ok   file list: $files"

dir=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/Orvane
menu="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Orvane"
wine "$setup" /S /CurrentUser
for f in orvane.exe orvanectl.exe README.txt uninstall.exe; do
    [ -f "$dir/$f" ] || { echo "FAIL: $f was not installed in $dir"; exit 1; }
done
[ -f "$menu/Orvane.lnk" ] || { echo "FAIL: no Start-menu entry"; exit 1; }
version=$(wine "$dir/orvanectl.exe" --version | tr -d '\r')
[ "$version" = "orvanectl 1.0.0" ] || { echo "FAIL: installed orvanectl says: $version"; exit 1; }
echo "ok   installed for the current user, with its Start-menu entry"

# The uninstaller copies itself away and goes on in the background: wait for it to finish.
wine "$dir/uninstall.exe" /S /CurrentUser
deadline=$((SECONDS + 60))
while [ -e "$dir/orvane.exe" ] || [ -e "$menu" ]; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "FAIL: the uninstaller left files behind"; exit 1; }
    sleep 0.1
done
echo "ok   uninstalled"
