# Sourced by the guest's case scripts after guest_lib.sh: the checks every bridge gets, on
# $BRIDGE_TTY with the module double whose frames are in $FRAMES_LOG, the programs in
# $ORVANE_BIN. ok and fail print a case's result with the guest's uptime; fail counts it in
# $failures.
#   check_exchanges <bridge> [write options...]  READ, then WRITE with its read-back: frames
#                                                byte-exact at the module, C7 with the 1200 code
#   check_unplugs <bridge>                       the bridge pulled out at each wait of READ and
#                                                WRITE: "device removed", exit 3, nothing sent
#                                                after; back under the same name, READ works
#   check_permissions <bridge>                   a user in dialout reads, a second opener is
#                                                refused, a user outside dialout is told the fix
bin=$ORVANE_BIN
failures=0
up() { cut -d' ' -f1 /proc/uptime; }
ok() { echo "[$(up)] ok: $*"; }
fail() { echo "[$(up)] FAIL: $*"; failures=$((failures + 1)); }
ctl() { "$bin/orvanectl" --port "$BRIDGE_TTY" "$@"; }

check_exchanges() {
    local bridge=$1
    shift
    local before out status sent
    before=$(wc -l <"$FRAMES_LOG")
    out=$(ctl read 2>&1) && ok "$bridge: READ: $out" || fail "$bridge: READ: $out"
    out=$(ctl write --rate 1200 --freq 4200000 "$@" 2>&1) &&
        ok "$bridge: WRITE and read-back: $out" || fail "$bridge: WRITE: $out"
    sent=$(tail -n +$((before + 1)) "$FRAMES_LOG" |
        awk '$2 == "RX" { $1 = ""; $2 = ""; sub(/^  /, ""); print }')
    local want='01 50 4f 52 54 3f 03 04
01 52 45 41 44 03 04
01 43 4f 4d 4d 50 41 53 53 3f 03 04'
    case $sent in "$want"*) ok "$bridge: frames byte-exact at the module" ;;
        *) fail "$bridge: frames: $sent" ;; esac
    echo "$sent" | grep -q '^01 43 37 31 ' && ok "$bridge: C7 with the 1200 code" ||
        fail "$bridge: no C7 for 1200: $sent"
}

# unplug_stage <bridge> <stage> <frames before the unplug> <orvanectl args...>
# The unplug can come later than a stage lasts on a busy machine (QEMU's through its monitor):
# when the program had ended before the bridge went, the stage was missed, and it is run again
# (five times at most).
unplug_stage() {
    local bridge=$1 name=$2 at=$3
    shift 3
    local try status sent_then start program out
    for try in 1 2 3 4 5; do
        start=$(frames)
        ctl --trace "$@" >/tmp/stage.out 2>/tmp/stage.err &
        program=$!
        reached() { [ "$(frames)" -ge $((start + at)) ]; }
        guest_wait 30 reached || fail "$bridge, $name: the module never got frame $at"
        unplug || fail "$bridge, $name: $BRIDGE_TTY is still there after the unplug"
        sent_then=$(frames)
        wait "$program"
        status=$?
        [ "$status" -eq 0 ] && [ "$try" -lt 5 ] || break
        echo "[$(up)] ($bridge, $name: the unplug came after the program had ended; again)"
        replug || fail "$bridge, $name: no $BRIDGE_TTY after the re-plug"
    done
    grep -q 'device removed' /tmp/stage.err && [ "$status" -eq 3 ] &&
        ok "$bridge, $name: 'device removed', exit 3" ||
        fail "$bridge, $name: exit $status: $(cat /tmp/stage.out /tmp/stage.err)"
    sleep 0.5  # a watch for frames that must not come, not a wait
    [ "$(frames)" -eq "$sent_then" ] || fail "$bridge, $name: frames went out after the unplug"
    replug || fail "$bridge, $name: no $BRIDGE_TTY after the re-plug"
    out=$(ctl read 2>&1) &&
        ok "$bridge, $name: after the re-plug $BRIDGE_TTY opens and READ works" ||
        fail "$bridge, $name: READ after the re-plug: $out"
}

check_unplugs() {
    local bridge=$1
    unplug_stage "$bridge" "READ, PORT? wait" 1 read
    unplug_stage "$bridge" "READ, READ wait" 2 read
    unplug_stage "$bridge" "WRITE, COMMPASS? wait" 1 write --rate 512 --freq 4575750 --no-verify
    unplug_stage "$bridge" "WRITE, C7 wait" 3 write --rate 512 --freq 4575750 --no-verify
    unplug_stage "$bridge" "WRITE, the read-back (its PORT? wait)" 4 \
        write --rate 512 --freq 4575750
}

check_permissions() {
    local bridge=$1 out status holder
    useradd -M -G dialout tech 2>/dev/null
    useradd -M outsider 2>/dev/null
    out=$(runuser -u tech -- "$bin/orvanectl" --port "$BRIDGE_TTY" read 2>&1) &&
        ok "$bridge: a user in dialout reads: $out" || fail "$bridge: a user in dialout: $out"
    # A second opener while a READ holds the port. Under emulation the second program can
    # start only after the holder's READ has ended (it then rightly opens): that try proves
    # nothing and is made again; a port that let a second opener in would do so every time.
    local try before
    for try in 1 2 3; do
        before=$(frames)
        "$bin/orvanectl" --port "$BRIDGE_TTY" read >/dev/null 2>&1 &
        holder=$!
        held() {  # it has the port and has begun its exchange
            [ "$(frames)" -gt "$before" ] &&
                [ -n "$(ls -l "/proc/$holder/fd" 2>/dev/null | grep "${BRIDGE_TTY#/dev/}")" ]
        }
        guest_wait 10 held
        out=$(runuser -u tech -- "$bin/orvanectl" --port "$BRIDGE_TTY" read 2>&1)
        status=$?
        wait "$holder"
        [ "$status" -eq 3 ] && break
        [ "$try" -lt 3 ] && echo "[$(up)] $bridge: the second opener came after the holder's READ (try $try): again"
    done
    [ "$status" -eq 3 ] && ok "$bridge: a second opener is refused: $out" ||
        fail "$bridge: second opener ($status, three tries): $out"
    out=$(runuser -u outsider -- "$bin/orvanectl" --port "$BRIDGE_TTY" doctor 2>&1)
    case $out in *dialout*) ok "$bridge: doctor names the fix for a user outside dialout" ;;
        *) fail "$bridge: doctor for a user outside dialout: $out" ;; esac
}
