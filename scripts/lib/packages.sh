# Sourced by the scripts in scripts/. Installs the Debian 12 packages the project builds,
# tests and runs with, only when one is missing (fast when everything is there).

ORVANE_PACKAGES=(
    # toolchain
    cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
    # test and benchmark libraries
    libgtest-dev libgmock-dev libbenchmark-dev
    # runtime libraries of the programs, the window's platform plugin and fonts (a Hangul
    # font for the Korean texts)
    qt6-base-dev qt6-qpa-plugins libudev-dev libcli11-dev fonts-dejavu-core fonts-nanum
    # the window on a real X server: Xvfb, pointer and keys through X, and X for the start
    # benchmark
    xvfb xauth xdotool libxcb1-dev
    # the Windows programs: cross compiler, GoogleTest's sources for it, Wine to run them
    g++-mingw-w64-x86-64-posix googletest wine wine64
    # the Windows releases: the installer and the zip
    nsis zip
    # packaging
    dpkg-dev file
)

orvane_install_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "orvane: installing ${missing[*]}" >&2
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
