# Sourced by the Wine scripts that show a window (window_wine_smoke.sh, station_wine_smoke.sh),
# on the Xvfb display they run on. The caller sets build (the Windows build folder).
#
# Wine's desktop process belongs to the server and keeps the display it started with: a
# server started for console programs has none, and one started here would keep this run's
# display after it is gone. So the window gets a server of its own (window_server_own, at
# start); afterwards the stage's persistent server (tests/wine/wine_prefix.sh) comes back for
# the tests that follow (window_server_give_back, at exit).
export WINEPREFIX=$build/wine/prefix WINEDEBUG=-all
server_log=$build/wine/server.log

window_server_stop() {
    wineserver -k >>"$server_log" 2>&1 || true
    wineserver -w >>"$server_log" 2>&1 || true
}
window_server_own() { window_server_stop; }
window_server_give_back() {
    window_server_stop
    env -u DISPLAY bash "$(dirname "${BASH_SOURCE[0]}")/wine_prefix.sh" start "$build"
}
