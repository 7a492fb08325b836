#!/usr/bin/env bash
# orvanectl.exe under Wine against the simulated module (paced like a 9600 baud line): the
# size of the .exe, and for READ and WRITE the whole process's wall time as a ratio of the
# paced waits on the tick count's schedule (1484 ms, 2031 ms) and its CPU time as a share of wall time, with the
# time Wine takes to start and end a program that does nothing (`--version`) for comparison.
# Indicative only: Wine is not Windows.
#   wine_bench.sh <win64-build-dir> <native orvane-sim> <pty modem shim .so> [runs]
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/wine.sh"
build=$(cd "$1" && pwd)
sim=$2
shim=$3
runs=${4:-10}
export WINEPREFIX=$build/wine/prefix WINEDEBUG=-all
orvane_use_wine "$(orvane_build_arch "$build")"
exe=$build/bin/orvanectl.exe
bash "$(dirname "$0")/../tests/wine/wine_prefix.sh" start "$build"
trap 'bash "$(dirname "$0")/../tests/wine/wine_prefix.sh" stop "$build"' EXIT

echo "orvanectl.exe: $(stat -c %s "$exe") bytes"

# measure <name> <nominal ms> <orvanectl args...>: prints the median wall/nominal and CPU share.
measure() {
    local name=$1 nominal=$2
    shift 2
    "$sim" --link "$build/wine/ttyCOM1" --exec -- bash -c '
        runs=$1; shift 1
        times=$(mktemp)
        for i in $(seq "$runs"); do
            /usr/bin/time -f "%e %U %S" -o "$times" env LD_PRELOAD="'"$shim"'" \
                "$ORVANE_WINE" "$@" </dev/null >/dev/null 2>&1
            tail -1 "$times"
        done
        rm -f "$times"' "$nominal" "$runs" "$exe" "$@" |
    sort -n | awk -v name="$name" -v nominal="$nominal" '
        /^[0-9]/ { wall[n++] = $1; cpu += $2 + $3; total += $1 }
        END {
            printf "%-9s wall: median %.0f ms", name, wall[int(n / 2)] * 1000
            if (nominal > 0) printf ", %.3f x nominal", wall[int(n / 2)] * 1000 / nominal
            printf "; CPU %.2f%% of wall\n", cpu / total * 100
        }'
}

measure "--version" 0 --version
measure READ 1484 --port COM1 read
measure WRITE 2031 --port COM1 write --rate 512 --freq 4575750
