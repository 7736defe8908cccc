#!/usr/bin/env python3
"""Writes the interface DLL's resources: its string table (the alias strings
that name language strings, the text-field lengths and the zone strings of
the printer picture) as DORVAXU.rc, the bitmaps 1000-1143 and icon 1000.

The printer picture is bitmap 1004 (133 x 313); every zone bitmap is a strip
of two frames: the part of the printer it stands for, drawn as it shows
(fitted, or chosen) on the transparent green RGB(0,128,0), and its mask,
black outside the part. The zone strings place each frame on 1004, so the
two are designed together here, and the model data's picture item
(settings/model/printer_picture.cpp) names the strings by their ids. The
strings and strips the picture does not use are blank zones of lists no
item has. The files are kept in the repository; run this again only to
change them (it prints where each zone lies):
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


def outline(c, colour):
    """A one-pixel line of `colour` around every part drawn on green."""
    h, w = len(c), len(c[0])
    edge = [(x, y) for y in range(h) for x in range(w) if c[y][x] == GREEN and any(
        0 <= x + dx < w and 0 <= y + dy < h and c[y + dy][x + dx] not in (GREEN, colour)
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))]
    for x, y in edge:
        c[y][x] = colour


# --- The printer picture ------------------------------------------------------
# The picture is a copier seen from the front: the body in the middle with
# its output tray inside, tray 1 under it and a stand under that; the
# finishers stand at its left, the duplex unit and the bypass tray at its
# right, the scanner on top. Each part below is drawn on a green canvas of
# the picture's size at its place there, so the background and every zone
# are cut from the same drawing and line up.
BODY_X0, BODY_X1 = 40, 120
DRAWER_X0, DRAWER_X1 = 42, 118
TRAY1_Y = (162, 192)
UNIT_Y = (196, 306)                               # the drawer unit's cabinet
UNIT_DRAWERS = [(198, 232), (234, 268), (270, 304)]
LCT_Y = (234, 304)
FINISHER_Y = (58, 170)
SADDLE_Y = (174, 286)
BIN_YS = [80 + 14 * k for k in range(6)]          # the mailbox's six bins


def box(c, x0, y0, x1, y1, face=WHITE, line=GREY):
    rect(c, x0, y0, x1, y1, face)
    frame(c, x0, y0, x1, y1, line)


def drawer(c, y0, y1, gauge=YELLOW):
    box(c, DRAWER_X0, y0, DRAWER_X1, y1)
    mid = (y0 + y1) // 2
    rect(c, 68, mid - 2, 92, mid + 2, GREY)        # the handle
    rect(c, 102, y0 + 5, 112, y0 + 9, gauge)       # the paper gauge
    rect(c, 48, y1 - 6, 62, y1 - 4, SILVER)        # the paper's edge


def tray(c, x0, y, x1, thickness=4, paper=True):
    box(c, x0, y, x1, y + thickness, SILVER)
    if paper:
        rect(c, x0 + 1, y - 2, x1 - 1, y, WHITE)   # a sheet on the tray


def base_printer(c):
    box(c, BODY_X0, 44, BODY_X1, 52)              # the top cover
    box(c, BODY_X0, 50, BODY_X1, 160)             # the body
    box(c, 48, 54, 112, 74, GREY, BLACK)          # the centre tray's hollow
    rect(c, 54, 66, 106, 72, SILVER)              # the centre tray
    rect(c, 58, 63, 102, 66, WHITE)               # paper on it
    frame(c, 44, 78, 116, 156, GREY)              # the front door
    box(c, 96, 82, 116, 92, NAVY, BLACK)          # the printer's own panel
    rect(c, 99, 85, 107, 89, AQUA)
    rect(c, 110, 85, 113, 88, LIME)
    tray(c, 28, 50, 41, 3)                        # the left tray
    drawer(c, *TRAY1_Y)                           # tray 1
    box(c, DRAWER_X0, UNIT_Y[0], DRAWER_X1, UNIT_Y[0] + 6, SILVER)  # the stand
    rect(c, 46, UNIT_Y[0] + 6, 52, UNIT_Y[1], GREY)
    rect(c, 108, UNIT_Y[0] + 6, 114, UNIT_Y[1], GREY)
    rect(c, 46, UNIT_Y[1] - 8, 114, UNIT_Y[1] - 3, GREY)
    rect(c, 46, 306, 56, 313, BLACK)              # castors
    rect(c, 104, 306, 114, 313, BLACK)


def scanner(c):
    box(c, 46, 6, 114, 22)                        # the document feeder
    rect(c, 54, 10, 100, 13, SILVER)              # originals in it
    box(c, 54, 2, 98, 8)                          # its tray
    box(c, 38, 22, 122, 44)                       # the scanner
    rect(c, 42, 40, 118, 42, NAVY)                # its glass
    box(c, 92, 28, 128, 40, NAVY, BLACK)          # the control panel
    rect(c, 95, 31, 111, 37, AQUA)
    for k in range(3):
        rect(c, 114 + 4 * k, 32, 116 + 4 * k, 35, LIME if k == 0 else WHITE)


def hard_disk(c):
    box(c, 50, 82, 72, 96, GREY, BLACK)
    rect(c, 53, 85, 63, 93, SILVER)
    rect(c, 57, 88, 59, 90, BLACK)
    rect(c, 66, 92, 69, 94, LIME)


def duplex_unit(c):
    box(c, 118, 56, 131, 116, SILVER)             # the unit on the body's side
    for y in (64, 106):                           # the paper's way back
        rect(c, 121, y, 128, y + 2, NAVY)
    rect(c, 126, 64, 128, 108, NAVY)
    rect(c, 121, 62, 123, 68, NAVY)               # the arrow's head


def bypass(c):
    for j, y in enumerate(range(118, 150)):      # a tray folded out, slanting
        rect(c, 120, y, 124 + min(9, j // 3), y + 1, WHITE)
    frame(c, 120, 118, 133, 150, GREY)
    rect(c, 122, 128, 131, 131, SILVER)


def finisher(c):
    box(c, 8, FINISHER_Y[0], 40, FINISHER_Y[1])
    tray(c, 0, 66, 12, 6)                         # the upper tray
    tray(c, 0, 124, 12, 8)                        # the offset tray
    box(c, 14, 146, 34, 166, GREY, BLACK)         # the stapler's window


def mailbox(c):
    box(c, 8, FINISHER_Y[0], 40, FINISHER_Y[1])
    tray(c, 0, 62, 12, 4)                         # the upper tray
    for y in BIN_YS:
        tray(c, 0, y, 12, 4)
        rect(c, 12, y + 1, 38, y + 3, GREY)


def saddle(c):
    box(c, 8, SADDLE_Y[0], 40, SADDLE_Y[1])
    tray(c, 0, 180, 12, 8)                        # the offset tray
    box(c, 0, 262, 14, 272)                       # the booklet tray
    rect(c, 2, 258, 12, 262, WHITE)               # a folded booklet
    rect(c, 7, 258, 8, 262, GREY)
    box(c, 14, 232, 34, 252, GREY, BLACK)         # the stapler's window


def drawer_unit(kind):
    def paint(c):
        box(c, DRAWER_X0, UNIT_Y[0], DRAWER_X1, UNIT_Y[1], SILVER)
        drawer(c, *UNIT_DRAWERS[0])
        if kind == 2:
            for y0, y1 in UNIT_DRAWERS[1:]:
                drawer(c, y0, y1, WHITE)
        elif kind == 3:
            lct(c)
        else:
            frame(c, 46, 236, 114, 302, GREY)   # a plain cabinet door
    return paint


def lct(c):
    box(c, DRAWER_X0, LCT_Y[0], DRAWER_X1, LCT_Y[1])
    box(c, 56, LCT_Y[0] + 10, 104, LCT_Y[1] - 20, SILVER, GREY)  # the stack's window
    for y in range(LCT_Y[0] + 14, LCT_Y[1] - 22, 4):
        rect(c, 58, y, 102, y + 2, WHITE)
    rect(c, 68, LCT_Y[1] - 12, 92, LCT_Y[1] - 8, GREY)


def punch_unit(c):
    box(c, 32, 96, 44, 120)
    rect(c, 35, 100, 41, 102, BLACK)


def punch_marks(c):
    rect(c, 33, 104, 43, 118, WHITE)
    for y in (106, 110, 114):
        rect(c, 35, y, 38, y + 2, BLACK)


def staples(count, y):
    def paint(c):
        rect(c, 16, y + 2, 32, y + 18, WHITE)     # the sheet in the stapler
        for k in range(count):
            rect(c, 18 + 8 * k, y + 4, 23 + 8 * k, y + 6, BLACK)
    return paint


# The parts that show whole, by their rectangle on the picture.
def part_of(painter):
    def paint(c, selected):
        painter(c)
    return paint


def chosen(painter, rect_):
    """A chosen part: drawn in the selection colours and ringed."""
    def paint(c, selected):
        part = canvas(PICTURE_W, PICTURE_H, GREEN)
        painter(part)
        x0, y0, x1, y1 = rect_
        for y in range(max(0, y0), min(PICTURE_H, y1)):
            for x in range(max(0, x0), min(PICTURE_W, x1)):
                v = part[y][x]
                if v != GREEN:
                    c[y][x] = {WHITE: AQUA, SILVER: AQUA, GREY: BLUE, YELLOW: WHITE}.get(v, v)
        ring = canvas(PICTURE_W, PICTURE_H, GREEN)
        for y in range(max(0, y0), min(PICTURE_H, y1)):
            for x in range(max(0, x0), min(PICTURE_W, x1)):
                ring[y][x] = c[y][x]
        outline(ring, BLUE)
        outline(ring, NAVY)
        for y in range(PICTURE_H):
            for x in range(PICTURE_W):
                if ring[y][x] in (BLUE, NAVY) and c[y][x] == GREEN or (ring[y][x] in (BLUE, NAVY) and not (
                        x0 <= x < x1 and y0 <= y < y1)):
                    c[y][x] = ring[y][x]
    return paint


def output_tray(x0, y, x1, thickness):
    return lambda c: tray(c, x0, y, x1, thickness)


# Every zone of the picture, in the order of their strings: (list, value,
# the part's rectangle (x0, y0, x1, y1) where a click finds it, painter).
# Lists 0-10 picture what is installed or chosen for finishing; 11 is the
# paper source and 12 the output tray, by their settings' values. The model
# data's picture item ties each list to its setting or condition.
ZONES = [
    (0, 0, (38, 2, 128, 44), part_of(scanner)),
    (1, 0, (50, 82, 72, 96), part_of(hard_disk)),
    (2, 0, (118, 56, 131, 116), part_of(duplex_unit)),
    (3, 0, (120, 118, 133, 150), part_of(bypass)),
    (4, 0, (0, FINISHER_Y[0], 40, FINISHER_Y[1]), part_of(finisher)),
    (5, 0, (0, FINISHER_Y[0], 40, FINISHER_Y[1]), part_of(mailbox)),
    (6, 0, (0, SADDLE_Y[0], 40, SADDLE_Y[1]), part_of(saddle)),
    (7, 1, (DRAWER_X0, UNIT_Y[0], DRAWER_X1, UNIT_Y[1]), part_of(drawer_unit(1))),
    (7, 2, (DRAWER_X0, UNIT_Y[0], DRAWER_X1, UNIT_Y[1]), part_of(drawer_unit(2))),
    (7, 3, (DRAWER_X0, UNIT_Y[0], DRAWER_X1, UNIT_Y[1]), part_of(drawer_unit(3))),
    (8, 0, (32, 96, 44, 120), part_of(punch_unit)),
    (9, 1, (16, 148, 32, 164), part_of(staples(1, 146))),
    (9, 2, (16, 148, 32, 164), part_of(staples(2, 146))),
    (9, 3, (16, 234, 32, 250), part_of(staples(1, 232))),
    (9, 4, (16, 234, 32, 250), part_of(staples(2, 232))),
    (10, 0, (33, 104, 43, 118), part_of(punch_marks)),
    # The paper sources: the bypass tray, trays 1-4 and the LCT.
    (11, 1, (120, 118, 133, 150), chosen(bypass, (120, 118, 133, 150))),
    (11, 3, (DRAWER_X0, TRAY1_Y[0], DRAWER_X1, TRAY1_Y[1]), chosen(lambda c: drawer(c, *TRAY1_Y), (0, 0, 133, 313))),
    (11, 4, (DRAWER_X0, 198, DRAWER_X1, 232), chosen(lambda c: drawer(c, 198, 232), (0, 0, 133, 313))),
    (11, 5, (DRAWER_X0, 234, DRAWER_X1, 268), chosen(lambda c: drawer(c, 234, 268, WHITE), (0, 0, 133, 313))),
    (11, 6, (DRAWER_X0, 270, DRAWER_X1, 304), chosen(lambda c: drawer(c, 270, 304, WHITE), (0, 0, 133, 313))),
    (11, 7, (DRAWER_X0, LCT_Y[0], DRAWER_X1, LCT_Y[1]), chosen(lct, (0, 0, 133, 313))),
    # The output trays by iPaperOutput: centre, left, the finisher's upper
    # and offset trays, the saddle unit's offset and booklet trays, the
    # mailbox's upper tray and its bins 1-6.
    (12, 0, (48, 54, 112, 74), chosen(lambda c: (rect(c, 54, 66, 106, 72, SILVER), rect(c, 58, 63, 102, 66, WHITE)),
                                      (0, 0, 133, 313))),
    (12, 1, (26, 46, 41, 55), chosen(output_tray(28, 50, 41, 3), (0, 0, 133, 313))),
    (12, 2, (0, 62, 13, 73), chosen(output_tray(0, 66, 12, 6), (0, 0, 133, 313))),
    (12, 3, (0, 120, 13, 133), chosen(output_tray(0, 124, 12, 8), (0, 0, 133, 313))),
    (12, 4, (0, 176, 13, 189), chosen(output_tray(0, 180, 12, 8), (0, 0, 133, 313))),
    (12, 5, (0, 256, 15, 273), chosen(lambda c: (box(c, 0, 262, 14, 272), rect(c, 2, 258, 12, 262, WHITE)),
                                      (0, 0, 133, 313))),
    (12, 6, (0, 58, 13, 67), chosen(output_tray(0, 62, 12, 4), (0, 0, 133, 313))),
] + [(12, 7 + k, (0, y - 4, 13, y + 6), chosen(output_tray(0, y, 12, 4), (0, 0, 133, 313)))
     for k, y in enumerate(BIN_YS)]

# The zone string of the drawer unit of one drawer is fixed (6380), so is a
# zone no list shows (6091, at the top of the body).
FIXED = {(7, 1): (6380, 1007, (3, 195))}
SPARE_ID, SPARE = 6091, (0, 62, 29, 13, 1116)


def printer():
    c = canvas(PICTURE_W, PICTURE_H, GREEN)
    base_printer(c)
    return c


def frame_for(rect_, w, h):
    """Where a frame of w x h holding the rectangle lies on the picture."""
    x0, y0, x1, y1 = rect_
    x = max(0, min(x0 - (w - (x1 - x0)) // 2, PICTURE_W - w))
    y = max(0, min(y0 - (h - (y1 - y0)) // 2, PICTURE_H - h))
    return min(x, x0), min(y, y0)


def zone_strip(painter, rect_, x, y, w, h, clickable):
    """Frame 0 the part as painted (green elsewhere); frame 1 its mask,
    white over the part and, for a zone a click chooses, over its
    rectangle."""
    full = canvas(PICTURE_W, PICTURE_H, GREEN)
    painter(full, True)
    strip = canvas(2 * w, h, GREEN)
    x0, y0, x1, y1 = rect_
    for j in range(h):
        for i in range(w):
            px, py = x + i, y + j
            inside = 0 <= px < PICTURE_W and 0 <= py < PICTURE_H
            v = full[py][px] if inside else GREEN
            strip[j][i] = v
            hit = inside and (v != GREEN or clickable and x0 <= px < x1 and y0 <= py < y1)
            strip[j][w + i] = WHITE if hit else BLACK
    return strip


def blank_strip(w, h):
    strip = canvas(2 * w, h, GREEN)
    rect(strip, w, 0, 2 * w, h, BLACK)
    return strip


def zones(sizes):
    """The zone strings and strips: each zone gets the smallest free frame
    that holds its rectangle; the strings left over name blank strips."""
    free = sorted((n for n in sizes if n not in (1007, 1116)), key=lambda n: (sizes[n][0] * sizes[n][1], n))
    ids = [n for n in list(range(6046, 6112)) + list(range(6380, 6450)) if n not in (6380, SPARE_ID)]
    strings, strips = {}, {}
    for lst, value, rect_, painter in ZONES:
        x0, y0, x1, y1 = rect_
        if (lst, value) in FIXED:
            sid, bitmap, (x, y) = FIXED[(lst, value)]
        else:
            sid = ids.pop(0)
            bitmap = next(n for n in free if sizes[n][0] // 2 >= x1 - x0 and sizes[n][1] >= y1 - y0)
            free.remove(bitmap)
            x, y = frame_for(rect_, sizes[bitmap][0] // 2, sizes[bitmap][1])
        w, h = sizes[bitmap][0] // 2, sizes[bitmap][1]
        strings[sid] = (value, lst, x, y, bitmap)
        strips[bitmap] = zone_strip(painter, rect_, x, y, w, h, lst >= 11)
    # The spare zone keeps its place; its mask covers the body under it.
    value, lst, x, y, bitmap = SPARE
    strings[SPARE_ID] = SPARE
    w, h = sizes[bitmap][0] // 2, sizes[bitmap][1]
    strips[bitmap] = zone_strip(lambda c, s: None, (x + 8, y + 30, x + w - 8, y + h - 1), x, y, w, h, True)
    blanks = free or [SPARE[4]]
    for k, sid in enumerate(ids):
        strings[sid] = (0, 100 + k, 0, 0, blanks[k % len(blanks)])
    for n in free + [b for _, _, _, _, b in strings.values()]:
        if n not in strips:
            strips[n] = blank_strip(sizes[n][0] // 2, sizes[n][1])
    return dict(sorted(strings.items())), strips


# --- Lettering ----------------------------------------------------------------
FONT = {
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 11110 10001 10001 10001 11110",
    "C": "01110 10001 10000 10000 10000 10001 01110", "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 11110 10000 10000 10000 11111", "F": "11111 10000 11110 10000 10000 10000 10000",
    "G": "01110 10001 10000 10111 10001 10001 01111", "H": "10001 10001 11111 10001 10001 10001 10001",
    "I": "01110 00100 00100 00100 00100 00100 01110", "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001", "N": "10001 11001 10101 10011 10001 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110", "P": "11110 10001 10001 11110 10000 10000 10000",
    "R": "11110 10001 10001 11110 10100 10010 10001", "S": "01111 10000 01110 00001 00001 10001 01110",
    "T": "11111 00100 00100 00100 00100 00100 00100", "U": "10001 10001 10001 10001 10001 10001 01110",
    "V": "10001 10001 10001 10001 01010 01010 00100", "X": "10001 01010 00100 00100 01010 10001 10001",
    "Z": "11111 00010 00100 01000 10000 10000 11111", "Ó": "00010 00100 01110 10001 10001 10001 10001 10001 01110",
    "-": "00000 00000 00000 11111 00000 00000 00000", " ": "00000 00000 00000 00000 00000 00000 00000",
    "2": "01110 10001 00001 00110 01000 10000 11111", "0": "01110 10011 10101 11001 10001 10001 01110",
}


def text_width(text, scale):
    return len(text) * 6 * scale - scale


def letter(c, text, x, y, scale, colour, bold=False):
    """Capitals are seven rows high from y; an accented capital keeps that
    height and carries its accent in the rows above it."""
    for n, ch in enumerate(text):
        rows = FONT[ch].split()
        top = y - (len(rows) - 7) * scale
        for j, row in enumerate(rows):
            for i, bit in enumerate(row):
                if bit == "1":
                    left = x + (6 * n + i) * scale
                    rect(c, left, top + j * scale, left + scale + (1 if bold else 0), top + (j + 1) * scale, colour)


# 8-bit colours of the cube: index of r, g, b in 0-5.
def cube(r, g, b):
    return 16 + 36 * r + 6 * g + b


BANNER_SUBJECTS = ["PRINCIPAL", "PAPEL", "AVANZADO", "CONFIGURACIÓN"]


def banner(n):
    """A page banner: a band from navy to blue, the maker's name in white,
    the page's subject after it, and a small copier at the right."""
    w, h = 596, 28
    c = [[cube(0, 1, 3) if (x * 4 // w + (x + y) % 2) < 2 else cube(0, 2, 4) for x in range(w)] for y in range(h)]
    rect(c, 0, h - 2, w, h, cube(1, 4, 5))
    # A page 512 pixels wide shows the middle of the band.
    left, right = (w - 512) // 2, (w + 512) // 2
    letter(c, "NORVA", left + 10, 7, 2, WHITE, bold=True)
    sep = left + 10 + text_width("NORVA", 2) + 12
    rect(c, sep, 6, sep + 2, 22, cube(1, 4, 5))
    letter(c, BANNER_SUBJECTS[n], sep + 12, 7, 2, cube(3, 5, 5))
    # A small copier: scanner, body, two drawers.
    x0 = right - 40
    rect(c, x0 + 2, 4, x0 + 26, 9, SILVER)
    rect(c, x0, 9, x0 + 28, 24, SILVER)
    rect(c, x0 + 3, 12, x0 + 25, 15, GREY)
    rect(c, x0 + 3, 17, x0 + 25, 19, GREY)
    rect(c, x0 + 3, 21, x0 + 25, 23, GREY)
    rect(c, x0 + 20, 5, x0 + 25, 8, AQUA)
    return c


def about(sizes):
    """The about picture: the full copier with every unit fitted, the
    maker's name and the driver's kind."""
    w, h = 502, 321
    c = [[WHITE if y < h - 24 else cube(0, 1, 3) for x in range(w)] for y in range(h)]
    full = printer()
    for lst, value, rect_, painter in ZONES:
        if lst in (0, 2, 3, 4, 6, 8) or (lst, value) == (7, 2):
            painter(full, True)
    for y in range(PICTURE_H):
        for x in range(PICTURE_W):
            if full[y][x] != GREEN:
                c[4 + y][24 + x] = full[y][x]
    letter(c, "NORVA", 190, 60, 8, NAVY, bold=True)
    rect(c, 190, 128, 190 + text_width("NORVA", 8), 132, BLUE)
    letter(c, "CONTROLADOR", 190, 150, 3, NAVY)
    letter(c, "POSTSCRIPT", 190, 180, 3, NAVY)
    return c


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
    write_bmp(res / "b1004.bmp", PICTURE_W, PICTURE_H, 4, printer())
    for n in range(4):
        write_bmp(res / f"b{1000 + n}.bmp", 596, 28, 8, banner(n))
    zone_strings, strips = zones(sizes)
    for bitmap, strip in strips.items():
        write_bmp(res / f"b{bitmap}.bmp", len(strip[0]), len(strip), 4, strip)
    write_bmp(res / "b1085.bmp", 502, 321, 8, about(sizes))
    write_bmp(res / "b1140.bmp", 52, 22, 4, warning(False))
    write_bmp(res / "b1141.bmp", 52, 22, 4, warning(True))
    write_bmp(res / "b1142.bmp", 52, 22, 4, info_button(False))
    write_bmp(res / "b1143.bmp", 52, 22, 4, info_button(True))
    (res / "dorvaxu.ico").write_bytes(icon())
    text, table = rc_text(zone_strings)
    (out / "DORVAXU.rc").write_text(text)
    print(f"{len(table)} strings, {len(sizes) + 10} bitmaps")
    for sid, (value, lst, x, y, bitmap) in zone_strings.items():
        if lst < 100:
            print(f"  {sid}: list {lst} value {value} at ({x}, {y}) bitmap {bitmap}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else str(Path(__file__).resolve().parent.parent))
