"""Reads what the Type 1 writers produce with fontTools, for the tests.

eexec FILE          FILE holds hexadecimal eexec text: prints the decrypted
                    bytes after the four starting bytes (latin-1).
charstring HEX      HEX is one encrypted charstring: prints its decompiled
                    program, one token a line.
compare PROGRAM TTF DIVISOR NAME=GLYPH...
                    PROGRAM holds a Type 1 font program as written: each
                    charstring NAME (e.g. G36) drawn under the font matrix
                    (charstring units / DIVISOR) against the TrueType glyph
                    GLYPH's outline (quadratics as exact cubics), its
                    width against GLYPH's advance; prints the largest
                    distance of any point and the largest of any width (x
                    and y), in font units, or "mismatch NAME" when the
                    segments differ.
font N FAMILY OUT   a TrueType font of DejaVu Sans's first N glyphs (as
                    simple glyphs) under another family name
"""
import binascii
import re
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc import eexec
from fontTools.misc.psCharStrings import T1CharString
from fontTools.pens.basePen import BasePen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


class PointsPen(BasePen):
    """The contours as lists of segments (kind, points), quadratics as cubics."""

    def __init__(self, glyphset=None):
        super().__init__(glyphset)
        self.contours = []

    def _moveTo(self, p):
        self.contours.append([("M", [p])])

    def _lineTo(self, p):
        self.contours[-1].append(("L", [p]))

    def _curveToOne(self, a, b, c):
        self.contours[-1].append(("C", [a, b, c]))

    def _closePath(self):
        pass

    def _endPath(self):
        pass


def normalized(contours):
    """Drops a closing line back to the start and empty contours."""
    out = []
    for contour in contours:
        start = contour[0][1][0]
        segments = contour[1:]
        while segments and segments[-1][0] == "L" and distance(segments[-1][1][0], start) < 1.5:
            segments = segments[:-1]
        if segments:
            out.append([contour[0]] + segments)
    return out


def distance(a, b):
    return max(abs(a[0] - b[0]), abs(a[1] - b[1]))


def charstrings(program):
    """The decrypted charstrings of a font program: name -> bytes."""
    text = program.split(b"currentfile eexec\n", 1)[1]
    hexpart = text.split(b"0000000000000000", 1)[0]
    plain, _ = eexec.decrypt(binascii.unhexlify(b"".join(hexpart.split())), 55665)
    found = {}
    at = 0
    pattern = re.compile(rb"/([^ /]+) (\d+) RD ")
    while True:
        m = pattern.search(plain, at)
        if not m:
            break
        length = int(m.group(2))
        start = m.end()
        data, _ = eexec.decrypt(plain[start:start + length], 4330)
        found[m.group(1).decode()] = data[4:]
        at = start + length
    return found


def width_of(charstring):
    """(wx, wy) of a charstring's hsbw or sbw."""
    charstring.decompile()
    program = charstring.program
    for at, token in enumerate(program):
        if token == "hsbw":
            return program[at - 1], 0
        if token == "sbw":
            return program[at - 2], program[at - 1]
    return None


def compare(program_path, ttf_path, divisor, pairs):
    strings = charstrings(open(program_path, "rb").read())
    font = TTFont(ttf_path)
    glyphset = font.getGlyphSet()
    order = font.getGlyphOrder()
    advances = font["hmtx"].metrics
    worst = 0.0
    worst_width = 0.0
    for pair in pairs:
        name, glyph = pair.split("=")
        if name not in strings:
            print("missing", name)
            return
        width = width_of(T1CharString(strings[name]))
        if width is None:
            print("mismatch", name)
            return
        advance = advances[order[int(glyph)]][0]
        worst_width = max(worst_width, distance((width[0] / divisor, width[1] / divisor), (advance, 0)))
        cs = T1CharString(strings[name])
        t1 = PointsPen()
        cs.draw(t1)
        tt = PointsPen(glyphset)
        glyphset[order[int(glyph)]].draw(tt)
        a, b = normalized(t1.contours), normalized(tt.contours)
        if len(a) != len(b) or any(len(x) != len(y) for x, y in zip(a, b)):
            print("mismatch", name)
            return
        for ca, cb in zip(a, b):
            for sa, sb in zip(ca, cb):
                if sa[0] != sb[0]:
                    print("mismatch", name)
                    return
                for pa, pb in zip(sa[1], sb[1]):
                    worst = max(worst, distance((pa[0] / divisor, pa[1] / divisor), pb))
    print("%.3f %.3f" % (worst, worst_width))


def make_font(count, family, out):
    source = TTFont(DEJAVU)
    glyphset = source.getGlyphSet()
    names = source.getGlyphOrder()[:count]
    glyphs = {}
    for name in names:
        recording = DecomposingRecordingPen(glyphset)
        glyphset[name].draw(recording)
        pen = TTGlyphPen(None)
        recording.replay(pen)
        glyphs[name] = pen.glyph()
    builder = FontBuilder(source["head"].unitsPerEm, isTTF=True)
    builder.setupGlyphOrder(names)
    cmap = {code: name for code, name in source.getBestCmap().items() if name in glyphs}
    builder.setupCharacterMap(cmap)
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics({name: source["hmtx"][name] for name in names})
    builder.setupHorizontalHeader(ascent=source["hhea"].ascent, descent=source["hhea"].descent)
    builder.setupNameTable({"familyName": family, "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=source["OS/2"].sTypoAscender, usWinAscent=source["OS/2"].usWinAscent,
                     usWinDescent=source["OS/2"].usWinDescent)
    builder.setupPost()
    builder.save(out)


def decrypt_eexec(path):
    text = open(path, "rb").read()
    data = binascii.unhexlify(b"".join(text.split()))
    plain, _ = eexec.decrypt(data, 55665)
    sys.stdout.write(plain[4:].decode("latin-1"))


def decompile_charstring(hex_text):
    plain, _ = eexec.decrypt(binascii.unhexlify(hex_text), 4330)
    charstring = T1CharString(plain[4:])
    charstring.decompile()
    for token in charstring.program:
        print(token)


if __name__ == "__main__":
    if sys.argv[1] == "eexec":
        decrypt_eexec(sys.argv[2])
    elif sys.argv[1] == "compare":
        compare(sys.argv[2], sys.argv[3], float(sys.argv[4]), sys.argv[5:])
    elif sys.argv[1] == "font":
        make_font(int(sys.argv[2]), sys.argv[3], sys.argv[4])
    else:
        decompile_charstring(sys.argv[2])
