#!/usr/bin/env bash
# The Windows programs of both widths checked without running them (so also where this machine
# cannot run 32-bit programs): each .exe of the 32-bit build is a PE32 for i386 and each of the
# 64-bit build a PE32+ for x86-64, with the same subsystem (window or console) in both; every
# DLL either imports comes with Windows itself; the two widths import the same DLLs, and carry
# the same resources byte for byte (icons, dialogs, banner, version, manifest).
#   windows_programs_check.sh <win64-build-dir> <win32-build-dir>
set -euo pipefail
win64=$(cd "$1" && pwd)
win32=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# The DLLs every Windows installation has; a static runtime needs nothing beside the .exe.
system_dlls='^(advapi32|comctl32|comdlg32|gdi32|kernel32|msimg32|msvcrt|ntdll|oleacc|ole32|oleaut32|setupapi|shell32|user32|uxtheme|version|ws2_32)\.dll$'

imports() {
    local objdump=$1 exe=$2
    { "$objdump" -p "$exe" 2>/dev/null || echo "DLL Name: (unreadable for $objdump)"; } | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | LC_ALL=C sort -u
}
# subsystem <exe>: GUI or console, as file(1) reads the header.
subsystem() { file -b "$1" | sed -n 's/.*(\(GUI\|console\)).*/\1/p'; }

checked=0
for exe64 in "$win64"/bin/*.exe; do
    name=$(basename "$exe64")
    exe32=$win32/bin/$name
    if [ ! -f "$exe32" ]; then
        fail "$name: built for 64-bit Windows but not for 32-bit"
        continue
    fi
    file -b "$exe64" | grep -q '^PE32+ executable .*x86-64' || fail "$name (64-bit): $(file -b "$exe64")"
    file -b "$exe32" | grep -q '^PE32 executable .*Intel 80386' || fail "$name (32-bit): $(file -b "$exe32")"
    [ "$(subsystem "$exe32")" = "$(subsystem "$exe64")" ] ||
        fail "$name: subsystem $(subsystem "$exe32") for 32-bit, $(subsystem "$exe64") for 64-bit"

    dlls32=$(imports i686-w64-mingw32-objdump "$exe32")
    dlls64=$(imports x86_64-w64-mingw32-objdump "$exe64")
    foreign=$(grep -v -E "$system_dlls" <<<"$dlls32" || true)
    [ -z "$foreign" ] || fail "$name (32-bit) needs DLLs that Windows does not have: $foreign"
    foreign=$(grep -v -E "$system_dlls" <<<"$dlls64" || true)
    [ -z "$foreign" ] || fail "$name (64-bit) needs DLLs that Windows does not have: $foreign"
    [ "$dlls32" = "$dlls64" ] ||
        fail "$name imports differ: 32-bit $(echo $dlls32), 64-bit $(echo $dlls64)"

    rm -rf "$work/r32" "$work/r64"
    7z x -y -o"$work/r64" "$exe64" '.rsrc/*' >/dev/null || fail "$name (64-bit): resources unreadable"
    7z x -y -o"$work/r32" "$exe32" '.rsrc/*' >/dev/null || fail "$name (32-bit): resources unreadable"
    if [ -d "$work/r64/.rsrc" ] || [ -d "$work/r32/.rsrc" ]; then
        diff -r "$work/r64" "$work/r32" >"$work/diff" 2>&1 ||
            fail "$name: the resources differ between the widths: $(head -5 "$work/diff")"
    fi
    checked=$((checked + 1))
done

# The programs a user runs carry their resources (the window: dialogs, icons, banner). (Each
# listing is taken whole first: grep -q ending a pipe early would fail 7-Zip's write.)
for name in orvane.exe orvanectl.exe; do
    listing=$(7z l -slt "$win32/bin/$name")
    grep -q '^Path = .rsrc/.*version' <<<"$listing" ||
        fail "$name (32-bit): no version information"
done
listing=$(7z l -slt "$win32/bin/orvane.exe")
grep -q '^Path = .rsrc/.*DIALOG/' <<<"$listing" || fail "orvane.exe (32-bit): no dialog templates"
grep -q '^Path = .rsrc/.*GROUP_ICON/' <<<"$listing" || fail "orvane.exe (32-bit): no icon group"
# Its icon group directory: a count of twelve images (GRPICONDIR's third word).
group=$(sed -n 's|^Path = \(.rsrc/.*GROUP_ICON/.*\)|\1|p' <<<"$listing" | head -n 1)
images=$(7z e -so "$win32/bin/orvane.exe" "$group" 2>/dev/null | od -An -tu2 -j4 -N2 | tr -d ' ')
[ "$images" = 12 ] || fail "orvane.exe (32-bit): the icon group holds ${images:-no} images, not 12"
# The about box's icon keeps its laid-out size; the version information names one company.
python3 "$(dirname "$0")/resource_check.py" "$win32/bin/orvane.exe" "$win32/bin/orvanectl.exe" ||
    fail "resources of the 32-bit programs"

[ "$checked" -gt 0 ] || fail "no Windows programs in $win64/bin"
if [ "$failures" -eq 0 ]; then
    echo "windows programs: $checked of each width checked (format, DLLs, resources)"
fi
[ "$failures" -eq 0 ]
