#!/usr/bin/env bash
# The Windows serial suite under Wine with a simulated module on COM1, on COM2 a line that
# reads nothing until the test has closed the port (quiet_line.py), and on COM3 a module that
# sends the first two bytes of each answer at once and the rest 300 ms later.
#   serial_wine.sh <windows-build-dir> <native orvane-sim> <pty modem shim .so>
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/wine.sh"
build=$(cd "$1" && pwd)
sim=$2
shim=$3
export WINEPREFIX=$build/wine/prefix WINEDEBUG=-all
orvane_use_wine "$(orvane_build_arch "$build")"
out=$(mktemp)
quiet=$(mktemp -d)
split=$(mktemp)
"$sim" --no-pace --link "$build/wine/ttyCOM1" >"$out" 2>&1 &
module=$!
"$sim" --no-pace --split 2:300 --link "$build/wine/ttyCOM3" >"$split" 2>&1 &
splitModule=$!
python3 "$(dirname "$0")/quiet_line.py" "$build/wine/ttyCOM2" "$quiet" >"$quiet/out" 2>&1 &
line=$!
stop() {
    kill $module $splitModule $line 2>/dev/null || true
    wait $module $splitModule $line 2>/dev/null || true
    rm -rf "$out" "$split" "$quiet"
}
trap stop EXIT
until [ -s "$out" ] && [ -s "$split" ] && [ -s "$quiet/out" ]; do sleep 0.02; done
env LD_PRELOAD="$shim" ORVANE_TEST_PORT=COM1 ORVANE_SPLIT_PORT=COM3 ORVANE_QUIET_PORT=COM2 \
    ORVANE_QUIET_FOLDER="$(orvane_winepath -w "$quiet")" \
    "$ORVANE_WINE" "$build/bin/comm_port_win32_test.exe" </dev/null
