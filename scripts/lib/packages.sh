# Sourced by the scripts in scripts/. The Debian 12 packages each job needs, and the function
# that installs those that are missing (fast when everything is there). Each script installs
# only what its job needs.

# Build the three programs on Linux and run them (scripts/run): the toolchain, the libraries,
# the window's platform plugin and fonts (a Hangul font for the Korean texts), and what renders
# the icon.
ORVANE_RUN_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-qpa-plugins libudev-dev libcli11-dev nlohmann-json3-dev fonts-dejavu-core
    fonts-nanum
    librsvg2-bin python3
)

# The Debian package (scripts/package deb): the source package's Build-Depends, the tools
# that build it, and lintian and hardening-check (devscripts) to check it.
ORVANE_DEB_PACKAGES=(
    debhelper dpkg-dev cmake ninja-build g++ pkg-config qt6-base-dev libudev-dev libcli11-dev
    nlohmann-json3-dev librsvg2-bin python3 lintian devscripts
)

# The Windows programs and their releases (scripts/package windows): the cross compilers for
# 64-bit and 32-bit Windows, CLI11's headers, what renders the icon, the installer and the zip,
# and the Authenticode signer (with openssl, which the tests make a throwaway certificate with).
ORVANE_WINDOWS_PACKAGES=(
    cmake ninja-build g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libcli11-dev
    nlohmann-json3-dev librsvg2-bin python3 nsis zip osslsigncode openssl
)

# Everything the suites need (scripts/test): the above, the test and benchmark libraries,
# clang for the sanitizers, libFuzzer and clang-tidy, X for the window on a real display (and
# a window manager, Openbox, with wmctrl and xprop, for the window's frame),
# GoogleTest's sources for the cross builds, Wine (64-bit and, with the i386 architecture,
# 32-bit) with its own fonts to run the Windows programs, gcc-multilib for the 32-bit build
# of the pty shim that 32-bit Wine loads, 7-Zip (p7zip-full) to read the Windows programs'
# resources and the installer's contents without running them, and a session bus with the
# accessibility bus and pyatspi to read the window as a screen reader does, QEMU for the
# guests, and systemd's analyzer and adduser for the station service's checks in a guest.
ORVANE_TEST_PACKAGES=(
    "${ORVANE_RUN_PACKAGES[@]}" "${ORVANE_DEB_PACKAGES[@]}" "${ORVANE_WINDOWS_PACKAGES[@]}"
    clang libclang-rt-14-dev clang-tidy
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool libxcb1-dev file util-linux openbox wmctrl x11-utils
    googletest wine wine64 wine32:i386 fonts-wine gcc-multilib p7zip-full
    dbus-bin dbus-daemon at-spi2-core python3-pyatspi qemu-system-x86 python3-jsonschema
    systemd adduser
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
    # Debian's 32-bit Wine comes from the i386 architecture.
    if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
        ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${sudo[@]}" dpkg --add-architecture i386
    fi
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
