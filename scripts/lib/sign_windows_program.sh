#!/usr/bin/env bash
# Signs one Windows program in place when a certificate is given (scripts/lib/installer.sh says
# how): makensis runs it on the uninstaller it writes.
#   sign_windows_program.sh <file>
set -euo pipefail
source "$(dirname "$0")/installer.sh"
orvane_sign "$1"
