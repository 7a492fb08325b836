# Sourced by scripts/package and the installer tests: the Windows release folders and the one
# installer made from them.

# orvane_windows_folder <windows-bin-dir> <source-dir> <folder>: the folder of one width's
# release, made anew: orvane.exe, orvanectl.exe, README.txt and LICENSE.txt (CRLF line ends).
orvane_windows_folder() {
    local bin=$1 src=$2 dir=$3
    rm -rf "$dir" && mkdir -p "$dir"
    cp "$bin/orvane.exe" "$bin/orvanectl.exe" "$dir/"
    sed 's/$/\r/' "$src/packaging/README-windows.txt" >"$dir/README.txt"
    sed 's/$/\r/' "$src/LICENSE" >"$dir/LICENSE.txt"
}

# orvane_make_installer <version> <win64 folder> <win32 folder> <orvane.ico> <source-dir>
#     <setup.exe>: the installer for both widths, from two folders made as above (absolute
#     paths: makensis works from the script's folder).
orvane_make_installer() {
    makensis -V2 -DVERSION="$1" -DBIN64="$2" -DBIN32="$3" -DICON="$4" -DOUT="$6" \
        "$5/packaging/orvane.nsi" >/dev/null
}
