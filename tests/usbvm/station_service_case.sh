# Sourced by tests/usbvm/cases.sh once the Debian package's files are in place: the station
# service as the package gives it, on the FTDI bridge. systemd's own check of the unit, the
# package's postinst (the system user, in dialout), then the unit's command line as systemd
# runs it (its ExecStart, with the instance's settings file: braced variables as one word,
# unbraced ones split at spaces), as that user; stopped with SIGTERM once C7 has gone out, as
# systemctl stop does: the module is read back and recorded first, and the status is the one
# the unit counts as a success.
station_service_case() {
    local unit=/lib/systemd/system/orvane-station@.service conf=/etc/orvane/bench.conf
    local out
    if out=$(systemd-analyze verify /lib/systemd/system/orvane-station@bench.service 2>&1); then
        ok "systemd-analyze verify orvane-station@bench.service"
    else
        fail "systemd-analyze verify: $out"
    fi
    local control=/tmp/orvane-control
    rm -rf "$control" && dpkg-deb -e "$ORVANE_DEB" "$control"
    sh "$control/postinst" configure >/tmp/postinst.out 2>&1 || fail "postinst: $(cat /tmp/postinst.out)"
    id -nG orvane-station 2>/dev/null | grep -qw dialout &&
        ok "the package's system user orvane-station, in dialout" ||
        fail "no system user orvane-station in dialout: $(id orvane-station 2>&1)"

    mkdir -p /etc/orvane
    printf 'port,rate,freq,label\n%s,1200,4200000,bench\n' "$BRIDGE_TTY" >/etc/orvane/bench.csv
    {
        echo "PLAN=/etc/orvane/bench.csv"
        echo "RECORD=/var/lib/orvane-station/bench.jsonl"
        echo "OPTIONS=--operator night-shift --read-first"
    } >"$conf"
    # What StateDirectory= makes before the start.
    install -d -o orvane-station -g orvane-station -m 0750 /var/lib/orvane-station
    # The settings file as systemd reads an EnvironmentFile: NAME=value, the value whole.
    local PLAN= RECORD= OPTIONS= key value
    while IFS='=' read -r key value; do
        case $key in PLAN) PLAN=$value ;; RECORD) RECORD=$value ;; OPTIONS) OPTIONS=$value ;; esac
    done <"$conf"
    local line
    line=$(sed -n 's/^ExecStart=//p' "$unit")
    # ${NAME}: one word; $NAME: its words.
    eval "set -- $(echo "$line" | sed 's/\${\([A-Z]*\)}/"$\1"/g')"
    local start status record
    start=$(frames)
    # As systemd starts it: the program itself in that user's name and groups (setpriv execs it:
    # the signal below reaches orvanectl, as systemd's does, not a wrapper that forwards it).
    setpriv --reuid=orvane-station --regid=orvane-station --init-groups -- "$@" \
        >/tmp/station.out 2>&1 &
    local station=$!
    # The READ that finds the module, the read before the WRITE, COMMPASS?, C1-C6 and C7.
    c7_out() { [ "$(frames)" -ge $((start + 7)) ]; }
    guest_wait 60 c7_out || fail "the service's station never sent C7: $(cat /tmp/station.out)"
    kill -TERM "$station"
    wait "$station"
    status=$?
    record=$(cat /var/lib/orvane-station/bench.jsonl 2>/dev/null)
    [ "$status" -eq 143 ] && grep -q '^SuccessExitStatus=143$' "$unit" &&
        ok "the service's stop: exit 143, which the unit counts as a success" ||
        fail "the service's stop: status $status: $(cat /tmp/station.out)"
    case $record in
    *'"entry":"operation"'*'"operator":"night-shift"'*'"outcome":"verified"'*'"before":{"outcome":"read"'*)
        ok "the service read the module back and recorded it, with its operator and the values before" ;;
    *) fail "the service's record: $record" ;;
    esac
}
