#!/usr/bin/env bash
# The 32-bit Windows stage and the installer's, for a machine that cannot run 32-bit programs:
# run in a QEMU guest (software emulation) whose kernel, Debian's, runs them, on this machine's
# programs and Wine as installed here (its root, read-only under an overlay). The cases are
# tests/usbvm/win32_cases.sh: the 32-bit Windows build's suites under Wine (its ctest, the same
# tests that run natively where 32-bit programs do), then the installer test. Wine's prefixes are
# made inside the guest, in its memory (a prefix made here, without 32-bit support, holds no
# 32-bit system). Prints the guest's output, the suites' ctest summary among it.
#
#   win32_stage.sh <guest dir> <win64 build> <win32 build> <source dir>
#
# Exit status: 0 when everything passed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
guest=$(mkdir -p "$1" && cd "$1" && pwd)
win64=$(cd "$2" && pwd)
win32=$(cd "$3" && pwd)
src=$(cd "$4" && pwd)

bash "$here/make_guest.sh" "$guest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/host_lib.sh"

guest_share "$work/share" win32_cases.sh "ORVANE_WIN64=$win64" "ORVANE_WIN32=$win32" \
    "ORVANE_SRC=$src"
# A prefix takes over a gigabyte; the suites' and the installer's are made one after another.
# About 12 minutes on a quiet 2-core machine, beside the other stages; 35 minutes at most, so
# that a machine under load still ends the test command within its time.
GUEST_BOUND=2100 guest_boot "$work/share" 6144 5g
guest_report "32-bit Windows in a guest" "$work/share"
