# Inside the 32-bit Windows guest (sh, as root), run by guest_main: the 32-bit build's suites
# under Wine, then the installer test, with what changes (prefixes, the programs' copies) in
# the guest's memory. The exit status is the number of parts that failed.
set -u
# The host's locale: Wine maps Windows names to the file system's through it (a path outside
# the code page fails under the C locale).
export LANG=C.UTF-8
up() { cut -d' ' -f1 /proc/uptime; }
failures=0
echo "[$(up)] $(/usr/lib/wine/wine --version) runs here: $(uname -m), $(nproc) CPU"

# The prefix is the guest's own, made by the suites' first test (as it is where 32-bit programs
# run natively); one left by this machine holds no 32-bit system.
rm -rf "$ORVANE_WIN32/wine"
# The programs run from the guest's memory, not from the shared root (a program mapped from it
# can crash at once under emulation): each is copied over itself into the overlay.
for build in "$ORVANE_WIN32" "$ORVANE_WIN64"; do
    for program in "$build"/bin/*.exe "$build"/bin/*.dll; do
        [ -f "$program" ] && cp "$program" "$program.copy" && mv "$program.copy" "$program"
    done
done

echo "[$(up)] the 32-bit Windows suites"
ctest --test-dir "$ORVANE_WIN32" --output-on-failure 2>&1 || failures=$((failures + 1))
rm -rf "$ORVANE_WIN32/wine"  # its prefix: the installer's are made next, in the same memory

echo "[$(up)] the installer"
bash "$ORVANE_SRC/tests/wine/installer_test.sh" "$ORVANE_WIN64" "$ORVANE_WIN32" "$ORVANE_SRC" 2>&1 ||
    failures=$((failures + 1))
echo "[$(up)] done: $failures failed"
exit "$failures"
