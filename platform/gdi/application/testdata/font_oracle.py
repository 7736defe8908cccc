#!/usr/bin/python3
"""fontTools as the font tests' oracle, and maker of their font fixtures.

  font_oracle.py glyphs FONT CODE...      table values, then per code its glyph
                                          id, advance and outline (font units)
  font_oracle.py rename FONT OUT FAMILY   a copy of FONT under another family
  font_oracle.py ttc OUT FAMILY FONT...   a collection of the fonts, renamed
                                          FAMILY 1, FAMILY 2, ...
  font_oracle.py symbol FONT OUT FAMILY   a copy of FONT under another family
                                          as a symbol font: one Microsoft
                                          Symbol cmap, the glyphs of U+0020 to
                                          U+00FF at F020 to F0FF
"""
import sys

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection


class CubicPen(BasePen):
    """Records every segment as the engine emits it: quadratic curves become
    cubics with control points two thirds of the way to the quadratic's."""

    def __init__(self, glyphset):
        super().__init__(glyphset)
        self.ops = []

    def _moveTo(self, p):
        self.ops.append("M %g %g" % p)

    def _lineTo(self, p):
        self.ops.append("L %g %g" % p)

    def _curveToOne(self, a, b, c):
        self.ops.append("C %.6f %.6f %.6f %.6f %g %g" % (a + b + c))

    def _closePath(self):
        self.ops.append("Z")

    def _endPath(self):
        self.ops.append("Z")


def glyphs(path, codes):
    font = TTFont(path)
    os2, hhea, head, post = font["OS/2"], font["hhea"], font["head"], font["post"]
    print("upem", head.unitsPerEm)
    print("winAscent", os2.usWinAscent)
    print("winDescent", os2.usWinDescent)
    print("hheaAscender", hhea.ascent)
    print("hheaDescender", hhea.descent)
    print("hheaLineGap", hhea.lineGap)
    print("avgCharWidth", os2.xAvgCharWidth)
    print("maxAdvance", hhea.advanceWidthMax)
    print("typoAscender", os2.sTypoAscender)
    print("typoDescender", os2.sTypoDescender)
    print("underlinePosition", post.underlinePosition)
    print("underlineThickness", post.underlineThickness)
    print("strikeoutPosition", os2.yStrikeoutPosition)
    print("strikeoutSize", os2.yStrikeoutSize)
    cmap = font.getBestCmap()
    order = font.getGlyphOrder()
    glyphset = font.getGlyphSet()
    hmtx = font["hmtx"]
    for code in codes:
        name = cmap.get(code, order[0])
        pen = CubicPen(glyphset)
        glyphset[name].draw(pen)
        print("glyph %d %d %d %s" % (code, font.getGlyphID(name), hmtx[name][0], " ".join(pen.ops)))


def renamed(path, family):
    font = TTFont(path)
    for record in font["name"].names:
        if record.nameID in (1, 4, 16):
            style = font["name"].getDebugName(2) or "Regular"
            record.string = family if record.nameID != 4 else family + " " + style
    return font


def symbol(path, out, family):
    from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
    font = renamed(path, family)
    best = font.getBestCmap()
    table = CmapSubtable.newSubtable(4)
    table.platformID, table.platEncID, table.language = 3, 0, 0
    table.cmap = {0xF000 + c: best[c] for c in range(0x20, 0x100) if c in best}
    font["cmap"].tables = [table]
    os2 = font["OS/2"]
    os2.ulCodePageRange1 = 1 << 31  # the symbol character set
    os2.usFirstCharIndex, os2.usLastCharIndex = 0xF020, 0xF0FF
    font.save(out)


def main(argv):
    if argv[1] == "glyphs":
        glyphs(argv[2], [int(c, 16) for c in argv[3:]])
    elif argv[1] == "rename":
        renamed(argv[2], argv[4]).save(argv[3])
    elif argv[1] == "symbol":
        symbol(argv[2], argv[3], argv[4])
    elif argv[1] == "ttc":
        collection = TTCollection()
        collection.fonts = [renamed(p, "%s %d" % (argv[3], i + 1)) for i, p in enumerate(argv[4:])]
        collection.save(argv[2])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
