# Sourced by scripts/package and the installer tests: the Windows release folders and the one
# installer made from them.

# Authenticode signing, when a certificate is given (never from the repository):
#   ORVANE_SIGN_CERT            a PKCS#12 file (.pfx) with the code-signing key and certificate
#   ORVANE_SIGN_PASSWORD_FILE   a file that holds its password, or
#   ORVANE_SIGN_PASSWORD        the password itself (handed to osslsigncode through a file)
#   ORVANE_SIGN_TIMESTAMP       a timestamp server's URL (a signature then outlives the
#                               certificate); none by default
orvane_signing() { [ -n "${ORVANE_SIGN_CERT:-}" ]; }

# orvane_sign <file>: signs a Windows program in place (SHA-256), or does nothing without a
# certificate. False when signing fails.
orvane_sign() {
    orvane_signing || return 0
    local file=$1 passfile=${ORVANE_SIGN_PASSWORD_FILE:-} temp="" status=0
    if [ -z "$passfile" ] && [ -n "${ORVANE_SIGN_PASSWORD:-}" ]; then
        temp=$(umask 077 && mktemp)
        printf '%s' "$ORVANE_SIGN_PASSWORD" >"$temp"
        passfile=$temp
    fi
    local args=(sign -pkcs12 "$ORVANE_SIGN_CERT" -h sha256 -n "Orvane")
    [ -n "$passfile" ] && args+=(-readpass "$passfile")
    [ -n "${ORVANE_SIGN_TIMESTAMP:-}" ] && args+=(-ts "$ORVANE_SIGN_TIMESTAMP")
    osslsigncode "${args[@]}" -in "$file" -out "$file.signed" >/dev/null &&
        mv "$file.signed" "$file" || status=1
    [ -n "$temp" ] && rm -f "$temp"
    rm -f "$file.signed"
    return "$status"
}

# orvane_windows_folder <windows-bin-dir> <source-dir> <folder>: the folder of one width's
# release, made anew: orvane.exe, orvane-station.exe, orvanectl.exe (signed when a certificate
# is given), README.txt and LICENSE.txt (CRLF line ends).
orvane_windows_folder() {
    local bin=$1 src=$2 dir=$3
    rm -rf "$dir" && mkdir -p "$dir"
    cp "$bin/orvane.exe" "$bin/orvane-station.exe" "$bin/orvanectl.exe" "$dir/"
    orvane_sign "$dir/orvane.exe" && orvane_sign "$dir/orvane-station.exe" &&
        orvane_sign "$dir/orvanectl.exe" || return 1
    sed 's/$/\r/' "$src/packaging/README-windows.txt" >"$dir/README.txt"
    sed 's/$/\r/' "$src/LICENSE" >"$dir/LICENSE.txt"
}

# orvane_windows_zip <folder> <zip>: the zip of one width's release folder.
orvane_windows_zip() {
    rm -f "$2"
    (cd "$1" && zip -q -X "$2" orvane.exe orvane-station.exe orvanectl.exe README.txt LICENSE.txt)
}

# orvane_make_installer <version> <win64 folder> <win32 folder> <orvane.ico> <source-dir>
#     <setup.exe>: the installer for both widths, from two folders made as above (absolute
#     paths: makensis works from the script's folder). With a certificate, the uninstaller it
#     writes and the setup program are signed too.
orvane_make_installer() {
    local signer=()
    orvane_signing && signer=(-DSIGNER="bash $5/scripts/lib/sign_windows_program.sh")
    # What one width's install takes (the programs, README, licence), in KiB.
    local size64 size32
    size64=$(du -kc "$2"/* | tail -n 1 | cut -f1)
    size32=$(du -kc "$3"/* | tail -n 1 | cut -f1)
    makensis -V2 -DVERSION="$1" -DBIN64="$2" -DBIN32="$3" -DICON="$4" -DOUT="$6" \
        -DWIZARD="$5/res/wizard.bmp" -DSIZE64="$size64" -DSIZE32="$size32" \
        "${signer[@]}" "$5/packaging/orvane.nsi" >/dev/null && orvane_sign "$6"
}
