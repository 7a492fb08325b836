#!/usr/bin/env python3
"""Draws Orvane's artwork: the banner, a white band with the "Orvane" logo between dark bands
of vertical stripes (banner.bmp, 363 x 71), and the installer's side picture, the same design
stood on end (wizard.bmp, 164 x 314, as the installer's welcome and finish pages take it). 24
bits, uncompressed. (The icon is orvane.svg, rendered by the build.) Standard library only;
run it again after changing the design."""
import struct

# A 5 x 7 pixel font for the letters of the logo.
GLYPHS = {
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "r": ["00000", "00000", "10110", "11001", "10000", "10000", "10000"],
    "v": ["00000", "00000", "10001", "10001", "10001", "01010", "00100"],
    "a": ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
    "n": ["00000", "00000", "10110", "11001", "10001", "10001", "10001"],
    "e": ["00000", "00000", "01110", "10001", "11111", "10000", "01110"],
}
DARK = (0x1F, 0x2A, 0x44)
STRIPE = (0x34, 0x45, 0x6B)
WHITE = (0xFF, 0xFF, 0xFF)
INK = (0x0B, 0x5E, 0xA8)
ACCENT = (0xE0, 0x6C, 0x1B)


def draw(width, height, band=None):
    band = band if band is not None else max(1, height * 20 // 71)
    pixels = [[WHITE] * width for _ in range(height)]
    stripe = max(1, width // 90)
    for y in range(height):
        if y < band or y >= height - band:
            for x in range(width):
                pixels[y][x] = STRIPE if (x // stripe) % 2 else DARK
    text = "Orvane"
    inner = height - 2 * band
    scale = max(1, min((inner - 4) // 7, (width - 8) // 35))
    text_w = (len(text) * 6 - 1) * scale
    x0 = max(1, (width - text_w) // 2)
    y0 = band + (inner - 7 * scale) // 2
    for i, ch in enumerate(text):
        for gy, row in enumerate(GLYPHS[ch]):
            for gx, bit in enumerate(row):
                if bit == "1":
                    for dy in range(scale):
                        for dx in range(scale):
                            x = x0 + (i * 6 + gx) * scale + dx
                            y = y0 + gy * scale + dy
                            if 0 <= x < width and 0 <= y < height:
                                pixels[y][x] = ACCENT if i == 0 else INK
    return pixels


def write_bmp(path, pixels):
    height, width = len(pixels), len(pixels[0])
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):  # bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (row_size - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


if __name__ == "__main__":
    write_bmp("banner.bmp", draw(363, 71))
    write_bmp("wizard.bmp", draw(164, 314, band=128))
