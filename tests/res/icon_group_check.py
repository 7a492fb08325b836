#!/usr/bin/env python3
"""Checks the Windows icon group that the build packs:

    icon_group_check.py ORVANE.ico

Twelve images: 16, 32, 48 and 256 pixels square, each at 4, 8 and 32 bits per pixel. Those of
16 to 48 pixels are bitmaps (BITMAPINFOHEADER of their own size and depth, with the mask: twice
the height); those of 256 pixels are PNGs of that size, indexed at 4 and 8 bits and RGBA at 32.
Exit status 0 when all hold; each failure is printed."""
import struct
import sys


def main(path):
    data = open(path, "rb").read()
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    failures = []
    if reserved != 0 or kind != 1:
        failures.append(f"not an icon file (reserved {reserved}, type {kind})")
    found = set()
    for i in range(count):
        width, height, colours, _, planes, bits, size, offset = struct.unpack(
            "<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        side = width or 256
        body = data[offset:offset + size]
        where = f"image {i} ({side} px, {bits} bits)"
        if width != height or len(body) != size:
            failures.append(f"{where}: not square or cut short")
        if colours != (16 if bits == 4 else 0):
            failures.append(f"{where}: colour count {colours}")
        if side == 256:
            if body[:8] != b"\x89PNG\r\n\x1a\n":
                failures.append(f"{where}: not a PNG")
                continue
            w, h, depth, colour_type = struct.unpack(">IIBB", body[16:26])
            wanted = (8, 6) if bits == 32 else (bits, 3)
            if (w, h) != (256, 256) or (depth, colour_type) != wanted:
                failures.append(f"{where}: PNG {w}x{h}, depth {depth}, colour type "
                                f"{colour_type}, wanted depth {wanted[0]}, type {wanted[1]}")
        else:
            header, w, h, _, depth = struct.unpack("<IiiHH", body[:16])
            if header != 40 or w != side or h != 2 * side or depth != bits:
                failures.append(f"{where}: bitmap header {header}, {w}x{h}, {depth} bits")
        found.add((side, bits))
    wanted = {(s, b) for s in (16, 32, 48, 256) for b in (4, 8, 32)}
    if count != 12 or found != wanted:
        failures.append(f"{count} images; missing {sorted(wanted - found)}, "
                        f"unexpected {sorted(found - wanted)}")
    for failure in failures:
        print(f"icon group: {failure}")
    if not failures:
        print(f"icon group: 12 images, {sorted(found)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
