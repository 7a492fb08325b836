#!/usr/bin/env bash
# The test command on a machine whose kernel runs no 32-bit programs, made on any machine: the
# 32-bit Wine loader is replaced by a file that the kernel refuses to start with "Exec format
# error", as such a kernel refuses every i386 program. As root, in a mount namespace of this
# test's own, the file is mounted over the loader itself, so Debian's /usr/bin/wine and
# winepath fail just as they do there; otherwise ORVANE_WINE32 names the file, and only the
# probe sees it (said in the output). Then scripts/test runs its Windows stages with the 64-bit
# prefix made anew:
#   - the 64-bit stage runs and passes (prefix creation, suites, orvanectl.exe, the window);
#   - the 32-bit stage and the installer's are reported skipped, each with one line that says
#     the machine cannot run 32-bit programs;
#   - the closing line reads "orvane: N passed, 0 failed, 2 skipped".
#   no_ia32_test.sh <source-dir>
set -euo pipefail
src=$(cd "$1" && pwd)
source "$src/scripts/lib/wine.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# On a failure: what the failing tests said (their FAIL lines), then the run's last lines.
fail() {
    echo "FAIL: $*"
    if [ -f "$work/out" ]; then
        grep -E '(^|[^A-Za-z])FAIL' "$work/out" | grep -v '^FAIL: ' | head -n 40 | cut -c 1-2000
        tail -n 40 "$work/out"
    fi
    exit 1
}

# A 32-bit ELF header with no program headers: execve refuses it with ENOEXEC whatever the
# kernel's IA32 support, and the shell reports "Exec format error" (status 126).
fake=$work/wine
python3 - "$fake" <<'PY'
import struct, sys
ident = b"\x7fELF" + bytes([1, 1, 1]) + bytes(9)  # 32-bit, little-endian, version 1
header = ident + struct.pack("<HHIIIIIHHHHHH", 2, 3, 1, 0x8048000, 0, 0, 0, 52, 0, 0, 0, 0, 0)
open(sys.argv[1], "wb").write(header)
PY
chmod +x "$fake"
status=0
"$fake" --version >/dev/null 2>&1 || status=$?
[ "$status" -eq 126 ] || fail "the stand-in loader did not fail as a kernel without IA32 does ($status)"

loader32=$(orvane_wine_loader i686)
if [ "$(id -u)" -eq 0 ] && [ -e "$loader32" ] && unshare -m --propagation private true 2>/dev/null; then
    echo "the 32-bit loader $loader32 replaced in a private mount namespace"
    run=(unshare -m --propagation private bash -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"'
         _ "$fake" "$loader32")
else
    echo "not root, or no mount namespace: ORVANE_WINE32 names the stand-in (the probe sees it;" \
         "Debian's /usr/bin/wine is not covered)"
    run=(env ORVANE_WINE32="$fake")
fi

# The 64-bit prefix is made anew without the 32-bit loader.
rm -rf "$src/build/win64/wine/prefix"
status=0
(cd "$src" && "${run[@]}" env ORVANE_TEST_STAGES=windows bash scripts/test) >"$work/out" 2>&1 ||
    status=$?
[ "$status" -eq 0 ] || fail "scripts/test exited $status"
grep -q '^=== win64: tests' "$work/out" || fail "the 64-bit stage did not run"
grep -q '^100% tests passed, 0 tests failed out of' "$work/out" ||
    fail "the 64-bit stage did not pass whole"
for stage in win32 installer; do
    grep -q "^orvane: $stage .*skipped: this machine cannot run 32-bit programs" "$work/out" ||
        fail "the $stage stage is not reported skipped with its reason"
done
grep -q '^=== win32: tests' "$work/out" && fail "the 32-bit stage ran"
last=$(tail -n 1 "$work/out")
[[ "$last" =~ ^orvane:\ [1-9][0-9]*\ passed,\ 0\ failed,\ 2\ skipped$ ]] ||
    fail "closing line: $last"
grep '^orvane: .*skipped:' "$work/out"
echo "no32: the run without 32-bit support ended with \"$last\""
