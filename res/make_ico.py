#!/usr/bin/env python3
"""Packs Orvane's icon group for Windows from pictures rendered from orvane.svg:

    make_ico.py OUT.ico PNG16 PNG32 PNG48 PNG256

writes 16, 32 and 48 pixels each at 4 bits and 8 bits (palettes of the picture's own 16 and 256
most frequent colours) and 32 bits (with alpha), every one with its transparency mask, and 256
pixels at the same three depths as PNG: indexed at 4 and 8 bits (the palette's first entry is
the transparent one), and the RGBA picture itself at 32 bits. Twelve images in all. The PNGs
read are 8-bit RGBA, as rsvg-convert writes them. Standard library only."""
import struct
import sys
import zlib

def read_png(path):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        raise SystemExit(f"{path}: expected 8-bit RGBA without interlace")
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        previous = line
    return width, height, rows


def nearest(colour, palette):
    r, g, b = colour
    return min(range(len(palette)),
               key=lambda i: (palette[i][0] - r) ** 2 + (palette[i][1] - g) ** 2 +
               (palette[i][2] - b) ** 2)


def own_palette(rows, count):
    """Up to `count` of the picture's opaque colours, the most frequent first."""
    counts = {}
    for row in rows:
        for r, g, b, a in row:
            if a >= 128:
                counts[(r, g, b)] = counts.get((r, g, b), 0) + 1
    palette = sorted(counts, key=lambda c: -counts[c])[:count]
    return palette or [(0, 0, 0)]


def and_mask(rows, size):
    """The transparency mask: 1 where the picture is transparent, rows padded to 32 bits."""
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return bytes(mask)


def bitmap_entry(rows, size, bits):
    """One icon image: BITMAPINFOHEADER, palette, pixels bottom-up, then the mask."""
    if bits == 32:
        pixels = bytearray()
        for row in reversed(rows):
            for r, g, b, a in row:
                pixels += bytes((b, g, r, a))
        palette = b""
    else:
        count = 1 << bits
        colours = own_palette(rows, count)
        palette = b"".join(bytes((b, g, r, 0)) for r, g, b in colours)
        palette += b"\0\0\0\0" * (count - len(colours))
        stride = ((size * bits + 31) // 32) * 4
        pixels = bytearray()
        cache = {}
        for row in reversed(rows):
            line = bytearray(stride)
            for x, (r, g, b, a) in enumerate(row):
                key = (r, g, b) if a >= 128 else (0, 0, 0)
                if key not in cache:
                    cache[key] = nearest(key, colours)
                index = cache[key]
                if bits == 8:
                    line[x] = index
                else:
                    line[x // 2] |= index << (4 if x % 2 == 0 else 0)
            pixels += line
    used = 0 if bits == 32 else (16 if bits == 4 else 256)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0,
                         len(pixels) + len(and_mask(rows, size)), 0, 0, used, 0)
    return header + palette + bytes(pixels) + and_mask(rows, size)


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(
        ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def indexed_png(rows, size, bits):
    """The picture as an indexed PNG of `bits` bits: index 0 transparent, then the picture's
    own most frequent colours."""
    colours = own_palette(rows, (1 << bits) - 1)
    cache = {}
    raw = bytearray()
    for row in rows:
        line = bytearray((size * bits + 7) // 8)
        for x, (r, g, b, a) in enumerate(row):
            if a < 128:
                index = 0
            else:
                if (r, g, b) not in cache:
                    cache[(r, g, b)] = 1 + nearest((r, g, b), colours)
                index = cache[(r, g, b)]
            if bits == 8:
                line[x] = index
            else:
                line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        raw += b"\0" + line
    palette = bytes((0, 0, 0)) + b"".join(bytes(c) for c in colours)
    return (b"\x89PNG\r\n\x1a\n" +
            png_chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, bits, 3, 0, 0, 0)) +
            png_chunk(b"PLTE", palette) + png_chunk(b"tRNS", b"\0") +
            png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + png_chunk(b"IEND", b""))


def main(out, *pngs):
    if len(pngs) != 4:
        raise SystemExit(__doc__)
    entries = []  # (size, bits, colour count, body)
    for path in pngs[:3]:
        width, height, rows = read_png(path)
        if width != height:
            raise SystemExit(f"{path}: not square")
        for bits in (4, 8, 32):
            colours = 16 if bits == 4 else 0
            entries.append((width, bits, colours, bitmap_entry(rows, width, bits)))
    width, height, rows = read_png(pngs[3])
    if width != 256 or height != 256:
        raise SystemExit(f"{pngs[3]}: not 256 pixels square")
    entries.append((256, 4, 16, indexed_png(rows, 256, 4)))
    entries.append((256, 8, 0, indexed_png(rows, 256, 8)))
    with open(pngs[3], "rb") as f:
        entries.append((256, 32, 0, f.read()))
    directory, data = b"", b""
    offset = 6 + 16 * len(entries)
    for size, bits, colours, body in entries:
        side = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", side, side, colours, 0, 1, bits, len(body), offset)
        offset += len(body)
        data += body
    with open(out, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(entries)) + directory + data)


if __name__ == "__main__":
    main(*sys.argv[1:])
