#!/usr/bin/env python3
"""Writes the core's pictures: the legacy look's glyph grid (glyphs.bmp) and
the two hand cursors (hand_pressing.cur, hand_pointing.cur), which the
language library carries too, as its watermark preview cursors 19001 and 19000;
and the animation tests' clip (../custom/testdata/frames.avi): uncompressed
frames, each filled with its own colour of FRAME_COLOURS.

The files are kept in the repository; run this again only to change them:
    python3 controls/resources/make_pictures.py controls/resources
"""
import struct
import sys
from pathlib import Path

# The sixteen colours of the standard palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, SHADOW, FACE, LIGHT = 0, 8, 7, 15
MARK, BOX = 10, 11  # replaced when the core loads the picture: the window frame colour and white

CELL_W, CELL_H = 14, 13
COLUMNS, ROWS = 5, 3

CHECK = ["       ", "      #", "     ##", "#   ###", "## ### ", "#####  ", " ###   ", "  #    "]
DOT = ["    ", " ## ", "####", "####", " ## "]
# A circle of 12 pixels: which pixels of each row belong to the outer and inner rings.
CIRCLE = [
    "    oooo    ",
    "  oo    oo  ",
    " o        o ",
    " o        o ",
    "o          o",
    "o          o",
    "o          o",
    "o          o",
    " o        o ",
    " o        o ",
    "  oo    oo  ",
    "    oooo    ",
]


def cell_pixels(row, column):
    """One glyph: row 0 check box, 1 radio button, 2 three-state box; column
    0 normal, 1 checked, 2 pushed or disabled, 3 pushed and checked, 4
    disabled and checked."""
    px = [[FACE] * CELL_W for _ in range(CELL_H)]
    checked = column in (1, 3, 4)
    grey_inside = column >= 2
    mark = SHADOW if column == 4 or (row == 2 and checked) else MARK
    inside = FACE if grey_inside else BOX
    if row in (0, 2):
        for y in range(13):
            for x in range(13):
                if y == 0 or x == 0:
                    c = SHADOW
                elif y == 12 or x == 12:
                    c = LIGHT
                elif y == 1 or x == 1:
                    c = BLACK
                elif y == 11 or x == 11:
                    c = FACE
                else:
                    c = inside
                px[y][x] = c
        if checked:
            for dy, line in enumerate(CHECK):
                for dx, ch in enumerate(line):
                    if ch == "#":
                        px[3 + dy][3 + dx] = mark
    else:
        for y, line in enumerate(CIRCLE):
            first, last = line.find("o"), line.rfind("o")
            for x in range(first, last + 1):
                px[y][x] = inside
            for x, ch in enumerate(line):
                if ch == "o":
                    px[y][x] = SHADOW if y < 6 and x < 9 or x < 3 else LIGHT
        if checked:
            for dy, line in enumerate(DOT):
                for dx, ch in enumerate(line):
                    if ch == "#":
                        px[4 + dy][4 + dx] = mark
    return px


def glyph_bitmap():
    width, height = CELL_W * COLUMNS, CELL_H * ROWS
    grid = [[FACE] * width for _ in range(height)]
    for row in range(ROWS):
        for column in range(COLUMNS):
            cell = cell_pixels(row, column)
            for y in range(CELL_H):
                for x in range(CELL_W):
                    grid[row * CELL_H + y][column * CELL_W + x] = cell[y][x]
    stride = (width * 4 + 31) // 32 * 4
    bits = bytearray()
    for y in reversed(range(height)):  # bottom-up
        line = bytearray(stride)
        for x in range(width):
            line[x // 2] |= grid[y][x] << (0 if x % 2 else 4)
        bits += line
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(bits), 2835, 2835, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + len(header) + len(palette)
    return struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset) + header + palette + bits


# 32 x 32 hands; '#' outline (black), '.' inside (white), anything else clear.
POINTING = [
    "    ##",
    "   #..#",
    "   #..#",
    "   #..#",
    "   #..#",
    "   #..###",
    "   #..#..###",
    "   #..#..#..##",
    "   #..#..#..#.#",
    "####..#..#..#..#",
    "#..#..........#",
    "#..#..........#",
    " #............#",
    " #............#",
    "  #...........#",
    "  #..........#",
    "   #.........#",
    "   #........#",
    "    #.......#",
    "    #########",
]
PRESSING = [
    "",
    "",
    "",
    "",
    "    ##",
    "   #..##",
    "   #..#.###",
    "   #..#..#.##",
    "   #..#..#..##",
    "  ##..#..#..#.#",
    " #.#..#..#..#..#",
    " #..#.........#",
    " #..#.........#",
    "  #...........#",
    "  #...........#",
    "   #.........#",
    "   #.........#",
    "    #.......#",
    "    #.......#",
    "    #########",
]


def cursor(art, hot_x=5, hot_y=2):
    size = 32
    xor_rows, and_rows = [], []
    for y in range(size):
        line = art[y] if y < len(art) else ""
        xor, mask = 0, 0
        for x in range(size):
            ch = line[x] if x < len(line) else " "
            bit = 1 << (31 - x)
            if ch == ".":
                xor |= bit  # white
            elif ch != "#":
                mask |= bit  # transparent
        xor_rows.append(struct.pack(">I", xor))
        and_rows.append(struct.pack(">I", mask))
    # Bottom-up rows, the colour mask then the transparency mask.
    image = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, 256, 0, 0, 2, 0)
    image += struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    image += b"".join(reversed(xor_rows)) + b"".join(reversed(and_rows))
    directory = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, hot_x, hot_y, len(image), 22)
    return directory + image


# The clip's frames: frame n is filled with colour n.
FRAME_COLOURS = [
    (255, 0, 0), (255, 128, 0), (255, 255, 0), (128, 255, 0), (0, 255, 0), (0, 255, 128),
    (0, 255, 255), (0, 128, 255), (0, 0, 255), (128, 0, 255), (255, 0, 255), (255, 0, 128),
]
CLIP_W, CLIP_H = 48, 32


def chunk(fourcc, data):
    return fourcc + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def riff_list(kind, data):
    return chunk(b"LIST", kind + data)


def clip():
    """A RIFF "AVI " file: the main header, one video stream of 24-bit DIB
    frames ("00db" chunks) at 10 frames a second."""
    frames = len(FRAME_COLOURS)
    stride = (CLIP_W * 3 + 3) // 4 * 4
    size = stride * CLIP_H
    avih = struct.pack("<14I", 100000, size * 10, 0, 0x10, frames, 0, 1, size, CLIP_W, CLIP_H, 0, 0, 0, 0)
    strh = b"vids" + b"DIB " + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 1, 10, 0, frames, size, 0xFFFFFFFF, 0, 0, 0,
                                           CLIP_W, CLIP_H)
    strf = struct.pack("<IiiHHIIiiII", 40, CLIP_W, CLIP_H, 1, 24, 0, size, 0, 0, 0, 0)
    header = riff_list(b"hdrl", chunk(b"avih", avih) + riff_list(b"strl", chunk(b"strh", strh) + chunk(b"strf", strf)))
    movie = b""
    for r, g, b in FRAME_COLOURS:
        line = bytes([b, g, r]) * CLIP_W + b"\0" * (stride - CLIP_W * 3)
        movie += chunk(b"00db", line * CLIP_H)
    return chunk(b"RIFF", b"AVI " + header + riff_list(b"movi", movie))


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
    (out / "glyphs.bmp").write_bytes(glyph_bitmap())
    (out / "hand_pressing.cur").write_bytes(cursor(PRESSING))
    (out / "hand_pointing.cur").write_bytes(cursor(POINTING))
    (out / "../custom/testdata/frames.avi").write_bytes(clip())


if __name__ == "__main__":
    main()
