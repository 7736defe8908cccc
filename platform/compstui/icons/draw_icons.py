#!/usr/bin/env python3
"""Draws the icons of the common property sheet UI (ids 64000 to 64111, the
numbering drivers name them by) into .ico files: each a 32 x 32 and a
16 x 16 image, 32 bits with alpha and the AND mask. Every icon is a small
picture built from a few shapes: a page, a printer, a tray, marks for yes
and no. Usage: draw_icons.py OUTPUT_DIR (writes NNNNN.ico for each id)."""
import math
import os
import struct
import sys

S = 32  # drawing size; the 16 x 16 image is the 32 x 32 one box-filtered

INK = (0, 0, 0)
PAPER = (255, 255, 255)
GREY = (128, 128, 128)
SILVER = (192, 192, 192)
RED = (204, 0, 0)
GREEN = (0, 153, 0)
BLUE = (0, 64, 192)
YELLOW = (255, 204, 0)
CYAN = (0, 170, 204)
MAGENTA = (204, 0, 153)
BROWN = (153, 102, 51)


class Canvas:
    def __init__(self):
        self.px = [[None] * S for _ in range(S)]

    def dot(self, x, y, c):
        if 0 <= x < S and 0 <= y < S:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c, w=1):
        self.fill(x0, y0, x1, y0 + w, c)
        self.fill(x0, y1 - w, x1, y1, c)
        self.fill(x0, y0, x0 + w, y1, c)
        self.fill(x1 - w, y0, x1, y1, c)

    def box(self, x0, y0, x1, y1, face, edge=INK):
        self.fill(x0, y0, x1, y1, face)
        self.frame(x0, y0, x1, y1, edge)

    def line(self, x0, y0, x1, y1, c, w=1):
        n = int(max(abs(x1 - x0), abs(y1 - y0), 1))
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            for dy in range(w):
                for dx in range(w):
                    self.dot(int(round(x)) + dx - w // 2, int(round(y)) + dy - w // 2, c)

    def disc(self, cx, cy, r, c, edge=None):
        for y in range(S):
            for x in range(S):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if d <= r:
                    self.dot(x, y, edge if edge and d > r - 1.2 else c)

    def polygon(self, points, c, edge=None):
        for y in range(S):
            for x in range(S):
                if inside(points, x + 0.5, y + 0.5):
                    self.dot(x, y, c)
        if edge:
            for a, b in zip(points, points[1:] + points[:1]):
                self.line(a[0], a[1], b[0], b[1], edge)


def inside(points, x, y):
    hit = False
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        if (y0 > y) != (y1 > y) and x < (x1 - x0) * (y - y0) / (y1 - y0) + x0:
            hit = not hit
    return hit


# --- Pictures ---

def page(c, x0=7, y0=3, x1=25, y1=29, lines=True):
    fold = 5
    c.polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], PAPER, INK)
    c.polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], SILVER, INK)
    if lines:
        for y in range(y0 + 8, y1 - 3, 4):
            c.fill(x0 + 3, y, x1 - 3, y + 1, GREY)


def landscape(c):
    page(c, 3, 7, 29, 25)


def printer(c, face=SILVER):
    c.box(9, 3, 23, 12, PAPER)
    c.box(3, 11, 29, 23, face)
    c.fill(22, 14, 26, 16, GREEN)
    c.box(8, 21, 24, 29, PAPER)


def tray(c, n=1):
    for i in range(n):
        y = 26 - i * 7
        c.polygon([(4, y - 6), (28, y - 6), (28, y), (4, y)], SILVER, INK)
        c.fill(8, y - 9, 24, y - 6, PAPER)
        c.frame(8, y - 9, 24, y - 5, INK)


def check(c, colour=GREEN):
    c.line(6, 17, 13, 24, colour, 4)
    c.line(13, 24, 26, 8, colour, 4)


def cross(c, colour=RED):
    c.line(7, 7, 25, 25, colour, 4)
    c.line(25, 7, 7, 25, colour, 4)


def warning(c):
    c.polygon([(16, 3), (30, 28), (2, 28)], YELLOW, INK)
    c.fill(15, 11, 18, 21, INK)
    c.fill(15, 23, 18, 26, INK)


def stop(c):
    pts = [(16 + 13 * math.cos(math.pi / 8 + k * math.pi / 4), 16 + 13 * math.sin(math.pi / 8 + k * math.pi / 4)) for k in range(8)]
    c.polygon(pts, RED, INK)
    c.fill(9, 14, 23, 18, PAPER)


def question(c):
    c.disc(16, 16, 13, BLUE, INK)
    c.line(11, 11, 16, 8, PAPER, 3)
    c.line(16, 8, 21, 11, PAPER, 3)
    c.line(21, 11, 16, 17, PAPER, 3)
    c.fill(15, 17, 18, 20, PAPER)
    c.fill(15, 22, 18, 25, PAPER)


def envelope(c):
    c.box(3, 8, 29, 25, PAPER)
    c.line(3, 8, 16, 18, INK)
    c.line(29, 8, 16, 18, INK)


def chip(c, face=INK):
    c.box(7, 8, 25, 24, face, INK)
    for x in range(9, 24, 3):
        c.fill(x, 5, x + 1, 8, GREY)
        c.fill(x, 24, x + 1, 27, GREY)


def cartridge(c, colour=BLUE):
    c.box(5, 6, 27, 26, colour)
    c.box(9, 10, 23, 18, PAPER)
    c.fill(11, 13, 21, 15, INK)


def stapler(c, on=True):
    c.box(3, 20, 29, 26, GREY)
    c.polygon([(3, 19), (27, 11), (29, 14), (5, 20)], SILVER, INK)
    if not on:
        cross(c)


def halftone(c, step):
    c.box(4, 4, 28, 28, PAPER)
    for y in range(6, 27, step):
        for x in range(6, 27, step):
            r = 1 + (x - 4) * (step - 1) / 48
            c.disc(x + 0.5, y + 0.5, r, INK)


def colour_wheel(c):
    c.disc(12, 12, 8, RED)
    c.disc(20, 12, 8, GREEN)
    c.disc(16, 20, 8, BLUE)


def mono(c):
    for i, g in enumerate((0, 64, 128, 192, 255)):
        c.fill(4 + i * 5, 6, 9 + i * 5, 26, (g, g, g))
    c.frame(4, 6, 29, 26, INK)


def resolution(c, step):
    c.box(4, 4, 28, 28, PAPER)
    for y in range(7, 26, step):
        for x in range(7, 26, step):
            c.fill(x, y, x + 2, y + 2, INK)


def copies(c, n=3):
    for i in range(n):
        page(c, 4 + i * 4, 2 + i * 3, 20 + i * 4, 22 + i * 3, lines=i == n - 1)


def duplex(c, how, wide=False):
    if wide:
        page(c, 2, 8, 16, 24, False)
        page(c, 16, 8, 30, 24, False)
    else:
        page(c, 3, 3, 15, 29, False)
        page(c, 17, 3, 29, 29, False)
    if how == 'horz':
        c.line(9, 16, 23, 16, BLUE, 2)
        c.line(19, 12, 23, 16, BLUE, 2)
        c.line(19, 20, 23, 16, BLUE, 2)
    elif how == 'vert':
        c.line(16, 6, 16, 26, BLUE, 2)
        c.line(12, 22, 16, 26, BLUE, 2)
        c.line(20, 22, 16, 26, BLUE, 2)


def gear(c, colour=GREY):
    pts = []
    for k in range(16):
        r = 13 if k % 2 == 0 else 9
        a = k * math.pi / 8
        pts.append((16 + r * math.cos(a), 16 + r * math.sin(a)))
    c.polygon(pts, colour, INK)
    c.disc(16, 16, 4, PAPER, INK)


def folder(c):
    c.polygon([(3, 9), (12, 9), (14, 12), (29, 12), (29, 27), (3, 27)], YELLOW, INK)


def telephone(c):
    c.box(5, 14, 27, 27, INK)
    c.polygon([(3, 12), (29, 12), (26, 6), (6, 6)], INK)
    c.box(12, 17, 20, 24, PAPER)


def fax(c):
    printer(c, (230, 230, 210))
    c.fill(6, 14, 12, 20, INK)


def plotter(c, large):
    c.box(2, 6 if large else 10, 30, 20, SILVER)
    c.fill(4, 20, 6, 29, INK)
    c.fill(26, 20, 28, 29, INK)
    c.line(8, 14, 24, 14, BLUE, 2)


def pen(c, colour=BLUE):
    c.polygon([(22, 4), (28, 10), (12, 26), (6, 20)], colour, INK)
    c.polygon([(6, 20), (12, 26), (4, 28)], PAPER, INK)


def carrousel(c):
    c.disc(16, 16, 13, SILVER, INK)
    for k, col in enumerate((RED, GREEN, BLUE, INK, MAGENTA, CYAN)):
        a = k * math.pi / 3
        c.disc(16 + 8 * math.cos(a), 16 + 8 * math.sin(a), 3, col)


def roll(c):
    c.disc(10, 12, 7, PAPER, INK)
    c.disc(10, 12, 2, GREY)
    c.polygon([(10, 19), (28, 19), (28, 28), (10, 28)], PAPER, INK)


def arrow_into(c):
    c.line(16, 3, 16, 18, BLUE, 3)
    c.polygon([(9, 14), (23, 14), (16, 22)], BLUE)


def manual_feed(c):
    tray(c)
    c.line(6, 6, 14, 14, BROWN, 3)
    c.polygon([(10, 15), (16, 15), (16, 9)], BROWN)


def lock(c):
    c.frame(10, 4, 22, 18, INK, 3)
    c.box(6, 14, 26, 28, YELLOW)
    c.fill(15, 18, 17, 24, INK)


def overlay(c, kind):
    if kind == 'warning':
        c.polygon([(22, 16), (31, 31), (13, 31)], YELLOW, INK)
        c.fill(21, 21, 23, 27, INK)
    else:
        c.disc(22, 22, 9, RED, INK)
        c.fill(17, 21, 28, 24, PAPER)


def layout(c, arrows=''):
    page(c, 8, 3, 24, 29)
    if 'l' in arrows:
        c.polygon([(1, 16), (7, 10), (7, 22)], BLUE)
    if 'r' in arrows:
        c.polygon([(31, 16), (25, 10), (25, 22)], BLUE)


def booklet(c, right):
    page(c, 2, 6, 16, 26, False)
    page(c, 16, 6, 30, 26, False)
    c.fill(15, 6, 17, 26, BLUE if right else GREEN)


def graphic(c):
    c.box(4, 4, 28, 28, PAPER)
    c.polygon([(6, 26), (14, 12), (20, 20), (24, 15), (27, 26)], GREEN)
    c.disc(22, 9, 3, YELLOW)


def text_glyph(c, colour=INK):
    c.polygon([(6, 28), (14, 4), (18, 4), (26, 28), (21, 28), (16, 13), (11, 28)], colour)
    c.fill(11, 19, 21, 22, colour)


def scaling(c):
    page(c, 3, 10, 15, 28, False)
    page(c, 13, 3, 29, 24, False)
    c.line(9, 19, 22, 8, BLUE, 2)


def watermark(c):
    page(c)
    c.line(10, 24, 22, 8, (170, 170, 220), 3)


def collate(c):
    for i in range(2):
        copies_x = 2 + i * 14
        page(c, copies_x, 6, copies_x + 12, 24, False)
        c.fill(copies_x + 4, 12, copies_x + 8, 18, BLUE if i else GREEN)


def sliders(c):
    for i, col in enumerate((RED, GREEN, BLUE)):
        x = 7 + i * 9
        c.fill(x, 4, x + 2, 28, GREY)
        c.box(x - 3, 8 + i * 6, x + 5, 13 + i * 6, col)


def empty(c):
    pass


def sel_none(c):
    c.disc(16, 16, 12, PAPER, INK)
    c.line(8, 24, 24, 8, RED, 3)


def mem(c):
    chip(c, (0, 96, 0))


def ps_glyph(c):
    page(c)
    c.fill(11, 10, 21, 13, INK)
    c.fill(11, 10, 14, 24, INK)
    c.fill(18, 10, 21, 17, INK)
    c.fill(11, 15, 21, 17, INK)


def device(c, n):
    printer(c, [SILVER, (200, 210, 230), (220, 200, 180), (180, 200, 180)][n % 4])


def option(c, n):
    gear(c, [GREY, BLUE][n % 2])


PICTURES = {
    64000: empty, 64001: sel_none, 64002: warning, 64003: lambda c: cross(c), 64004: lambda c: check(c),
    64005: lambda c: cross(c, GREY), 64006: lambda c: check(c, BLUE), 64007: lambda c: (c.disc(16, 16, 12, SILVER, INK)),
    64008: lambda c: c.disc(16, 16, 12, GREEN, INK), 64009: lambda c: (tray(c), arrow_into(c)), 64010: envelope, 64011: mem,
    64012: lambda c: cartridge(c, GREY), 64013: cartridge, 64014: lambda c: stapler(c, True), 64015: lambda c: stapler(c, False),
    64016: lambda c: halftone(c, 5), 64017: lambda c: halftone(c, 4), 64018: graphic, 64019: text_glyph,
    64020: lambda c: text_glyph(c, BLUE), 64021: lambda c: text_glyph(c, GREY), 64022: page, 64023: landscape,
    64024: lambda c: (landscape(c), c.line(6, 16, 26, 16, BLUE, 2)), 64025: lambda c: (tray(c), c.disc(24, 8, 5, GREEN, INK)),
    64026: lambda c: tray(c, 1), 64027: lambda c: tray(c, 2), 64028: lambda c: tray(c, 3),
    64029: lambda c: (page(c, lines=False), c.fill(10, 8, 22, 24, (200, 230, 255))), 64030: collate,
    64031: lambda c: duplex(c, 'none'), 64032: lambda c: duplex(c, 'horz'), 64033: lambda c: duplex(c, 'vert'),
    64034: lambda c: resolution(c, 6), 64035: lambda c: resolution(c, 5), 64036: lambda c: resolution(c, 4),
    64037: lambda c: resolution(c, 3), 64038: lambda c: resolution(c, 2), 64039: mono, 64040: colour_wheel,
    64041: lambda c: c.box(4, 4, 28, 28, GREY), 64042: lambda c: halftone(c, 6), 64043: lambda c: halftone(c, 3),
    64044: lambda c: (c.box(4, 4, 28, 28, PAPER), c.line(6, 26, 26, 6, INK, 2), c.line(6, 16, 16, 6, INK, 2)),
    64045: scaling, 64046: copies, 64047: sliders, 64048: lambda c: (halftone(c, 5), gear(c)), 64049: watermark,
    64050: stop, 64051: lambda c: (colour_wheel(c), gear(c)), 64052: colour_wheel, 64053: lambda c: (colour_wheel(c), check(c)),
    64054: lambda c: page(c), 64055: lambda c: (tray(c, 2), arrow_into(c)), 64056: lambda c: (printer(c), arrow_into(c)),
    64057: graphic, 64058: gear, 64059: page, 64060: lambda c: device(c, 0), 64061: lambda c: device(c, 1),
    64062: lambda c: device(c, 0), 64063: lambda c: device(c, 1), 64064: lambda c: device(c, 2), 64065: lambda c: device(c, 3),
    64066: lambda c: option(c, 0), 64067: lambda c: option(c, 1), 64068: stop, 64069: lambda c: (chip(c, GREY), cross(c)),
    64070: lambda c: overlay(c, 'warning'), 64071: lambda c: overlay(c, 'stop'), 64072: lambda c: option(c, 0),
    64073: lambda c: c.box(8, 8, 24, 24, BLUE), 64074: lambda c: (c.box(3, 5, 29, 27, PAPER), c.fill(4, 6, 28, 10, BLUE)),
    64075: question, 64076: lambda c: (tray(c, 2), page(c, 16, 2, 28, 16, False)), 64077: lambda c: (folder(c), printer(c)),
    64078: lambda c: (chip(c, GREY), check(c)), 64079: lambda c: (printer(c), gear(c, BLUE)), 64080: lambda c: (chip(c), gear(c, BLUE)),
    64081: lambda c: (text_glyph(c), text_glyph(c, BLUE)), 64082: ps_glyph, 64083: telephone,
    64084: lambda c: duplex(c, 'none', True), 64085: lambda c: duplex(c, 'horz', True), 64086: lambda c: duplex(c, 'vert', True),
    64087: lambda c: plotter(c, True), 64088: lambda c: plotter(c, False), 64089: lambda c: (plotter(c, True), c.fill(10, 8, 22, 10, RED)),
    64090: lambda c: (plotter(c, False), c.fill(10, 12, 22, 13, RED)), 64091: roll, 64092: carrousel, 64093: pen,
    64094: manual_feed, 64095: fax, 64096: lock, 64097: lambda c: (envelope(c), arrow_into(c)),
    64098: lambda c: (cartridge(c), c.fill(4, 26, 28, 29, INK)), 64099: layout, 64100: lambda c: layout(c, 'l'),
    64101: lambda c: layout(c, 'r'), 64102: lambda c: layout(c, 'lr'), 64103: lambda c: booklet(c, False),
    64104: lambda c: booklet(c, True), 64105: lambda c: (landscape(c), c.polygon([(1, 16), (6, 11), (6, 21)], BLUE)),
    64106: lambda c: (landscape(c), c.polygon([(31, 16), (26, 11), (26, 21)], BLUE)), 64107: lambda c: copies(c, 2),
    64108: lambda c: (page(c), c.fill(10, 8, 22, 12, RED)), 64109: lambda c: (page(c), c.fill(10, 20, 22, 24, RED)),
    64110: lambda c: (page(c), c.fill(10, 8, 22, 24, SILVER)), 64111: lambda c: (page(c), question(c)),
}


def shrink(px):
    """The 32 x 32 picture box-filtered to 16 x 16, colours weighted by coverage."""
    out = []
    for y in range(16):
        row = []
        for x in range(16):
            cells = [px[2 * y + dy][2 * x + dx] for dy in (0, 1) for dx in (0, 1)]
            shown = [p for p in cells if p is not None]
            if not shown:
                row.append((0, 0, 0, 0))
                continue
            rgb = tuple(sum(p[i] for p in shown) // len(shown) for i in range(3))
            row.append(rgb + (255 * len(shown) // 4,))
        out.append(row)
    return out


def image_bytes(rows):
    """A BITMAPINFOHEADER, bottom-up BGRA rows and the AND mask (set where transparent)."""
    n = len(rows)
    header = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    stride = ((n + 31) // 32) * 4
    mask = b''
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + colour + mask


def ico(images):
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for rows in images:
        data = image_bytes(rows)
        n = len(rows)
        out += struct.pack('<BBBBHHII', n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        blobs.append(data)
    return out + b''.join(blobs)


def draw(number):
    c = Canvas()
    PICTURES[number](c)
    big = [[(p + (255,)) if p is not None else (0, 0, 0, 0) for p in row] for row in c.px]
    return ico([big, shrink(c.px)])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else '.'
    os.makedirs(out, exist_ok=True)
    for number in sorted(PICTURES):
        with open(os.path.join(out, '%d.ico' % number), 'wb') as f:
            f.write(draw(number))


if __name__ == '__main__':
    main()
