#!/usr/bin/env bash
# orvanectl.exe under Wine against simulated modules (orvane-sim, a Linux program, on ptys
# that Wine's COM ports point at): READ, WRITE with its read-back, a module that never
# answers, a bridge pulled out during READ, port names (COM57, lower case, \\.\COMn), the
# read-back finding other values, the programming record shared by eight processes, a record
# that cannot be kept, several ports at once with one failing and their summary, a plan, a
# station with modules plugged and pulled (answering PORT? or not), the workers of a killed
# parent, and every JSON line against the schema.
#   orvanectl_wine.sh <windows-build-dir> <native orvane-sim> <pty modem shim .so>
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/wine.sh"
build=$(cd "$1" && pwd)
sim=$2
shim=$3
export WINEPREFIX=$build/wine/prefix WINEDEBUG=-all
orvane_use_wine "$(orvane_build_arch "$build")"
exe=$build/bin/orvanectl.exe
failures=0
work=$(mktemp -d)
source "$(dirname "$0")/com_modules.sh"
trap 'stop_modules; rm -rf "$work"' EXIT

here=$(cd "$(dirname "$0")" && pwd)
schema=$here/../../docs/orvane-operation.schema.json
json_lines=$work/json-lines
: >"$json_lines"

pass() { echo "ok   $1"; }
fail() { echo "FAIL $1"; shift; printf '%s\n' "$@"; failures=$((failures + 1)); }

frames() { grep -c ' RX ' "$1" 2>/dev/null || true; }

# ctl <orvanectl args...>: its output (stdout and stderr, CR removed); its exit status.
ctl() {
    local status=0
    env LD_PRELOAD="$shim" "$ORVANE_WINE" "$exe" "$@" </dev/null >"$work/ctl.out" 2>&1 || status=$?
    tr -d '\r' <"$work/ctl.out"
    return "$status"
}

# expect <name> <status> <output start> <orvanectl args...>: one run against the modules up.
expect() {
    local name=$1 want_status=$2 want_out=$3
    shift 3
    local out status=0
    out=$(ctl "$@") || status=$?
    if [ "$status" -ne "$want_status" ] || [[ "$out" != "$want_out"* ]]; then
        fail "$name: status $status (want $want_status)" "$out"
    else
        pass "$name"
    fi
}

start_module 1
# Without --port: no USB bridge here (Wine's COM ports are links), so nothing runs.
expect "no --port and no USB bridge" 2 \
    "orvanectl: no --port given, and no USB serial bridge is present" read
expect read 0 "Baud-rate : 512 / Frequency : 457.5750" --port COM1 read
expect "write, read back" 0 "success, verified" --port COM1 write --rate 1200 --freq 4200000
expect "read after write" 0 "Baud-rate : 1200 / Frequency : 420.0000" --port COM1 read
expect "lower-case name" 0 "Baud-rate : 1200" --port com1 read
expect 'device name \\.\COM1' 0 "Baud-rate : 1200" --port '\\.\COM1' read
expect refused 2 "<!> Data error" --port COM1 write --rate 512 --freq 457575
ctl --json --port COM1 read >>"$json_lines" || true
ctl --json --port COM1 write --rate 512 --freq 457575 >>"$json_lines" || true
for bad in COM0 COM256 COMX; do
    expect "$bad is no port" 2 "orvanectl: the port $bad is not a COM name" --port "$bad" read
done
stop_modules

start_module 57
expect "COM57" 0 "Baud-rate : 512" --port COM57 read
ports=$(ctl ports)
grep -q '^COM57 ' <<<"$ports" && pass "ports lists COM57" || fail "ports lists COM57" "$ports"
json=$(ctl --json ports)
if grep -q '"source":"registry"' <<<"$json" && ! grep -qiE 'sysfs|/dev/' <<<"$json"; then
    pass "ports --json speaks of Windows"
else
    fail "ports --json speaks of Windows" "$json"
fi
missing=$(ctl --port COM42 read || true)
if grep -q "Device Manager" <<<"$missing" && ! grep -q "/dev/" <<<"$missing"; then
    pass "a missing port's hint speaks of Windows"
else
    fail "a missing port's hint speaks of Windows" "$missing"
fi
stop_modules

start_module 1 --silent
expect silent 1 "<!> Please confirm 'Zuv" --port COM1 read
stop_modules
start_module 1 --hang-up-after-frame 1
expect hang-up 3 "<!> Please confirm 'Zuv"$'\n'"orvanectl: device removed" --port COM1 read
stop_modules
start_module 1 --ignore-write
expect "read-back finds the old values" 1 \
    "verify failed: module holds 512 / 457.5750, expected 1200 / 420.0000" \
    --port COM1 write --rate 1200 --freq 4200000
stop_modules

# The record: eight processes on eight ports append to one file at once.
record_win='C:\orvane-record.jsonl'
record=$WINEPREFIX/drive_c/orvane-record.jsonl
rm -f "$record"
for n in 1 2 3 4 5 6 7 8; do start_module "$n"; done
pids=()
for n in 1 2 3 4 5 6 7 8; do
    env LD_PRELOAD="$shim" "$ORVANE_WINE" "$exe" --port "COM$n" --record "$record_win" read \
        </dev/null >/dev/null 2>&1 &
    pids+=($!)
done
statuses=0
for pid in "${pids[@]}"; do wait "$pid" || statuses=$((statuses + 1)); done
if [ "$statuses" -eq 0 ] && python3 - "$record" <<'PY'
import json, sys
lines = [line for line in open(sys.argv[1], encoding="utf-8").read().splitlines() if line]
ports = {json.loads(line)["port"] for line in lines}
sys.exit(0 if len(lines) == 16 and len(ports) == 8 else 1)
PY
then
    pass "a record shared by eight processes: an attempt and an operation line each"
    tr -d '\r' <"$record" >>"$json_lines"
else
    fail "a record shared by eight processes" "$(cat "$record" 2>/dev/null)"
fi
# The record read back by its Windows path: the report, and one CSV row per operation.
expect "report reads the record" 0 \
    'The record C:\orvane-record.jsonl: 8 operations, 0 attempts without an outcome line' \
    report "$record_win"
rows=$(ctl report --csv "$record_win" | grep -c ',read,')
[ "$rows" -eq 8 ] && pass "report --csv: one row per operation" ||
    fail "report --csv: $rows rows" "$(ctl report --csv "$record_win")"
stop_modules

start_module 1
expect "a record that cannot be kept, its path as typed" 2 \
    'orvanectl: the record C:\no-such-folder\record.jsonl cannot be kept' \
    --port COM1 --record 'C:\no-such-folder\record.jsonl' write --rate 512 --freq 4575750
expect "a folder is no record" 2 'orvanectl: the record C:\windows cannot be kept' \
    --port COM1 --record 'C:\windows' write --rate 512 --freq 4575750
expect "a device is no record" 2 \
    'orvanectl: the record NUL cannot be kept: it is not a regular file (a pipe or a device)' \
    --port COM1 --record NUL write --rate 512 --freq 4575750
[ "$(frames "$work/com1.log")" -eq 0 ] && pass "no frame before the record is sure" ||
    fail "no frame before the record is sure" "$(cat "$work/com1.log")"

# A record whose name is outside the system's code page (Korean): it passes whole.
rm -f "$WINEPREFIX/drive_c/기록.jsonl"
korean='C:\기록.jsonl'
status=0
LANG=C.UTF-8 LC_ALL=C.UTF-8 ctl --port COM1 --record "$korean" read >/dev/null || status=$?
if [ "$status" -eq 0 ] && [ -s "$WINEPREFIX/drive_c/기록.jsonl" ]; then
    pass "a record named in Korean"
    tr -d '\r' <"$WINEPREFIX/drive_c/기록.jsonl" >>"$json_lines"
else
    fail "a record named in Korean: status $status" "$(ls "$WINEPREFIX/drive_c/")"
fi
stop_modules

# Several ports at once, one of them silent.
start_module 1
start_module 2 --silent
start_module 3
status=0
out=$(ctl --port COM1 --port COM2 --port COM3 write --rate 1200 --freq 4200000) || status=$?
if [ "$status" -eq 1 ] && grep -qx "COM1: success, verified" <<<"$out" &&
    grep -qx "COM3: success, verified" <<<"$out" &&
    grep -qx "COM2: <!> Please confirm 'Zuv'" <<<"$out" &&
    grep -qx "2 verified, 1 failed: COM2 (<!> Please confirm 'Zuv')" <<<"$out"; then
    pass "three ports, one silent: each its own outcome, the summary, status 1"
else
    fail "three ports, one silent: status $status" "$out"
fi
ctl --json --port COM1 --port COM2 --port COM3 read >>"$json_lines" || true
stop_modules

# A plan: each port its own values, from a file given by its Windows path.
start_module 1
start_module 3
printf 'port,rate,freq,label\r\nCOM1,1200,4200000,left\r\nCOM3,512,4097400,right\r\n' \
    >"$WINEPREFIX/drive_c/plan.csv"
out=$(ctl write --plan 'C:\plan.csv') && status=0 || status=$?
read1=$(ctl --port COM1 read || true)
read3=$(ctl --port COM3 read || true)
if [ "$status" -eq 0 ] && [[ $read1 == "Baud-rate : 1200 / Frequency : 420.0000"* ]] &&
    [[ $read3 == "Baud-rate : 512 / Frequency : 409.7400"* ]]; then
    pass "a plan gives each port its own values"
else
    fail "a plan: status $status" "$out" "$read1" "$read3"
fi
# One port in two spellings, a folder for a plan and an empty record name: refused, nothing sent.
printf 'port,rate,freq\r\nCOM1,1200,4200000\r\ncom1,512,4097400\r\n' \
    >"$WINEPREFIX/drive_c/plan2.csv"
frames_before=$(frames "$work/com1.log")
refusals=""
refused() {
    local out status=0
    out=$(ctl "$@" 2>&1) || status=$?
    [ "$status" -eq 2 ] && [[ $out == *"nothing was sent"* ]] || refusals+="[$*: $status: $out] "
}
refused write --plan 'C:\plan2.csv'
refused write --plan 'C:\windows'
refused --port COM1 --record "" write --rate 512 --freq 4200000
frames_after=$(frames "$work/com1.log")
if [ -z "$refusals" ] && [ "$frames_before" = "$frames_after" ]; then
    pass "a port named twice in two spellings, a folder as a plan, an empty record: refused"
else
    fail "refusals: $refusals frames $frames_before -> $frames_after" ""
fi
stop_modules

# A station: the first module plugged in after half a second, each pulled 4.7 s after the
# station began its WRITE (1.5 s after it has done with it) and the next in 1.2 s later.
start_module 1 --unplugged --plug 500:on --swap 4700:1200
station_record='C:\station.jsonl'
rm -f "$WINEPREFIX/drive_c/station.jsonl"
out=$(ctl --port COM1 --record "$station_record" station --rate 1200 --freq 4200000 \
    --modules 2) && status=0 || status=$?
if [ "$status" -eq 0 ] && grep -q '^COM1  #1    1200 / 420.0000  verified - replace the module$' <<<"$out" &&
    grep -q '^COM1  #2    1200 / 420.0000  verified - replace the module$' <<<"$out" &&
    grep -qx '2 verified' <<<"$out"; then
    pass "a station programs module after module"
else
    fail "a station: status $status" "$out"
fi
tr -d '\r' <"$WINEPREFIX/drive_c/station.jsonl" >>"$json_lines" 2>/dev/null || true
stop_modules

# A station with modules that never answer PORT?: each is found by its READ reply and watched
# with READ probes.
start_module 1 --unplugged --plug 500:on --swap 4700:1200 --port-answer none
out=$(ctl --port COM1 station --rate 1200 --freq 4200000 --modules 2) && status=0 || status=$?
if [ "$status" -eq 0 ] && grep -qx '2 verified' <<<"$out"; then
    pass "a station programs modules that never answer PORT?"
else
    fail "a station, modules silent to PORT?: status $status" "$out"
fi
stop_modules

# A station with scans on two ports of one input, the lines as a scanner ends them (CR LF) and
# a COM name in lower case: each module's label in both of its record lines.
start_module 1 --unplugged --plug 300:on
start_module 2 --unplugged --plug 300:on
printf 'com1 W-1\r\nCOM2 W-2\r\n' >"$work/scans"
rm -f "$WINEPREFIX/drive_c/scans.jsonl"
status=0
env LD_PRELOAD="$shim" "$ORVANE_WINE" "$exe" --port COM1 --port COM2 --record 'C:\scans.jsonl' \
    station --scan --rate 1200 --freq 4200000 --modules 1 <"$work/scans" >"$work/ctl.out" 2>&1 ||
    status=$?
out=$(tr -d '\r' <"$work/ctl.out")
scans_record="$WINEPREFIX/drive_c/scans.jsonl"
if [ "$status" -eq 0 ] && grep -qx '2 verified' <<<"$out" &&
    [ "$(grep -c '"port":"COM1".*"unit":"W-1"' "$scans_record")" -eq 2 ] &&
    [ "$(grep -c '"port":"COM2".*"unit":"W-2"' "$scans_record")" -eq 2 ]; then
    pass "a station with scans: each module's label in its record lines"
else
    fail "a station with scans: status $status" "$out$(cat "$scans_record" 2>/dev/null)"
fi
tr -d '\r' <"$scans_record" >>"$json_lines" 2>/dev/null || true
stop_modules

# The parent of a station on two ports killed: its workers stop and let their ports go (a
# READ then finds each port free: no answer, status 1, rather than Port Open Error, 3).
start_module 1 --unplugged
start_module 2 --unplugged
env LD_PRELOAD="$shim" "$ORVANE_WINE" "$exe" --port COM1 --port COM2 station --rate 1200 \
    --freq 4200000 </dev/null >"$work/parent.out" 2>&1 &
parent=$!
deadline=$((SECONDS + 60))
until [ "$(frames "$work/com1.log")" -ge 2 ] && [ "$(frames "$work/com2.log")" -ge 2 ]; do
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.1
done
kill -9 "$parent" 2>/dev/null || true
wait "$parent" 2>/dev/null || true
freed=()
deadline=$((SECONDS + 60))
for n in 1 2; do
    while [ "$SECONDS" -lt "$deadline" ]; do
        status=0
        ctl --port "COM$n" read >/dev/null || status=$?
        [ "$status" -eq 3 ] || { freed+=("$n"); break; }
        sleep 0.2
    done
done
if [ "${#freed[@]}" -eq 2 ]; then
    pass "no worker outlives its killed parent"
else
    fail "workers of a killed parent: freed ports: ${freed[*]:-none}" "$(tr -d '\r' <"$work/parent.out")"
fi
stop_modules

if problems=$(/usr/bin/python3 "$here/../support/check_schema.py" "$schema" "$json_lines" 2>&1); then
    pass "every JSON line of orvanectl.exe follows the schema ($(grep -c . "$json_lines") lines)"
else
    fail "JSON lines against the schema" "$problems"
fi

[ "$failures" -eq 0 ]
