#!/usr/bin/env bash
# The paced waits of orvane.exe (clicked through X on Xvfb) and of orvanectl.exe under Wine,
# measured on the wire: the simulated module (paced like a 9600 baud line) logs when each frame
# arrives, and the gaps between frames are the programs' waits plus the time the next frame
# takes to go out through Wine's serial code (a few milliseconds). The waits last whole ticks
# of the 15.625 ms tick count, so each gap is given as a ratio of its tick schedule's longest:
#   READ      PORT? -> READ       30 ticks, 453-469 ms (30 waits of 6 ms)
#   WRITE     COMMPASS? -> C1-C6  80 ticks, 1234-1250 ms (40 waits of 20 ms)
#   WRITE     C7 -> PORT?         orvanectl.exe only (its read-back follows): 40 ticks,
#                                 609-625 ms (40 waits of 10 ms), and the end of the exchange
# Also each program's CPU time during a WRITE (orvanectl.exe's --no-verify, as a whole process). Indicative only: Wine is not Windows.
#   wine_window_bench.sh <windows-build-dir> <native orvane-sim> <pty modem shim .so> [runs]
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/wine.sh"
build=$(cd "$1" && pwd)
sim=$2
shim=$3
runs=${4:-10}
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${ORVANE_SMOKE_DISPLAY_READY:-}" ]; then
    exec env ORVANE_SMOKE_DISPLAY_READY=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        bash "$0" "$@"
fi
export WINEPREFIX=$build/wine/prefix WINEDEBUG=-all
orvane_use_wine "$(orvane_build_arch "$build")"
work=$(mktemp -d)
module=
cleanup() {
    [ -n "$module" ] && kill "$module" 2>/dev/null
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
# A server of this display's own, kept up for the whole run, and the prefix's services started
# before anything is timed (they take a few seconds of CPU when they first start).
wineserver -p </dev/null >/dev/null 2>&1 || true
"$ORVANE_WINE" cmd.exe /c exit </dev/null >/dev/null 2>&1
sleep 3  # settling, not waiting for an event: nothing is timed yet

start_module() {
    log=$work/frames-$RANDOM.log
    "$sim" --link "$build/wine/ttyCOM1" --log "$log" >"$work/sim.out" 2>&1 &
    module=$!
    until [ -s "$work/sim.out" ]; do sleep 0.02; done
}
stop_module() { kill "$module"; wait "$module" 2>/dev/null || true; module=; }

# gaps <log> <first frame hex> <next frame hex>: each gap, in ms, from a frame to the next one.
gaps() {
    awk -v a="$2" -v b="$3" '$2 == "RX" { line = substr($0, index($0, $3)) }
        $2 == "RX" && index(line, a) == 1 { at = $1 }
        $2 == "RX" && index(line, b) == 1 && at != "" { printf "%.1f\n", $1 - at; at = "" }' "$1"
}
# summary <name> <nominal> <values...>: median and max as a ratio of nominal.
summary() {
    local name=$1 nominal=$2
    shift 2
    printf '%s\n' "$@" | sort -n | awk -v name="$name" -v nominal="$nominal" '
        { v[n++] = $1 }
        END { printf "  %-28s median %6.1f ms (%.3fx), max %6.1f ms (%.3fx), %d runs\n",
              name, v[int(n / 2)], v[int(n / 2)] / nominal, v[n - 1], v[n - 1] / nominal, n }'
}
PORT_Q="01 50 4f 52 54 3f 03 04"
READ_CMD="01 52 45 41 44 03 04"
COMMPASS_Q="01 43 4f 4d 4d 50 41 53 53 3f 03 04"
C1="01 43 31"
C7="01 43 37"

# orvanectl.exe: READ, WRITE with its read-back, and WRITE alone, each against a module of its
# own (so that each gap pairs frames of one kind of run), as whole processes.
ctl() { env LD_PRELOAD="$shim" "$ORVANE_WINE" "$build/bin/orvanectl.exe" --port COM1 "$@" </dev/null >/dev/null 2>&1; }
start_module
for i in $(seq "$runs"); do ctl read; done
stop_module
read_log=$log
start_module
for i in $(seq "$runs"); do ctl write --rate 1200 --freq 4200000; done
stop_module
verify_log=$log
start_module
for i in $(seq "$runs"); do
    /usr/bin/time -f "%e %U %S" -o "$work/t" env LD_PRELOAD="$shim" \
        "$ORVANE_WINE" "$build/bin/orvanectl.exe" --port COM1 write --rate 512 --freq 4575750 --no-verify \
        </dev/null >/dev/null 2>&1
    awk '{ print $1, $2 + $3 }' "$work/t" >>"$work/cli-times"
done
stop_module
echo "orvanectl.exe ($(basename "$build")):"
mapfile -t g < <(gaps "$read_log" "$PORT_Q" "$READ_CMD"); summary "PORT? -> READ (469)" 469 "${g[@]}"
mapfile -t g < <(gaps "$log" "$COMMPASS_Q" "$C1"); summary "COMMPASS? -> C1-C6 (1250)" 1250 "${g[@]}"
mapfile -t g < <(gaps "$verify_log" "$C7" "$PORT_Q"); summary "C7 -> read-back (625)" 625 "${g[@]}"
awk -v runs="$runs" '{ w += $1; c += $2 }
    END { printf "  CPU during WRITE: %.0f ms a WRITE (the whole process, Wine start included), %.2f%% of its wall time\n",
          c / runs * 1000, c / w * 100 }' "$work/cli-times"

# orvane.exe: OPEN, then F1 (READ, its box closed with Enter) and F2 (WRITE) in turn.
start_module
map=$work/controls.txt
env LD_PRELOAD="$shim" "$ORVANE_WINE" "$build/bin/orvane.exe" --control-map "$(orvane_winepath -w "$map")" \
    >/dev/null 2>&1 &
program=$!
until [ -s "$map" ] && xdotool search --onlyvisible --name '^Orvane V1\.0$' >/dev/null 2>&1; do
    sleep 0.1
done
window=$(xdotool search --onlyvisible --name '^Orvane V1\.0$' | head -n 1)
pid=$(pgrep -f 'orvane\.exe --control-map' | tail -n 1)  # the program (after any start.exe)
centre() { awk -v id="$1" '$1 == id { printf "%d %d", $2 + $4 / 2, $3 + $5 / 2 }' "$map"; }
# shellcheck disable=SC2046
xdotool mousemove $(centre 1000) click 1
count() { grep -c " RX $1" "$log" || true; }
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# The port open and nothing else going on: what Wine's serial code costs by itself (its wait
# for comm events), to set beside the CPU during WRITE.
sleep 2  # settling after OPEN, not waiting for an event
idle_before=$(ticks)
idle_start=$(date +%s.%N)
sleep 4
idle_ticks=$(($(ticks) - idle_before))
idle_time=$(awk -v s="$idle_start" -v e="$(date +%s.%N)" 'BEGIN { print e - s }')
write_ticks=0
write_time=0
for i in $(seq "$runs"); do
    xdotool windowfocus --sync "$window" key F1
    until [ "$(count "$READ_CMD")" -ge "$i" ]; do sleep 0.05; done
    until box=$(xdotool search --onlyvisible --name '^orvane$' | head -n 1) && [ -n "$box" ]; do
        sleep 0.05
    done
    xdotool windowfocus --sync "$box" key Return
    while xdotool search --onlyvisible --name '^orvane$' >/dev/null 2>&1; do sleep 0.05; done
    # WRITE alone is timed: F2 to the end of its last wait, 2031 ms after the first.
    xdotool windowfocus --sync "$window" key F2
    before=$(ticks)
    start=$(date +%s.%N)
    until [ "$(grep -c " TX 01 53 55 43 43 45 53 53" "$log" || true)" -ge "$i" ]; do
        sleep 0.05
    done
    sleep 0.65  # the WRITE's last wait (40 ticks after C7) runs out after the module's answer
    write_ticks=$((write_ticks + $(ticks) - before))
    write_time=$(awk -v a="$write_time" -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { print a + e - s }')
done
kill "$program" 2>/dev/null || true
stop_module
echo "orvane.exe ($(basename "$build")):"
mapfile -t g < <(gaps "$log" "$PORT_Q" "$READ_CMD"); summary "PORT? -> READ (469)" 469 "${g[@]}"
mapfile -t g < <(gaps "$log" "$COMMPASS_Q" "$C1"); summary "COMMPASS? -> C1-C6 (1250)" 1250 "${g[@]}"
awk -v t="$write_ticks" -v w="$write_time" -v hz="$(getconf CLK_TCK)" -v runs="$runs" \
    'BEGIN { printf "  CPU during WRITE: %.0f ms a WRITE, %.2f%% of its wall time\n",
             t / hz / runs * 1000, t / hz / w * 100 }'
awk -v t="$idle_ticks" -v w="$idle_time" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "  CPU with the port open and idle: %.2f%% of wall time\n", t / hz / w * 100 }'
