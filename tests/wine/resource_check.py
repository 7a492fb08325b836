#!/usr/bin/env python3
"""Checks resources of the Windows programs that a user meets, read with 7-Zip:

    resource_check.py <orvane.exe> <orvanectl.exe>

- the about box's icon (the Static control with SS_ICON in dialog 100) is 21 x 20 dialog
  units, as the dialog lays it out (a size of 0 x 0 leaves the control to the icon's own);
- both programs' version information carries the same CompanyName and a LegalCopyright.
Prints each failure; exit status 1 when there is one."""
import re
import struct
import subprocess
import sys

SS_ICON = 0x3


def resource(exe, path):
    return subprocess.run(["7z", "e", "-so", exe, path], check=True,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout


def resource_path(exe, pattern):
    listing = subprocess.run(["7z", "l", "-slt", exe], check=True, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True).stdout
    for line in listing.splitlines():
        if line.startswith("Path = ") and re.search(pattern, line[7:]):
            return line[7:]
    return None


def sz_or_ord(data, pos):
    """Skips a string-or-ordinal field; returns the position after it."""
    first = struct.unpack_from("<H", data, pos)[0]
    if first == 0xFFFF:
        return pos + 4
    while struct.unpack_from("<H", data, pos)[0] != 0:
        pos += 2
    return pos + 2


def dialog_items(data):
    """(style, x, y, cx, cy, id) of each control of a DLGTEMPLATEEX."""
    version, signature = struct.unpack_from("<HH", data, 0)
    if (version, signature) != (1, 0xFFFF):
        raise ValueError("not an extended dialog template")
    _, _, style, count = struct.unpack_from("<IIIH", data, 4)
    pos = sz_or_ord(data, 26)       # menu
    pos = sz_or_ord(data, pos)      # class
    pos = sz_or_ord(data, pos)      # title
    if style & 0x40:                # DS_SETFONT: size, weight, italic, charset, face
        pos = sz_or_ord(data, pos + 6)
    items = []
    for _ in range(count):
        pos = (pos + 3) & ~3
        _, _, item_style, x, y, cx, cy, ident = struct.unpack_from("<IIIhhhhI", data, pos)
        pos = sz_or_ord(data, pos + 24)  # class
        pos = sz_or_ord(data, pos)       # title
        extra = struct.unpack_from("<H", data, pos)[0]
        pos += 2 + extra
        items.append((item_style, x, y, cx, cy, ident))
    return items


def version_strings(exe):
    path = resource_path(exe, r"version\.txt$")
    if path is None:
        return {}
    data = resource(exe, path)
    # 7-Zip writes it as UTF-16, little-endian, without a byte-order mark.
    text = data.decode("utf-16-le" if data[1:2] == b"\0" else "utf-8", "replace")
    return dict(re.findall(r'VALUE\s+"([^"]+)",\s*"([^"]*)"', text))


def main(window, cli):
    failures = []
    about = resource_path(window, r"DIALOG/100$")
    if about is None:
        failures.append(f"{window}: no dialog 100")
    else:
        icons = [i for i in dialog_items(resource(window, about)) if i[0] & 0x1F == SS_ICON]
        if len(icons) != 1:
            failures.append(f"about box: {len(icons)} icon controls")
        elif icons[0][3:5] != (21, 20):
            failures.append(f"about box: icon {icons[0][3]} x {icons[0][4]}, not 21 x 20")
    companies = set()
    for exe in (window, cli):
        strings = version_strings(exe)
        companies.add(strings.get("CompanyName"))
        if not strings.get("LegalCopyright"):
            failures.append(f"{exe}: no LegalCopyright")
    if len(companies) != 1 or None in companies:
        failures.append(f"CompanyName differs or is missing: {sorted(map(str, companies))}")
    for failure in failures:
        print(f"resources: {failure}")
    if not failures:
        print(f"resources: about icon 21 x 20; CompanyName {companies.pop()!r}, LegalCopyright")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
