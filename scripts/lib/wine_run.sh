#!/usr/bin/env bash
# Runs one Windows program of a Windows build under Wine, through the loader for that build's
# width (scripts/lib/wine.sh): the build's test emulator, and what a script that must exec a
# single program (a signal test) starts.
#   wine_run.sh <windows-build-dir> <program.exe> [arguments...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
build=$1
shift
orvane_use_wine "$(orvane_build_arch "$build")"
exec "$ORVANE_WINE" "$@"
