#!/usr/bin/env python3
"""Draws the pictures of the custom controls' tests: a printer picture with
a transparent corner, zone strips of two and three frames, a gradient wider
than its control, banner DIBs of 4 and 8 bits (one with the 12-byte
header) and the three bitmaps of a push button."""
import struct
from pathlib import Path

HERE = Path(__file__).parent
GREEN = (0, 128, 0)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def rows_of(w, h, pixel, bits=24):
    stride = (w * bits // 8 + 3) & ~3
    out = b""
    for y in reversed(range(h)):
        if bits == 24:
            row = b"".join(bytes((b, g, r)) for r, g, b in (pixel(x, y) for x in range(w)))
        elif bits == 8:
            row = bytes(pixel(x, y) for x in range(w))
        else:  # 4 bits: two pixels a byte, the first in the high nibble
            row = bytes((pixel(x, y) << 4) | pixel(x + 1, y) for x in range(0, w, 2))
        out += row + b"\0" * (stride - len(row))
    return out


def write(name, w, h, pixel, bits=24, table=None, core=False):
    table = table or []
    rows = rows_of(w, h, pixel, bits)
    if core:
        info = struct.pack("<IHHHH", 12, w, h, 1, bits)
        colours = b"".join(bytes((b, g, r)) for r, g, b in table)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(rows), 2835, 2835, len(table), 0)
        colours = b"".join(bytes((b, g, r, 0)) for r, g, b in table)
    offset = 14 + len(info) + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    (HERE / name).write_bytes(header + info + colours + rows)


def printer(x, y):
    if x < 10 and y < 10:
        return GREEN  # the control's fill shows through
    if x == 0 or y == 0 or x == 119 or y == 79:
        return (64, 64, 64)
    if 20 <= x < 100 and 6 <= y < 12:
        return (40, 40, 40)  # the paper slot
    return (200, 200, 210)


def tray(x, y):
    """Two frames of 24 x 16: an orange tray, and its mask (all inside)."""
    if x < 24:
        return BLACK if x in (0, 23) or y in (0, 15) else (255, 128, 0)
    return WHITE


def output(x, y):
    """Three frames of 24 x 16: blue, selected yellow, and a mask whose
    right quarter is outside the zone."""
    frame, lx = x // 24, x % 24
    if frame == 0:
        return (0, 0, 200)
    if frame == 1:
        return (255, 220, 0)
    return BLACK if lx >= 18 else WHITE


def mirrored_tray(x, y):
    """A strip as a mirrored layout reads it: the mask first, then a magenta
    picture whose left half is transparent."""
    if x < 24:
        return WHITE
    return GREEN if x - 24 < 12 else (255, 0, 255)


def gradient(x, y):
    return (x, 100, 255 - x)


def button(fill, border):
    def pixel(x, y):
        if x in (0, 39) or y in (0, 23):
            return border
        if 14 <= x < 26 and abs(y - 12) <= (x - 14) // 2:
            return BLACK  # an arrow pointing left
        return fill
    return pixel


FOUR = [(i * 16, 255 - i * 16, (i * 40) % 256) for i in range(16)]
EIGHT = [(i, 255 - i, 128) for i in range(256)]


def main():
    write("printer.bmp", 120, 80, printer)
    write("tray.bmp", 48, 16, tray)
    write("output.bmp", 72, 16, output)
    write("mirrored_tray.bmp", 48, 16, mirrored_tray)
    write("gradient.bmp", 200, 60, gradient)
    write("banner4.bmp", 32, 16, lambda x, y: min(x // 2, 15), 4, FOUR)
    write("banner8.bmp", 64, 16, lambda x, y: x * 4, 8, EIGHT)
    write("banner8core.bmp", 64, 16, lambda x, y: 255 - x * 4, 8, EIGHT, core=True)
    write("button_normal.bmp", 40, 24, button((160, 200, 255), (0, 0, 128)))
    write("button_pressed.bmp", 40, 24, button((60, 90, 200), (0, 0, 128)))
    write("button_focus.bmp", 40, 24, button((160, 200, 255), (255, 200, 0)))


if __name__ == "__main__":
    main()
