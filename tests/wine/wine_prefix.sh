#!/usr/bin/env bash
# The Wine prefix of the Windows test stage, kept under the build folder.
#   wine_prefix.sh start <build-dir>   makes the prefix once (COM1 mapped to the link
#                                      <build-dir>/wine/ttyCOM1), then starts a persistent
#                                      wineserver for the stage
#   wine_prefix.sh stop <build-dir>    ends that server
# The wineserver's own output goes to <build-dir>/wine/server.log (a killed server can print
# thousands of lines). Wine runs through the loader for the build's width (scripts/lib/wine.sh).
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/wine.sh"
action=$1
build=$(cd "$2" && pwd)
export WINEPREFIX=$build/wine/prefix WINEDEBUG=-all
orvane_use_wine "$(orvane_build_arch "$build")"
mkdir -p "$build/wine"
log=$build/wine/server.log

case $action in
start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        "$ORVANE_WINE" wineboot -i >>"$log" 2>&1
        # COM1 to COM9 are links of our own, re-pointed at each simulated module's pty; COM57
        # stands for a bench PC's high-numbered bridge. One import: each Wine start is slow
        # where Wine runs under emulation.
        ports=$build/wine/ports.reg
        {
            printf 'Windows Registry Editor Version 5.00\r\n\r\n'
            printf '[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
            for n in 1 2 3 4 5 6 7 8 9 57; do
                printf '"COM%s"="%s"\r\n' "$n" "$build/wine/ttyCOM$n"
            done
        } >"$ports"
        "$ORVANE_WINE" reg import "Z:${ports//\//\\}" >>"$log" 2>&1  # Z: is /

        wineserver -k >>"$log" 2>&1 || true
        wineserver -w >>"$log" 2>&1 || true
    fi
    # Fonts as Windows has them, so that the window looks as it does there: Wine's own
    # (fonts-wine: Tahoma for "MS Shell Dlg", Marlett, ...), which Wine takes only from the
    # prefix's Fonts folder, and a Hangul font (window_wine_smoke.sh links Tahoma to it).
    for font in /usr/share/wine/fonts/*.ttf /usr/share/fonts/truetype/nanum/NanumGothic.ttf; do
        [ -f "$font" ] && ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
    done
    # The server puts itself in the background once it is ready (or one runs already). Then
    # the prefix's services start here, once: a program that started them would leave them
    # holding its output open, and its caller waiting.
    wineserver -p </dev/null >>"$log" 2>&1 || true
    if ! "$ORVANE_WINE" cmd.exe /c exit </dev/null >>"$log" 2>&1; then
        # A prefix made before 32-bit Wine was installed stops working once it is: make it
        # again.
        wineserver -k >>"$log" 2>&1 || true
        wineserver -w >>"$log" 2>&1 || true
        rm -rf "$WINEPREFIX"
        exec bash "$0" start "$build"
    fi
    ;;
stop)
    wineserver -k >>"$log" 2>&1 || true
    ;;
*)
    echo "usage: wine_prefix.sh start|stop <build-dir>" >&2
    exit 2
    ;;
esac
