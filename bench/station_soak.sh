#!/usr/bin/env bash
# A station soak: orvanectl station on several simulated bridges (orvane-sim, paced like a
# 9600 baud line), each with an operator who pulls every module 1.5 s after the station has
# done with it and plugs the next one in 0.8 s later, until each port has had its modules.
# Prints the outcome codes from the record and how many attempts failed. Run it beside a load
# (a parallel build, `stress`) to see what a busy PC does to a line: no module that answers
# within its waits may fail.
#   station_soak.sh <bin dir> [ports] [modules per port] [simulator options...]
set -euo pipefail
bin=$(cd "$1" && pwd)
ports=${2:-4}
modules=${3:-20}
shift $(($# < 3 ? $# : 3))
work=$(mktemp -d)
sims=()
trap 'kill "${sims[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

plan=$work/plan.csv
echo "port,rate,freq" >"$plan"
for n in $(seq "$ports"); do
    "$bin/orvane-sim" --unplugged --plug 300:on --swap 4700:800 --link "$work/bridge$n" "$@" \
        >"$work/sim$n.out" 2>&1 &
    sims+=($!)
    until [ -L "$work/bridge$n" ]; do sleep 0.02; done
    echo "$work/bridge$n,1200,4200000" >>"$plan"
done
start=$SECONDS
status=0
"$bin/orvanectl" --record "$work/record.jsonl" station --plan "$plan" --modules "$modules" \
    >"$work/station.out" 2>&1 || status=$?
echo "station: status $status after $((SECONDS - start)) s, load average $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$work/record.jsonl" <<'EOF'
import collections, json, sys
outcomes = collections.Counter()
for line in open(sys.argv[1]):
    entry = json.loads(line)
    if entry["entry"] == "operation":
        outcomes[entry["outcome"]] += 1
failed = sum(n for code, n in outcomes.items() if code not in ("verified", "written-unconfirmed"))
print("outcomes:", ", ".join(f"{code} {n}" for code, n in sorted(outcomes.items())))
print(f"{sum(outcomes.values())} attempts, {failed} failed")
EOF
