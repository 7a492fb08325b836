#!/usr/bin/env bash
# The Windows installer under Wine, on its own Xvfb display and in prefixes of its own: built
# from both Windows builds, then on a 64-bit Windows (for the current user and for all users)
# and on a 32-bit one (for all users):
#   - a silent install puts the programs of that Windows's width, the Start-menu entries and
#     the Apps entry with every field in place;
#   - while orvane.exe runs from the folder, a silent reinstall and a silent uninstall fail
#     with a non-zero status and change nothing;
#   - the uninstall that the Start-menu entry and the Apps entry run, without a mode given,
#     removes everything of that install;
#   - afterwards the prefix's files, %TEMP% and registry hold nothing of Orvane and are as
#     before the install.
#   installer_test.sh <win64-build-dir> <win32-build-dir> <source-dir>
# It needs a machine that runs 32-bit programs (the installer is one); scripts/test checks
# the installer's contents without running it elsewhere (installer_contents.sh).
set -euo pipefail
win64=$(cd "$1" && pwd)
win32=$(cd "$2" && pwd)
source_dir=$(cd "$3" && pwd)
if [ -z "${ORVANE_SMOKE_DISPLAY_READY:-}" ]; then
    # (-noreset: the server stays as it is when its last client goes, as tests/smoke/
    # smoke_lib.sh says.)
    exec env ORVANE_SMOKE_DISPLAY_READY=1 \
        xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" bash "$0" "$@"
fi
export WINEDEBUG=-all
# Wine's own desktop integration would copy the Start-menu entries into this machine's menus
# (and record them in the prefix's registry): that is Wine's, not the installer's.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
work=$(mktemp -d)
cleanup() {
    for prefix in "$work"/prefix-* "$work"/template-*; do
        [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
step() { echo "ok   $*"; }

source "$source_dir/scripts/lib/wine.sh"
source "$source_dir/scripts/lib/installer.sh"

# The installer, as scripts/package builds it.
orvane_windows_folder "$win64/bin" "$source_dir" "$work/w64"
orvane_windows_folder "$win32/bin" "$source_dir" "$work/w32"
setup=$work/orvane-1.0.0-setup.exe
orvane_make_installer 1.0.0 "$work/w64" "$work/w32" "$win64/res/icons/orvane.ico" \
    "$source_dir" "$setup"
step "installer built"

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvane'
# Runs a command line exactly as Windows would from the registry or a shortcut.
run_line() {
    printf '%s\r\nexit %%ERRORLEVEL%%\r\n' "$1" >"$work/line.bat"
    "$ORVANE_WINE" cmd /c "$(orvane_winepath -w "$work/line.bat")" >/dev/null 2>&1
}
# The files of the prefix's drive and the registry's mentions of Orvane.
snapshot() {
    (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | LC_ALL=C sort)
    wineserver -w  # the registry is saved when the server ends
    grep -il orvane "$WINEPREFIX"/*.reg || true
}
# entry <key>: the key's values as reg prints them, in one Wine start; field <name>: one of
# them from the last entry read.
entry() {
    entry_text=$("$ORVANE_WINE" reg query "$1" /reg:64 2>/dev/null | tr -d '\r')
}
field() {
    sed -n "s/^ *$1 *REG_[A-Z]* *//p" <<<"$entry_text"
}

# fresh_prefix <arch>: WINEPREFIX made as a new one of that width. The first is made by
# wineboot, once; later ones are copies of it (hard links, the registry copied whole: Wine
# replaces a program's files rather than writing into them, but it rewrites its registry).
fresh_prefix() {
    local template=$work/template-$1
    if [ ! -d "$template" ]; then
        WINEPREFIX=$template WINEARCH=win$1 "$ORVANE_WINE" wineboot -i >/dev/null 2>&1
        WINEPREFIX=$template wineserver -w
    fi
    rm -rf "$WINEPREFIX"
    cp -al "$template" "$WINEPREFIX"
    local reg
    for reg in "$template"/*.reg; do
        cp --remove-destination "$reg" "$WINEPREFIX/"
    done
}

# check_install <arch> <mode> <expected dir (Windows)> <PE type> [parent-exists]
# With parent-exists, the folder above <dir> is there (empty) before the install, as another
# program may have left it: the uninstall must leave it.
check_install() {
    local arch=$1 mode=$2 dir=$3 pe=$4 parent_exists=${5:-}
    export WINEPREFIX=$work/prefix-$arch
    # A 64-bit prefix and its programs through the 64-bit loader; a 32-bit one through the
    # 32-bit loader.
    if [ "$arch" = 64 ]; then orvane_use_wine x86_64; else orvane_use_wine i686; fi
    fresh_prefix "$arch"
    [ -z "$parent_exists" ] || mkdir -p "$(dirname "$(orvane_winepath -u "$dir")")"
    local before
    before=$(snapshot)

    "$ORVANE_WINE" "$setup" /S "/$mode" || fail "$arch-bit $mode: the install failed"
    local unix_dir
    unix_dir=$(orvane_winepath -u "$dir")
    for f in orvane.exe orvane-station.exe orvanectl.exe README.txt LICENSE.txt uninstall.exe; do
        [ -f "$unix_dir/$f" ] || fail "$arch-bit $mode: no $f in $dir"
    done
    file "$unix_dir/orvane.exe" | grep -q "$pe" || fail "$arch-bit: $(file "$unix_dir/orvane.exe")"
    local hive=HKCU
    [ "$mode" = AllUsers ] && hive=HKLM
    local k=${key/HKLM/$hive}
    entry "$k"
    [ "$(field DisplayName)" = Orvane ] || fail "$mode: DisplayName"
    [ "$(field DisplayVersion)" = 1.0.0 ] || fail "$mode: DisplayVersion"
    [ -n "$(field Publisher)" ] || fail "$mode: Publisher"
    [ "$(field DisplayIcon)" = "$dir\\orvane.exe,0" ] || fail "$mode: DisplayIcon"
    [ "$(field InstallLocation)" = "$dir" ] || fail "$mode: InstallLocation"
    [ -n "$(field EstimatedSize)" ] || fail "$mode: EstimatedSize"
    local uninstall quiet
    uninstall=$(field UninstallString)
    quiet=$(field QuietUninstallString)
    [ -n "$uninstall" ] && [ -n "$quiet" ] || fail "$mode: the uninstall strings"
    step "$arch-bit Windows, $mode: installed in $dir ($pe), Apps entry complete"

    # orvane.exe runs from the folder: reinstall and uninstall refuse and change nothing.
    "$ORVANE_WINE" "$dir\\orvane.exe" >/dev/null 2>&1 &
    local program=$!
    # (A window's first start in a fresh prefix, in an emulated guest beside a loaded host, has
    # taken over a minute.)
    local deadline=$((SECONDS + 120))
    until xdotool search --onlyvisible --name '^Orvane V1\.0$' >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || fail "orvane.exe did not show"
        sleep 0.1
    done
    local stamp
    stamp=$(stat -c '%Y %s' "$unix_dir"/*)
    local status=0
    "$ORVANE_WINE" "$setup" /S "/$mode" || status=$?
    [ "$status" -ne 0 ] || fail "$mode: a silent reinstall while orvane.exe runs reported success"
    run_line "$quiet" && fail "$mode: a silent uninstall while orvane.exe runs reported success"
    [ "$(stat -c '%Y %s' "$unix_dir"/*)" = "$stamp" ] || fail "$mode: a refused step changed files"
    entry "$k"
    [ "$(field DisplayName)" = Orvane ] || fail "$mode: a refused uninstall left no Apps entry"
    step "$arch-bit Windows, $mode: while orvane.exe runs, reinstall ($status) and uninstall refuse"
    xdotool search --onlyvisible --name '^Orvane V1\.0$' windowclose >/dev/null 2>&1 || true
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true

    # The uninstall as the Apps entry's quiet string runs it: no mode given, as from the
    # Start-menu entry. A ping.bat that a user planted in %TEMP% must not run.
    local planted
    planted=$(orvane_winepath -u "$("$ORVANE_WINE" cmd /c echo %TEMP% </dev/null | tr -d '\r')")/ping.bat
    printf 'echo planted >"%s"\r\n' "$(orvane_winepath -w "$work")\\planted-ran" >"$planted"
    run_line "$quiet" || fail "$mode: the uninstall failed"
    deadline=$((SECONDS + 30))
    while [ -e "$unix_dir" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$mode: $dir is still there after the uninstall: $(ls "$unix_dir")"
        sleep 0.2
    done
    [ ! -e "$work/planted-ran" ] || fail "$mode: the uninstall ran a ping.bat planted by a user"
    rm -f "$planted"
    local after
    after=$(snapshot)
    if [ "$after" != "$before" ]; then
        diff <(echo "$before") <(echo "$after") || true
        fail "$arch-bit $mode: the prefix is not as before the install"
    fi
    step "$arch-bit Windows, $mode: uninstalled, nothing of Orvane left (files, %TEMP%, registry)"
    wineserver -k >/dev/null 2>&1 || true
}

check_install 64 CurrentUser 'C:\users\'"$(id -un)"'\AppData\Local\Programs\Orvane' "x86-64"
check_install 64 CurrentUser 'C:\users\'"$(id -un)"'\AppData\Local\Programs\Orvane' "x86-64" \
    parent-exists
check_install 64 AllUsers 'C:\Program Files\Orvane' "x86-64"
check_install 32 AllUsers 'C:\Program Files\Orvane' "Intel 80386"
echo "installer: passed"
