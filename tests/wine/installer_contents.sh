#!/usr/bin/env bash
# The Windows installer built from both Windows builds and opened without running it (7-Zip
# reads an NSIS installer's archive), so also where this machine cannot run the installer, a
# 32-bit program: it holds orvane.exe and orvanectl.exe of each width byte for byte as built,
# the README and the licence as the release folders have them, and the uninstaller it writes.
# Then the release signed with a throwaway certificate, every signature verified.
#   installer_contents.sh <win64-build-dir> <win32-build-dir> <source-dir>
set -euo pipefail
win64=$(cd "$1" && pwd)
win32=$(cd "$2" && pwd)
source_dir=$(cd "$3" && pwd)
source "$source_dir/scripts/lib/installer.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

orvane_windows_folder "$win64/bin" "$source_dir" "$work/w64"
orvane_windows_folder "$win32/bin" "$source_dir" "$work/w32"
setup=$work/orvane-1.0.0-setup.exe
orvane_make_installer 1.0.0 "$work/w64" "$work/w32" "$win64/res/icons/orvane.ico" \
    "$source_dir" "$setup"
file -b "$setup" | grep -q 'Nullsoft' || fail "not an NSIS installer: $(file -b "$setup")"

# The setup program's own resources: a DPI-aware manifest, and the programs' CompanyName.
manifest=$(7z e -tPE -so "$setup" .rsrc/MANIFEST/1 2>/dev/null || true)
grep -q '<dpiAware[^>]*>true</dpiAware>' <<<"$manifest" ||
    fail "the setup program's manifest is not DPI-aware"
company() { 7z e -tPE -so "$1" "$2" 2>/dev/null | iconv -f UTF-16LE -t UTF-8 |
    sed -n 's/.*VALUE "CompanyName", *"\([^"]*\)".*/\1/p'; }
setup_company=$(company "$setup" .rsrc/version.txt)
program_company=$(company "$win64/bin/orvane.exe" .rsrc/1042/version.txt)
[ -n "$setup_company" ] && [ "$setup_company" = "$program_company" ] ||
    fail "CompanyName: the setup program's '$setup_company', the programs' '$program_company'"

# It runs with the user's own rights: an administrator is asked for only for all users.
grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$manifest" ||
    fail "the setup program asks for more than the user's rights: $(grep -o 'requestedExecutionLevel[^/]*' <<<"$manifest")"

# Both widths' programs have the same names inside: -aou keeps each (orvane.exe, orvane_1.exe).
7z x -aou -o"$work/x" "$setup" >/dev/null || fail "7-Zip cannot open the installer"
# The welcome and finish pages' picture is the product's own.
cmp -s "$work/x/\$PLUGINSDIR/modern-wizard.bmp" "$source_dir/res/wizard.bmp" ||
    fail "the finish page's picture is not res/wizard.bmp"

# holds <file in a release folder>: some file of the installer is that file byte for byte.
holds() {
    local want=$1 name
    name=$(basename "$want")
    local f
    for f in "$work/x/${name%.*}".* "$work/x/${name%.*}"_*.*; do
        [ -f "$f" ] && cmp -s "$f" "$want" && return 0
    done
    return 1
}
for width in 64 32; do
    for name in orvane.exe orvane-station.exe orvanectl.exe; do
        holds "$work/w$width/$name" || fail "the installer lacks the $width-bit $name as built"
    done
done
for name in README.txt LICENSE.txt; do
    holds "$work/w64/$name" || fail "the installer lacks $name as the release has it"
done
if [ -f "$work/x/uninstall.exe" ]; then
    file -b "$work/x/uninstall.exe" | grep -q '^PE32 executable' ||
        fail "uninstall.exe is not a Windows program: $(file -b "$work/x/uninstall.exe")"
else
    fail "the installer writes no uninstall.exe"
fi

# Signed with a throwaway self-signed certificate made here (as a release is with a real one):
# every program in the zips, the uninstaller inside the setup, and the setup itself carry a
# signature that verifies against that certificate; unsigned, none does.
signed=$work/signed
mkdir -p "$signed"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Orvane test signing" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$signed/key.pem" -out "$signed/cert.pem" \
    2>/dev/null || fail "openssl could not make a certificate"
(umask 077 && openssl rand -hex 12 >"$signed/pass.txt")
openssl pkcs12 -export -inkey "$signed/key.pem" -in "$signed/cert.pem" -out "$signed/cert.pfx" \
    -passout "file:$signed/pass.txt" || fail "openssl could not make a PKCS#12 file"
verifies() { osslsigncode verify -CAfile "$signed/cert.pem" -in "$1" >/dev/null 2>&1; }
verifies "$setup" && fail "the unsigned setup verifies"
(
    export ORVANE_SIGN_CERT=$signed/cert.pfx ORVANE_SIGN_PASSWORD_FILE=$signed/pass.txt
    orvane_windows_folder "$win64/bin" "$source_dir" "$signed/w64" &&
        orvane_windows_folder "$win32/bin" "$source_dir" "$signed/w32" &&
        orvane_windows_zip "$signed/w64" "$signed/win64.zip" &&
        orvane_windows_zip "$signed/w32" "$signed/win32.zip" &&
        orvane_make_installer 1.0.0 "$signed/w64" "$signed/w32" "$win64/res/icons/orvane.ico" \
            "$source_dir" "$signed/setup.exe"
) || fail "signing a release failed"
for zip in win64 win32; do
    rm -rf "$signed/z" && 7z x -o"$signed/z" "$signed/$zip.zip" >/dev/null
    for name in orvane.exe orvane-station.exe orvanectl.exe; do
        verifies "$signed/z/$name" || fail "$zip.zip: $name is not signed"
    done
done
7z x -aou -o"$signed/x" "$signed/setup.exe" >/dev/null 2>&1 || fail "7-Zip cannot open the signed setup"
verifies "$signed/x/uninstall.exe" || fail "the signed setup's uninstaller is not signed"
verifies "$signed/setup.exe" || fail "the setup is not signed"

if [ "$failures" -eq 0 ]; then
    echo "installer contents: both widths' programs, README, licence and uninstaller; signed," \
         "every program, the uninstaller and the setup verify"
fi
[ "$failures" -eq 0 ]
