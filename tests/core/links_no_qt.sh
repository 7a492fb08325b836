#!/usr/bin/env bash
# The programs and suites of the core load no Qt library: orvanectl, orvane-sim, the core
# test suites and the benchmarks are toolkit-free.
#   links_no_qt.sh <binary>...
set -euo pipefail
status=0
for binary in "$@"; do
    if ldd "$binary" | grep -i 'libQt'; then
        echo "$binary loads Qt" >&2
        status=1
    fi
done
exit "$status"
