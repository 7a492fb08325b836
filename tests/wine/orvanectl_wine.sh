#!/usr/bin/env bash
# orvanectl.exe under Wine against the simulated module (orvane-sim, a Linux program, on a
# pty that Wine's COM1 points at): READ, WRITE, READ again, a module that never answers, and a
# module whose bridge is pulled out during READ.
#   orvanectl_wine.sh <win64-build-dir> <native orvane-sim> <pty modem shim .so>
set -euo pipefail
build=$(cd "$1" && pwd)
sim=$2
shim=$3
export WINEPREFIX=$build/wine/prefix WINEDEBUG=-all
exe=$build/bin/orvanectl.exe
link=$build/wine/ttyCOM1
failures=0

# run_case <name> <expected status> <expected output start> <sim options...> -- <orvanectl args...>
run_case() {
    local name=$1 want_status=$2 want_out=$3
    shift 3
    local sim_args=()
    while [ "$1" != "--" ]; do sim_args+=("$1"); shift; done
    shift
    local out status
    out=$("$sim" --no-pace --link "$link" "${sim_args[@]}" --exec -- \
          env LD_PRELOAD="$shim" wine "$exe" "$@" 2>&1 </dev/null | tail -n +2 | tr -d '\r') \
        && status=0 || status=$?
    if [ "$status" -ne "$want_status" ] || [[ "$out" != "$want_out"* ]]; then
        echo "FAIL $name: status $status (want $want_status), output:"; echo "$out"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT

run_case read 0 "Baud-rate : 512 / Frequency : 457.5750" -- read
run_case write 0 "success" --rate-code 5 --frequency 4575750 -- write --rate 1200 --freq 4200000
# A module that keeps what WRITE stored: one simulator for the write and the read after it.
out=$("$sim" --no-pace --link "$link" --exec -- bash -c \
      'env LD_PRELOAD="$0" wine "$1" write --rate 1200 --freq 4200000 </dev/null &&
       env LD_PRELOAD="$0" wine "$1" read </dev/null' "$shim" "$exe" 2>&1 | tr -d '\r')
if grep -qx "Baud-rate : 1200 / Frequency : 420.0000" <<<"$out"; then
    echo "ok   write then read"
else
    echo "FAIL write then read:"; echo "$out"; failures=$((failures + 1))
fi
run_case silent 1 "<!> Please confirm 'Zuv" --silent -- read
run_case hang-up 3 "<!> Please confirm 'Zuv"$'\n'"orvanectl: device removed" \
    --hang-up-after-frame 1 -- read
run_case refused 2 "<!> Data error" -- write --rate 512 --freq 457575

[ "$failures" -eq 0 ]
