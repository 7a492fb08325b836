#!/usr/bin/env bash
# The Windows serial suite under Wine with a simulated module on COM1.
#   serial_wine.sh <windows-build-dir> <native orvane-sim> <pty modem shim .so>
set -euo pipefail
build=$(cd "$1" && pwd)
sim=$2
shim=$3
export WINEPREFIX=$build/wine/prefix WINEDEBUG=-all
out=$(mktemp)
"$sim" --no-pace --link "$build/wine/ttyCOM1" >"$out" 2>&1 &
module=$!
trap 'kill $module 2>/dev/null; wait $module 2>/dev/null; rm -f "$out"' EXIT
until [ -s "$out" ]; do sleep 0.02; done
env LD_PRELOAD="$shim" ORVANE_TEST_PORT=COM1 wine "$build/bin/comm_port_win32_test.exe" </dev/null
