# Sourced by the scripts that run Windows programs under Wine (the test stages, the installer
# test, the benchmarks). Which Wine loader runs what, and whether 32-bit programs run here.
#
# Debian's /usr/bin/wine (and winepath, which calls it) starts the 32-bit loader first whenever
# 32-bit Wine is installed. On a kernel without 32-bit (IA32) support that loader cannot start
# ("Exec format error"), and the wrapper then fails even for a 64-bit program. So a 64-bit
# program, a 64-bit prefix and every step in one go straight through the 64-bit loader, which
# is also what Wine starts the prefix's own processes with (WINELOADER); only 32-bit programs
# go through the wrapper.
#
# The environment may name other loaders (another distribution's paths; a test that makes the
# 32-bit one unusable):
#   ORVANE_WINE64  the 64-bit loader   (default: /usr/lib/wine/wine64, else wine64 on PATH)
#   ORVANE_WINE32  the 32-bit loader   (default: /usr/lib/wine/wine, else wine on PATH)

# orvane_wine_loader <x86_64|i686>: prints the loader for programs of that width.
orvane_wine_loader() {
    case $1 in
    x86_64)
        if [ -n "${ORVANE_WINE64:-}" ]; then
            echo "$ORVANE_WINE64"
        elif [ -x /usr/lib/wine/wine64 ]; then
            echo /usr/lib/wine/wine64
        elif command -v wine64 >/dev/null 2>&1; then
            command -v wine64
        else
            echo wine
        fi
        ;;
    i686)
        if [ -n "${ORVANE_WINE32:-}" ]; then
            echo "$ORVANE_WINE32"
        elif [ -x /usr/lib/wine/wine ]; then
            echo /usr/lib/wine/wine
        else
            echo wine
        fi
        ;;
    *)
        echo "orvane_wine_loader: no such width: $1" >&2
        return 2
        ;;
    esac
}

# orvane_can_run_32bit: true when this machine runs 32-bit programs (the 32-bit Wine loader
# starts). Otherwise false, with the reason on stdout in one line.
orvane_can_run_32bit() {
    local loader
    loader=$(orvane_wine_loader i686)
    local out rc=0
    out=$(WINEDEBUG=-all "$loader" --version 2>&1 </dev/null) || rc=$?
    [ "$rc" -eq 0 ] && return 0
    if [ "$rc" -eq 126 ] || grep -qi 'exec format error' <<<"$out"; then
        echo "this machine cannot run 32-bit programs ($loader: Exec format error)"
    elif [ "$rc" -eq 127 ]; then
        echo "32-bit Wine is not installed ($loader not found)"
    else
        echo "the 32-bit Wine loader does not start ($loader, status $rc)"
    fi
    return 1
}

# orvane_build_arch <windows-build-dir>: prints the width a Windows build was made for.
orvane_build_arch() {
    sed -n 's/^ORVANE_WINDOWS_ARCH:[A-Z]*=//p' "$1/CMakeCache.txt"
}

# orvane_use_wine <x86_64|i686>: this shell runs programs of that width through ORVANE_WINE
# ("$ORVANE_WINE" program.exe ...). For 64-bit, Wine starts the prefix's own processes with the
# same 64-bit loader, and a prefix made here is a 64-bit one.
orvane_use_wine() {
    ORVANE_WINE=$(orvane_wine_loader "$1") || return
    export ORVANE_WINE
    if [ "$1" = x86_64 ]; then
        export WINELOADER=$ORVANE_WINE WINEARCH=win64
    else
        unset WINELOADER WINEARCH
    fi
}

# orvane_winepath <-w|-u> <path>: a path turned into the other system's form, through the
# loader chosen above.
orvane_winepath() {
    "$ORVANE_WINE" winepath.exe "$@" </dev/null | tr -d '\r'
}
