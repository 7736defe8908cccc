#!/usr/bin/env python3
"""Writes the eight manual duplex instruction pictures of the language
library: 16-bit Windows metafiles (no placeable header) that the interface
DLL fits onto the printer page and plays.

Each picture shows, under the heading, the three steps of the second pass:
take the printed sheets out of the output tray, turn them (around, over, or
not at all), and put them back into the multipurpose tray. Text is Arial in
small capitals (two sizes), one character per record, so that every printer
and every player places each letter where it was measured here; the
drawings are polygons.

The files are kept in the repository; run this again only to change them:
    python3 langres/resources/make_instruction_pictures.py langres/resources
"""
import math
import struct
import sys
from pathlib import Path

# Arial's advance widths in 1/1000 em (the widths of every metric-compatible
# face), for the characters the pictures use; lower case is drawn as small
# capitals, so only capitals are needed.
ADVANCE = {
    'A': 667, 'B': 667, 'C': 722, 'D': 722, 'E': 667, 'F': 611, 'G': 778, 'H': 722, 'I': 278, 'J': 500,
    'K': 667, 'L': 556, 'M': 833, 'N': 722, 'O': 778, 'P': 667, 'Q': 778, 'R': 722, 'S': 667, 'T': 611,
    'U': 722, 'V': 667, 'W': 944, 'X': 667, 'Y': 667, 'Z': 611, '0': 556, '1': 556, '2': 556, '3': 556,
    '4': 556, '5': 556, '6': 556, '7': 556, '8': 556, '9': 556, ' ': 278, '.': 278, ',': 278, ';': 278,
    ':': 278, '-': 333,
}
CAPITAL_EM, SMALL_EM = 150, 110  # the two sizes, in the picture's units
HEADING = "Manual Duplex Instruction Page"

# Record functions (the low byte the kind, the high byte its parameter words).
META_EOF = 0x0000
META_SAVEDC = 0x001E
META_SETBKMODE = 0x0102
META_RESTOREDC = 0x0127
META_SELECTOBJECT = 0x012D
META_SETTEXTALIGN = 0x012E
META_DELETEOBJECT = 0x01F0
META_SETTEXTCOLOR = 0x0209
META_SETWINDOWORG = 0x020B
META_SETWINDOWEXT = 0x020C
META_CREATEPENINDIRECT = 0x02FA
META_CREATEFONTINDIRECT = 0x02FB
META_CREATEBRUSHINDIRECT = 0x02FC
META_POLYGON = 0x0324
META_TEXTOUT = 0x0521

TRANSPARENT = 1
TA_BASELINE = 24
BLACK, WHITE, LIGHT, DARK = 0x000000, 0xFFFFFF, 0xE0E0E0, 0x909090


class Metafile:
    """The records of one picture, with the object table kept as GDI keeps
    it: a new object takes the lowest free index."""

    def __init__(self):
        self.records = []
        self.slots = []
        self.peak = 0

    def record(self, function, words=(), tail=b""):
        params = b"".join(struct.pack("<H", w & 0xFFFF) for w in words) + tail
        assert len(params) % 2 == 0
        self.records.append(struct.pack("<IH", 3 + len(params) // 2, function) + params)

    def create(self, function, words, tail=b""):
        self.record(function, words, tail)
        index = self.slots.index(False) if False in self.slots else len(self.slots)
        if index == len(self.slots):
            self.slots.append(True)
        self.slots[index] = True
        self.peak = max(self.peak, sum(self.slots))
        return index

    def delete(self, index):
        assert self.slots[index]
        self.record(META_DELETEOBJECT, [index])
        self.slots[index] = False

    def pen(self, colour, width):
        return self.create(META_CREATEPENINDIRECT, [0, width, 0, colour & 0xFFFF, colour >> 16])

    def brush(self, colour):
        return self.create(META_CREATEBRUSHINDIRECT, [0, colour & 0xFFFF, colour >> 16, 0])

    def font(self, em):
        face = b"Arial".ljust(32, b"\0")
        # Height negative: the em size; weight normal; ANSI, TrueType, proof quality.
        return self.create(META_CREATEFONTINDIRECT, [-em, 0, 0, 0, 400], bytes([0, 0, 0, 0, 7, 0, 2, 34]) + face)

    def select(self, index):
        self.record(META_SELECTOBJECT, [index])

    def polygon(self, points):
        words = [len(points)]
        for x, y in points:
            words += [round(x), round(y)]
        self.record(META_POLYGON, words)

    def character(self, x, y, ch):
        self.record(META_TEXTOUT, [1], ch.encode("ascii") + b"\0" + struct.pack("<hh", round(y), round(x)))

    def bytes(self):
        assert not any(self.slots), "every object is deleted before the end"
        body = b"".join(self.records) + struct.pack("<IH", 3, META_EOF)
        largest = max(struct.unpack_from("<I", r)[0] for r in self.records)
        header = struct.pack("<HHHIHIH", 1, 9, 0x0300, 9 + len(body) // 2, self.peak, largest, 0)
        return header + body


class Picture:
    """One instruction page: the metafile with its pens, brushes and fonts."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.mf = Metafile()
        mf = self.mf
        mf.record(META_SAVEDC)
        mf.record(META_SETWINDOWORG, [0, 0])
        mf.record(META_SETWINDOWEXT, [height, width])
        mf.record(META_SETBKMODE, [TRANSPARENT])
        mf.record(META_SETTEXTCOLOR, [BLACK & 0xFFFF, BLACK >> 16])
        mf.record(META_SETTEXTALIGN, [TA_BASELINE])
        self.pen = mf.pen(BLACK, 8)
        self.brushes = {c: mf.brush(c) for c in (WHITE, LIGHT, DARK, BLACK)}
        self.fonts = {CAPITAL_EM: mf.font(CAPITAL_EM), SMALL_EM: mf.font(SMALL_EM)}
        mf.select(self.pen)
        self.current_brush = None
        self.current_font = None

    # Drawing -------------------------------------------------------------

    def fill(self, colour, points):
        if self.current_brush != colour:
            self.mf.select(self.brushes[colour])
            self.current_brush = colour
        self.mf.polygon(points)

    def box(self, colour, left, top, right, bottom):
        self.fill(colour, [(left, top), (right, top), (right, bottom), (left, bottom)])

    # Text in small capitals -----------------------------------------------

    @staticmethod
    def glyphs(text):
        """(character, em) of each letter: capitals and digits at the capital
        size, the rest as capitals at the small size."""
        return [(c if c.isupper() or not c.isalpha() and c != ' ' else c.upper(),
                 CAPITAL_EM if c.isupper() or c.isdigit() else SMALL_EM) for c in text]

    @classmethod
    def measure(cls, text):
        return sum(ADVANCE[c] * em / 1000 for c, em in cls.glyphs(text))

    def text(self, x, baseline, text):
        for c, em in self.glyphs(text):
            if c != ' ':
                if self.current_font != em:
                    self.mf.select(self.fonts[em])
                    self.current_font = em
                self.mf.character(x, baseline, c)
            x += ADVANCE[c] * em / 1000

    def lines(self, left, top, width, text):
        """The text wrapped at blanks into lines of the width, centred; the
        baseline below the last line is answered."""
        words, lines, line = text.split(), [], ""
        for w in words:
            trial = (line + " " + w).strip()
            if line and self.measure(trial) > width:
                lines.append(line)
                line = w
            else:
                line = trial
        lines.append(line)
        baseline = top + CAPITAL_EM
        for line in lines:
            self.text(left + (width - self.measure(line)) / 2, baseline, line)
            baseline += CAPITAL_EM * 1.3
        return baseline

    def finish(self):
        mf = self.mf
        mf.record(META_RESTOREDC, [0xFFFF])  # -1: the DC's own objects are selected again
        for index in [self.pen, *self.brushes.values(), *self.fonts.values()]:
            mf.delete(index)
        return mf.bytes()


# Shapes ------------------------------------------------------------------

def arrow(x0, y0, x1, y1, shaft=40, head=110):
    """A straight arrow from (x0, y0) to its point at (x1, y1)."""
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    nx, ny = -uy, ux
    bx, by = x1 - ux * head, y1 - uy * head
    return [(x0 + nx * shaft / 2, y0 + ny * shaft / 2), (bx + nx * shaft / 2, by + ny * shaft / 2),
            (bx + nx * head * 0.6, by + ny * head * 0.6), (x1, y1),
            (bx - nx * head * 0.6, by - ny * head * 0.6), (bx - nx * shaft / 2, by - ny * shaft / 2),
            (x0 - nx * shaft / 2, y0 - ny * shaft / 2)]


def arc_arrow(cx, cy, rx, ry, start, end, shaft=40, head=110):
    """An arrow along an ellipse from angle start to end (degrees, y down),
    its head at end."""
    steps = 24
    sweep = end - start
    # The shaft stops where the head begins.
    head_angle = math.degrees(head / max(rx, ry)) * (1 if sweep > 0 else -1)
    stop = end - head_angle
    outer, inner = [], []
    for i in range(steps + 1):
        a = math.radians(start + (stop - start) * i / steps)
        outer.append((cx + (rx + shaft / 2) * math.cos(a), cy + (ry + shaft / 2) * math.sin(a)))
        inner.append((cx + (rx - shaft / 2) * math.cos(a), cy + (ry - shaft / 2) * math.sin(a)))
    a = math.radians(stop)
    tip = math.radians(end)
    point = (cx + rx * math.cos(tip), cy + ry * math.sin(tip))
    wing_out = (cx + (rx + head * 0.6) * math.cos(a), cy + (ry + head * 0.6) * math.sin(a))
    wing_in = (cx + (rx - head * 0.6) * math.cos(a), cy + (ry - head * 0.6) * math.sin(a))
    return outer + [wing_out, point, wing_in] + list(reversed(inner))


def sheet(p, left, top, width, height, printed, turned=False):
    """A sheet seen from above: printed shows the lines of the first side and
    the mark of its top left corner (turned: at the bottom right); else the
    blank back, shaded."""
    p.box(WHITE if printed else LIGHT, left, top, left + width, top + height)
    if not printed:
        return
    m = min(width, height) * 0.22
    if turned:
        p.fill(BLACK, [(left + width - m, top + height - 12), (left + width - 12, top + height - 12),
                       (left + width - 12, top + height - m)])
    else:
        p.fill(BLACK, [(left + 12, top + 12), (left + m, top + 12), (left + 12, top + m)])
    rows = 5
    for i in range(rows):
        y = top + height * (0.25 + 0.5 * i / (rows - 1))
        p.box(DARK, left + width * 0.2, y - 10, left + width * 0.8, y + 10)


def stack(p, left, bottom, width, count=4):
    """Sheets lying in a pile, seen from the side."""
    for i in range(count):
        y = bottom - i * 22
        p.box(WHITE, left + i * 6, y - 22, left + width + i * 6, y)


def printer(p, left, top, width, height):
    """The printer's body with its panel."""
    p.box(LIGHT, left, top, left + width, top + height)
    p.box(DARK, left + width * 0.1, top + height * 0.15, left + width * 0.45, top + height * 0.3)
    p.box(BLACK, left + width * 0.7, top + height * 0.18, left + width * 0.8, top + height * 0.27)


# The three panels ----------------------------------------------------------

def centred(box, aspect):
    """The largest box of the aspect (width / height) centred in box."""
    left, top, right, bottom = box
    w, h = right - left, bottom - top
    if w > h * aspect:
        w = h * aspect
    else:
        h = w / aspect
    x, y = (left + right - w) / 2, (top + bottom - h) / 2
    return x, y, w, h


def take_out(p, box, face_up):
    """Step 1: the printed sheets in the output tray, and the way they leave it."""
    x, y, w, h = centred(box, 1.6)
    pl, pt, pw, ph = x + w * 0.2, y + h * 0.5, w * 0.5, h * 0.45
    printer(p, pl, pt, pw, ph)
    if face_up:
        # The face-up tray sticks out of the printer's side, sloping up.
        tray = pt + ph * 0.4
        p.fill(DARK, [(pl + pw, tray), (pl + pw + w * 0.22, tray - h * 0.08),
                      (pl + pw + w * 0.22, tray - h * 0.08 + 30), (pl + pw, tray + 30)])
        stack(p, pl + pw + w * 0.03, tray - h * 0.04, w * 0.15)
        p.fill(BLACK, arrow(pl + pw + w * 0.11, tray - h * 0.2, pl + pw + w * 0.11, y + h * 0.02))
    else:
        # The face-down tray is the printer's top.
        p.box(DARK, pl + pw * 0.15, pt - 30, pl + pw * 0.85, pt)
        stack(p, pl + pw * 0.2, pt - 30, pw * 0.55)
        p.fill(BLACK, arrow(pl + pw * 0.5, pt - 125, pl + pw * 0.5, y))


def turn(p, box, how, landscape, long_edge):
    """Step 2: a sheet before and after, with the turn between them."""
    x, y, w, h = centred(box, 2.2 if not landscape else 1.6)
    if landscape:
        sw = w * 0.3
        sh = sw * 0.75
    else:
        sh = h * 0.8
        sw = sh * 0.75
    cx, cy = x + w / 2, y + h / 2
    a = (x + w * 0.18 - sw / 2, cy - sh / 2)
    b = (x + w * 0.82 - sw / 2, cy - sh / 2)
    gap = b[0] - (a[0] + sw)
    sheet(p, a[0], a[1], sw, sh, printed=True)
    if how == "around":
        # Turned half way round on the table: the corner mark goes to the far corner.
        sheet(p, b[0], b[1], sw, sh, printed=True, turned=True)
        p.fill(BLACK, arc_arrow(cx, cy, gap * 0.35, h * 0.35, 200, 340))
        p.fill(BLACK, arc_arrow(cx, cy, gap * 0.35, h * 0.35, 20, 160))
    elif how == "over":
        # Turned over like a page: the blank back comes up. The arrow rolls
        # over the edge the sheets are bound on: sideways over a long edge
        # that runs up the page, top over bottom otherwise.
        sheet(p, b[0], b[1], sw, sh, printed=False)
        sideways = long_edge != landscape
        if sideways:
            p.fill(BLACK, arc_arrow(cx, cy, gap * 0.4, h * 0.3, 190, 350))
        else:
            p.fill(BLACK, arc_arrow(cx, cy, gap * 0.3, h * 0.38, 270, 450))
    else:
        # As stacked: the same sheet, straight back in.
        sheet(p, b[0], b[1], sw, sh, printed=True)
        p.fill(BLACK, arrow(a[0] + sw + gap * 0.15, cy, b[0] - gap * 0.15, cy))


def reinsert(p, box):
    """Step 3: the stack into the multipurpose tray on the printer's side."""
    x, y, w, h = centred(box, 1.6)
    pl, pt, pw, ph = x + w * 0.4, y + h * 0.35, w * 0.5, h * 0.6
    printer(p, pl, pt, pw, ph)
    tray = pt + ph * 0.55
    p.fill(DARK, [(pl, tray), (pl - w * 0.3, tray + h * 0.12), (pl - w * 0.3, tray + h * 0.12 + 30), (pl, tray + 30)])
    stack(p, pl - w * 0.26, tray + h * 0.08, w * 0.18, count=3)
    p.fill(BLACK, arrow(pl - w * 0.38, tray - h * 0.3, pl - w * 0.12, tray - h * 0.06))


# The pictures ---------------------------------------------------------------

TURNS = {
    (False, True): ("around", "Turn the paper around as indicated"),
    (False, False): ("none", "Do not turn the paper; reinsert as stacked"),
    (True, True): ("over", "Turn the paper over as indicated"),
    (True, False): ("over", "Turn the paper over as indicated"),
}


def picture(landscape, face_up, long_edge):
    width, height = (4000, 3000) if landscape else (3000, 4000)
    p = Picture(width, height)
    margin = 60
    p.box(WHITE, margin, margin, width - margin, height - margin)  # the page's frame
    p.lines(margin, margin + 80, width - 2 * margin, HEADING)
    tray = "face-up" if face_up else "face-down"
    how, words = TURNS[(face_up, long_edge)]
    steps = [f"1. Take the printed sheets out of the {tray} tray", f"2. {words}",
             "3. Reinsert them into the multipurpose tray"]
    top = margin + 80 + CAPITAL_EM * 2.2
    panels = []
    for i in range(3):
        if landscape:
            pw = (width - 2 * margin) / 3
            panels.append((margin + i * pw, top, margin + (i + 1) * pw, height - margin))
        else:
            ph = (height - margin - top) / 3
            panels.append((margin, top + i * ph, width - margin, top + (i + 1) * ph))
    for i, (panel, text) in enumerate(zip(panels, steps)):
        left, ptop, right, pbottom = panel
        if i:  # a rule between the steps
            if landscape:
                p.box(DARK, left - 4, ptop, left + 4, pbottom - 40)
            else:
                p.box(DARK, left + 40, ptop - 4, right - 40, ptop + 4)
        below = p.lines(left + 60, ptop + 40, right - left - 120, text)
        drawing = (left + 40, below, right - 40, pbottom - 40)
        if i == 0:
            take_out(p, drawing, face_up)
        elif i == 1:
            turn(p, drawing, how, landscape, long_edge)
        else:
            reinsert(p, drawing)
    return p.finish()


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
    for landscape in (False, True):
        for face_up in (False, True):
            for long_edge in (True, False):
                name = ("L" if landscape else "P") + ("FACEUP" if face_up else "FACEDN") + ("LE" if long_edge else "SE")
                (out / f"{name.lower()}.wmf").write_bytes(picture(landscape, face_up, long_edge))


if __name__ == "__main__":
    main()
