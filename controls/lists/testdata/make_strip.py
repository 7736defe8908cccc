#!/usr/bin/env python3
"""Draws strip.bmp, the picture strip of the list tests: three 24 x 24
pictures side by side (a red square, a blue disc, a black cross) on the
transparent green RGB(0,128,0), as a 24-bit device-independent bitmap."""
import struct
from pathlib import Path

CELL, COUNT = 24, 3
W, H = CELL * COUNT, CELL
GREEN = (0, 128, 0)


def pixel(x, y):
    n, cx, cy = x // CELL, x % CELL - 11.5, y - 11.5
    if n == 0 and 4 <= x % CELL < 20 and 4 <= y < 20:
        return (220, 0, 0)
    if n == 1 and cx * cx + cy * cy <= 81:
        return (0, 0, 220)
    if n == 2 and (abs(cx - cy) < 2 or abs(cx + cy) < 2) and abs(cx) < 10:
        return (0, 0, 0)
    return GREEN


def main():
    stride = (W * 3 + 3) & ~3
    rows = b""
    for y in reversed(range(H)):
        row = b"".join(bytes((b, g, r)) for r, g, b in (pixel(x, y) for x in range(W)))
        rows += row + b"\0" * (stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    Path(__file__).with_name("strip.bmp").write_bytes(header + info + rows)


if __name__ == "__main__":
    main()
