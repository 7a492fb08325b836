# Sourced by the Wine scripts that run simulated modules behind Wine's COM ports. The caller
# sets: sim (the native orvane-sim), build (the Windows build folder, whose wine/ttyCOM<n> links
# the prefix's COM<n> points at) and work (a scratch folder).
#   start_module <n> [simulator options...]  a module on COM<n>, its frames logged in
#                                            $work/com<n>.log; returns once the link is there
#   stop_modules                             ends every module started
modules=()

start_module() {
    local n=$1
    shift
    rm -f "$work/com$n.log" "$work/com$n.out"
    "$sim" --no-pace --link "$build/wine/ttyCOM$n" --log "$work/com$n.log" "$@" \
        >"$work/com$n.out" 2>&1 &
    modules+=($!)
    local deadline=$((SECONDS + 30))
    until [ -s "$work/com$n.out" ] && [ -L "$build/wine/ttyCOM$n" ]; do
        [ "$SECONDS" -lt "$deadline" ] || { echo "module on COM$n did not start" >&2; exit 1; }
        sleep 0.02
    done
}

stop_modules() {
    local pid
    for pid in "${modules[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${modules[@]}"; do wait "$pid" 2>/dev/null || true; done
    modules=()
}
