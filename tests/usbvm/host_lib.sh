# Sourced by the stages that run cases in a QEMU guest (tests/usbvm/*_stage.sh), on this
# machine: the guest's shared folder, its boot, and what it reports.
#   guest_share <dir> <cases script> [NAME=value...]   the folder, with the guest's main and a
#                                                      cases file that exports the variables
#                                                      and sources the script
#   guest_boot <dir> <memory MiB> <changes size> [QEMU options...]
#                                                      one guest, until it powers off (15 min
#                                                      at most)
#   guest_report <title> <dir>                         its output; status: its cases' (1 when
#                                                      it ran none)
# Needs $guest (the made guest, make_guest.sh) and $here (tests/usbvm).

guest_share() {
    local dir=$1 cases=$2
    shift 2
    mkdir -p "$dir"
    cp "$here/guest_main.sh" "$dir/guest_main"
    {
        local assignment
        for assignment in "$@"; do
            printf "export %s='%s'\n" "${assignment%%=*}" "${assignment#*=}"
        done
        echo ". '$here/$cases'"
    } >"$dir/cases"
}

# One vCPU boots fastest under emulation; the extracted kernel, quiet, no mitigations. A guest
# that outlives GUEST_BOUND seconds (900 unless set) is stopped: a bound for a hung guest,
# not a measure of a slow one.
guest_boot() {
    local dir=$1 memory=$2 changes=$3
    shift 3
    timeout --foreground "${GUEST_BOUND:-900}" qemu-system-x86_64 -machine q35 -m "$memory" -smp 1 -nographic \
        -no-reboot -kernel "$guest/vmlinuz" -initrd "$guest/initrd" \
        -append "console=ttyS0 quiet loglevel=3 mitigations=off panic=-1 orvane.rw=$changes" \
        -virtfs local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap \
        -virtfs local,path="$guest/layer",mount_tag=layer,security_model=none,readonly=on \
        -virtfs local,path="$dir",mount_tag=share,security_model=none \
        "$@" >"$dir/qemu.txt" 2>&1 || echo "QEMU ended with status $?" >>"$dir/qemu.txt"
}

guest_report() {
    echo "=== $1"
    if [ -f "$2/out.txt" ]; then
        cat "$2/out.txt"
        if [ ! -f "$2/status" ]; then
            # Cut short: a status of 124 is the bound of guest_boot.
            echo "$1: the guest did not finish its cases"
            tail -3 "$2/qemu.txt"
        fi
        return "$(cat "$2/status" 2>/dev/null || echo 1)"
    fi
    echo "$1: the guest ran no cases"
    tail -20 "$2/qemu.txt"
    return 1
}
