#!/usr/bin/env python3
"""Writes the interface DLL's resources: its string table (the alias strings
that name language strings, the text-field lengths and the zone strings of
the printer picture) as DORVAXU.rc, the bitmaps 1000-1143 and icon 1000.

The printer picture is bitmap 1004 (133 x 313); every zone bitmap is a strip
of two frames: the picture, the part of the printer it stands for tinted on
the transparent green RGB(0,128,0), and its mask, black outside the zone.
The zone strings place each frame on 1004, so the two are designed together
here. The files are kept in the repository; run this again only to change
them:
    python3 propsheets/resources/make_resources.py propsheets
"""
import struct
import sys
from pathlib import Path

PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(16)
# 8-bit pictures: the sixteen colours, then a 6 x 6 x 6 cube, then greys.
PALETTE256 = PALETTE16 + [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
PALETTE256 += [(8 + 10 * i, 8 + 10 * i, 8 + 10 * i) for i in range(256 - len(PALETTE256))]

PICTURE_W, PICTURE_H = 133, 313

# Alias strings: ranges of host ids and the language ids they name.
ALIASES = [
    (6020, 6021, 7013), (6023, 6023, 7035), (6027, 6031, 7016), (6034, 6036, 7026), (6038, 6040, 7030),
    (6113, 6121, 7045), (6122, 6131, 7055), (6132, 6133, 7069), (6134, 6134, 7072), (6135, 6136, 7074),
    (6137, 6138, 7077), (6139, 6140, 7080), (6141, 6141, 7084), (6142, 6144, 7086), (6145, 6151, 7090),
    (6155, 6174, 7102), (6180, 6187, 7127), (6189, 6200, 7136), (6201, 6201, 7150), (6204, 6216, 7156),
    (6228, 6232, 7198), (6234, 6238, 7204), (6246, 6249, 7192), (6252, 6252, 7333), (6272, 6276, 7238),
    (6281, 6288, 7246), (6334, 6334, 7065), (6335, 6335, 7071), (6336, 6336, 7073), (6337, 6337, 7076),
    (6338, 6338, 7079), (6339, 6339, 7082), (6340, 6340, 7085), (6341, 6341, 7089), (6342, 6343, 7097),
    (6356, 6356, 7259), (6357, 6357, 7258), (6359, 6361, 7265), (6378, 6379, 7177),
]
LENGTHS = {6293: 20, 6370: 3, 6371: 5, 6372: 80, 6373: 25, 6374: 15, 6375: 33, 6376: 54, 6377: 1}


def strip_sizes():
    sizes = {}
    for first, last, size in [
        (1005, 1021, (256, 112)), (1024, 1034, (256, 112)), (1036, 1040, (256, 112)), (1042, 1042, (256, 112)),
        (1022, 1023, (254, 112)), (1035, 1035, (254, 112)), (1041, 1041, (254, 112)),
        (1045, 1066, (156, 78)), (1082, 1084, (156, 78)), (1086, 1139, (156, 78)),
        (1043, 1044, (64, 32)), (1067, 1067, (92, 52)), (1068, 1068, (104, 45)), (1069, 1070, (98, 33)),
        (1071, 1072, (124, 26)), (1073, 1073, (54, 60)), (1074, 1074, (66, 47)), (1075, 1076, (64, 39)),
        (1077, 1077, (78, 32)), (1078, 1078, (32, 30)), (1079, 1079, (32, 27)), (1080, 1080, (50, 45)),
        (1081, 1081, (56, 45)),
    ]:
        for n in range(first, last + 1):
            sizes[n] = size
    return sizes


# --- Bitmap files -------------------------------------------------------------
def write_bmp(path, width, height, bpp, rows):
    """rows: top-down lists of palette indexes."""
    palette = PALETTE16 if bpp == 4 else PALETTE256
    stride = ((width * bpp + 31) // 32) * 4
    data = b""
    for row in reversed(rows):
        if bpp == 8:
            packed = bytes(row)
        else:
            padded = row + [0] * (width % 2)
            packed = bytes((padded[i] << 4) | padded[i + 1] for i in range(0, len(padded), 2))
        data += packed + b"\0" * (stride - len(packed))
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(data), 2835, 2835, len(palette), 0)
    offset = 14 + len(info) + len(colours)
    Path(path).write_bytes(struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + colours + data)


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def rect(c, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(c), y1)):
        for x in range(max(0, x0), min(len(c[0]), x1)):
            c[y][x] = colour


def frame(c, x0, y0, x1, y1, colour):
    rect(c, x0, y0, x1, y0 + 1, colour)
    rect(c, x0, y1 - 1, x1, y1, colour)
    rect(c, x0, y0, x0 + 1, y1, colour)
    rect(c, x1 - 1, y0, x1, y1, colour)


# --- The printer picture ------------------------------------------------------
def printer():
    """A copier seen from the front: the document feeder, the scanner glass,
    the control panel, the output tray and its finisher, four paper drawers
    and the stand."""
    c = canvas(PICTURE_W, PICTURE_H, GREEN)
    rect(c, 14, 6, 118, 30, SILVER)           # document feeder
    frame(c, 14, 6, 118, 30, GREY)
    rect(c, 24, 12, 96, 16, WHITE)            # originals in the feeder
    rect(c, 10, 30, 122, 44, SILVER)          # scanner
    frame(c, 10, 30, 122, 44, GREY)
    rect(c, 86, 33, 118, 41, NAVY)            # control panel
    rect(c, 90, 35, 100, 39, AQUA)
    rect(c, 104, 35, 108, 39, LIME)
    rect(c, 8, 44, 124, 296, SILVER)          # body
    frame(c, 8, 44, 124, 296, GREY)
    rect(c, 0, 70, 12, 110, SILVER)           # output tray of the finisher
    frame(c, 0, 70, 12, 110, GREY)
    rect(c, 2, 86, 12, 92, WHITE)             # paper in the output tray
    rect(c, 14, 52, 118, 112, WHITE)          # inner output area
    frame(c, 14, 52, 118, 112, GREY)
    rect(c, 20, 96, 112, 100, SILVER)         # the delivered stack
    for n in range(4):                        # paper drawers
        y = 120 + n * 42
        rect(c, 14, y, 118, y + 36, SILVER)
        frame(c, 14, y, 118, y + 36, GREY)
        rect(c, 54, y + 14, 78, y + 18, GREY)  # handle
        rect(c, 104, y + 8, 112, y + 12, WHITE if n % 2 else YELLOW)  # paper gauge
    rect(c, 122, 150, 133, 200, SILVER)       # bypass tray
    frame(c, 122, 150, 133, 200, GREY)
    rect(c, 10, 296, 122, 306, GREY)          # stand
    rect(c, 12, 306, 20, 313, BLACK)          # castors
    rect(c, 112, 306, 120, 313, BLACK)
    return c


# --- Zones --------------------------------------------------------------------
TINTS = [RED, BLUE, YELLOW, FUCHSIA, AQUA, LIME, MAROON, TEAL]


# The parts of the printer a zone can stand for, by the size of its frame:
# the two zones of a list are the two states of one part and share its spot.
BIG_SPOTS = [(2, 0), (2, 44), (3, 120), (3, 162), (3, 195), (5, 0), (4, 100)]    # whole sections
MIDDLE_SPOTS = [(29, 13), (27, 40), (27, 112), (27, 154), (27, 196), (27, 230),    # feeder, output, drawers
                (55, 140), (0, 52), (40, 0)]                                        # bypass, finisher, scanner
SMALL_SPOTS = [(0, 64), (86, 30), (96, 116), (96, 158), (100, 150), (14, 290)]     # trays, panel, gauges, stand


def zone_place(group, w, h):
    """Where the zones of a list lie on the picture (inside the background)."""
    spots = BIG_SPOTS if w >= 120 else MIDDLE_SPOTS if w >= 70 else SMALL_SPOTS
    x, y = spots[group % len(spots)]
    return (min(x, PICTURE_W - w), min(y, PICTURE_H - h))


def zone_strip(background, w, h, x, y, k):
    """Frame 0 the printer's part under the zone tinted, green outside an
    inset rounded shape; frame 1 the mask, white inside and black outside."""
    tint = TINTS[k % len(TINTS)]
    picture = canvas(2 * w, h, GREEN)
    inset = 2
    for j in range(h):
        for i in range(w):
            inside = inset <= i < w - inset and inset <= j < h - inset
            corner = min(i - inset, w - 1 - inset - i) + min(j - inset, h - 1 - inset - j)
            if not inside or corner < 2:
                picture[j][w + i] = BLACK
                continue
            under = background[y + j][x + i]
            edge = i in (inset, w - 1 - inset) or j in (inset, h - 1 - inset)
            picture[j][i] = tint if edge or under in (SILVER, WHITE, GREEN) and (i + j) % 2 == 0 else under
            picture[j][w + i] = WHITE
    return picture


def zones(sizes):
    ids = [n for n in range(1005, 1140) if n != 1085]
    strings = list(range(6046, 6112)) + list(range(6380, 6450))
    fixed = {6091: (0, 62, 29, 13, 1116), 6380: (1, 7, 3, 195, 1007)}
    free = [n for n in ids if n not in (1116, 1007)]
    out = {}
    for k, sid in enumerate(strings):
        if sid in fixed:
            out[sid] = fixed[sid]
            continue
        bitmap = free.pop(0) if free else ids[k % len(ids)]
        w, h = sizes[bitmap][0] // 2, sizes[bitmap][1]
        first_range = sid < 6112
        group = (k if first_range else k - 66) // 2
        # The second zone of a list shares the first one's spot when it fits.
        partner = out.get(sid - 1) if k % 2 else None
        if partner and partner[2] + w <= PICTURE_W and partner[3] + h <= PICTURE_H:
            x, y = partner[2], partner[3]
        else:
            x, y = zone_place(group, w, h)
        out[sid] = ((k % 2), (10 + group) if first_range else (70 + group), x, y, bitmap)
    return out


def warning(on):
    c = canvas(52, 22, GREEN)
    rect(c, 26, 0, 52, 22, BLACK)  # the mask frame
    for j in range(22):
        half = j // 2
        for i in range(13 - half, 13 + half + 1):
            if 0 <= i < 26 and j >= 1:
                c[j][i] = BLACK if j == 21 or i in (13 - half, 13 + half) else (YELLOW if on else SILVER)
                c[j][26 + i] = WHITE
    rect(c, 12, 7, 14, 15, BLACK)
    rect(c, 12, 17, 14, 19, BLACK)
    return c


def info_button(pressed):
    """An information mark drawn through a mask: the left half is the picture
    on black (XORed on), the right half the mask, black under the mark and
    white around it (ANDed first). Pressed, the mark moves one pixel."""
    c = canvas(52, 22, BLACK)
    rect(c, 26, 0, 52, 22, WHITE)
    d = 1 if pressed else 0
    cx, cy = 12.5 + d, 10.5 + d
    for j in range(22):
        for i in range(26):
            if (i - cx) ** 2 + (j - cy) ** 2 <= 8.5 ** 2:
                c[j][i] = NAVY
                c[j][26 + i] = BLACK
    rect(c, 12 + d, 5 + d, 14 + d, 7 + d, WHITE)     # the "i" of information
    rect(c, 12 + d, 9 + d, 14 + d, 17 + d, WHITE)
    return c


def banner(n):
    """A page banner: a band from blue to cyan, a white mark per page."""
    c = [[16 + (5 - min(5, y // 5)) + 6 * min(5, x // 120) for x in range(596)] for y in range(28)]
    rect(c, 8 + 20 * n, 6, 24 + 20 * n, 22, WHITE)
    return c


def about(picture):
    c = [[16 + 36 * 5 + 6 * 5 + 5 - min(5, y // 64) for x in range(502)] for y in range(321)]
    for y in range(PICTURE_H):
        for x in range(PICTURE_W):
            v = picture[y][x]
            if v != GREEN:
                c[4 + y][20 + x] = v
    return c


def icon():
    """Icon 1000: a small copier, 32 x 32 and 16 x 16, sixteen colours."""
    images = []
    for size in (32, 16):
        s = size / 32
        c = canvas(size, size, None)
        def r(x0, y0, x1, y1, colour):
            rect(c, int(x0 * s), int(y0 * s), max(int(x1 * s), int(x0 * s) + 1), max(int(y1 * s), int(y0 * s) + 1), colour)
        r(4, 4, 28, 10, SILVER)
        r(2, 10, 30, 28, SILVER)
        r(6, 14, 26, 18, WHITE)
        r(6, 20, 26, 26, GREY)
        r(20, 6, 26, 8, NAVY)
        images.append((size, c))
    data, entries = b"", []
    offset = 6 + 16 * len(images)
    for size, c in images:
        xor_rows, and_rows = b"", b""
        and_stride = ((size + 31) // 32) * 4
        for row in reversed(c):
            vals = [v if v is not None else 0 for v in row]
            xor_rows += bytes((vals[i] << 4) | vals[i + 1] for i in range(0, size, 2))
            bits = 0
            mask = bytearray(and_stride)
            for i, v in enumerate(row):
                if v is None:
                    mask[i // 8] |= 0x80 >> (i % 8)
            and_rows += bytes(mask)
            del bits
        colours = b"".join(bytes((b, g, r_, 0)) for r_, g, b in PALETTE16)
        header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0, len(xor_rows) + len(and_rows), 0, 0, 16, 0)
        image = header + colours + xor_rows + and_rows
        entries.append(struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), offset))
        offset += len(image)
        data += image
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + data


def rc_text(zone_strings):
    lines = ["// The interface DLL's resources, written by resources/make_resources.py.",
             "LANGUAGE 0x09, 0x01", "", "STRINGTABLE", "BEGIN"]
    table = {}
    for first, last, target in ALIASES:
        for n in range(first, last + 1):
            table[n] = str(target + n - first)
    for n, v in LENGTHS.items():
        table[n] = str(v)
    for n, (value, lst, x, y, bitmap) in zone_strings.items():
        table[n] = f"{value},{lst},{x},{y},{bitmap},0"
    table[6450] = "0,0,0,0,1140,0"
    table[6451] = "1,0,0,0,1141,0"
    for n in sorted(table):
        lines.append(f'  {n} "{table[n]}"')
    lines += ["END", "", '1000 ICON "resources/dorvaxu.ico"', ""]
    for n in range(1000, 1144):
        lines.append(f'{n} BITMAP "resources/b{n}.bmp"')
    return "\n".join(lines) + "\n", table


def main(folder):
    out = Path(folder)
    res = out / "resources"
    res.mkdir(parents=True, exist_ok=True)
    sizes = strip_sizes()
    picture = printer()
    write_bmp(res / "b1004.bmp", PICTURE_W, PICTURE_H, 4, picture)
    for n in range(4):
        write_bmp(res / f"b{1000 + n}.bmp", 596, 28, 8, banner(n))
    zone_strings = zones(sizes)
    placed = {bitmap: (x, y, k) for k, (value, lst, x, y, bitmap) in enumerate(zone_strings.values())}
    for bitmap, (w2, h) in sizes.items():
        x, y, k = placed.get(bitmap, (0, 0, bitmap))
        write_bmp(res / f"b{bitmap}.bmp", w2, h, 4, zone_strip(picture, w2 // 2, h, x, y, k))
    write_bmp(res / "b1085.bmp", 502, 321, 8, about(picture))
    write_bmp(res / "b1140.bmp", 52, 22, 4, warning(False))
    write_bmp(res / "b1141.bmp", 52, 22, 4, warning(True))
    write_bmp(res / "b1142.bmp", 52, 22, 4, info_button(False))
    write_bmp(res / "b1143.bmp", 52, 22, 4, info_button(True))
    (res / "dorvaxu.ico").write_bytes(icon())
    text, table = rc_text(zone_strings)
    (out / "DORVAXU.rc").write_text(text)
    print(f"{len(table)} strings, {len(sizes) + 10} bitmaps")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else str(Path(__file__).resolve().parent.parent))
