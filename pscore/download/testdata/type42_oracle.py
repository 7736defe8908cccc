"""Reads what the Type 42 writer produces with fontTools, for the tests.

sfnts JOB NAME OUT  JOB holds the text of a download: the sfnts strings of
                    font NAME (hexadecimal or ASCII85, each string's pad byte
                    dropped), the glyf pieces filled from NAME's AddGlyf
                    lines, joined into the font file OUT; prints the
                    directory ("numTables searchRange entrySelector
                    rangeShift", then "tag offset length" a table) and
                    "strings N longest L"
compare OUT TTF     each table of OUT (glyf but glyph by glyph) against the
                    same table of TTF: prints "table TAG equal|differs", then
                    "glyphs N sent, M differ" over the glyphs OUT has data for
cmap TTF            the Unicode cmap of TTF as "code glyph" lines for codes
                    0-0xFFFE that have a glyph
hmtx TTF            "glyph advance" lines
bad KIND OUT [FAMILY]
                    a malformed copy of DejaVu Sans: loca (truncated loca),
                    glyfend (a glyf offset past the table), selfref (glyph
                    of "A" a composite of itself), symbol (first Windows cmap
                    symbol-encoded), upem0 (unitsPerEm 0), pastend (a table
                    past the end of the file), collection (a collection whose
                    one face has another name)
composite OUT       DejaVu Sans with "A" a composite of "B" twice: prints
                    both glyph ids
"""
import base64
import re
import struct
import sys

from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import _g_l_y_f
from fontTools.ttLib.ttCollection import TTCollection

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

STRING = re.compile(rb"<~(.*?)~>|<([0-9A-Fa-f\s]*)>", re.S)


def decode(match):
    if match.group(1) is not None:
        return base64.a85decode(b"<~" + match.group(1) + b"~>", adobe=True)
    return bytes.fromhex(match.group(2).decode("ascii"))


def sfnts(job, name, out):
    text = open(job, "rb").read()
    start = text.index(b"/" + name.encode() + b" dup 13 dict dup begin")
    body = text[text.index(b"/sfnts [\n", start) + 9:]
    body = body[:body.index(b"] def")]
    # The strings, then the glyf piece lengths. An ASCII85 line of a string
    # can end in "[", so the lengths are found after the last string.
    found = list(STRING.finditer(body))
    pieces = body[found[-1].end():]
    strings = [decode(m) for m in found]
    longest = max(len(s) for s in strings)
    directory, tables = strings[0], strings[1:]
    data = [s[:-1] if len(s) % 2 else s for s in tables]
    lengths = [int(n) for n in re.findall(rb"(\d+)\n", pieces.split(b"]")[0])]
    first = len(strings)
    glyf = [bytearray(n) for n in lengths]
    for m in re.finditer(rb"(\d+)\n(<~.*?~>|<[0-9A-Fa-f\s]*>) (\d+) (\S+) AddGlyf", text, re.S):
        if m.group(4).decode() != name:
            continue
        offset, piece = int(m.group(1)), int(m.group(3)) - first
        blob = decode(STRING.match(m.group(2)))
        glyf[piece][offset:offset + len(blob)] = blob
        longest = max(longest, len(blob))
    longest = max([longest] + lengths)
    glyf = [bytes(p[:-1] if len(p) % 2 else p) for p in glyf]
    font = directory + b"".join(data) + b"".join(glyf)
    open(out, "wb").write(font)
    num, sr, es, rs = struct.unpack(">HHHH", directory[4:12])
    print(num, sr, es, rs)
    for i in range(num):
        tag, _, offset, length = struct.unpack(">4sIII", directory[12 + 16 * i:28 + 16 * i])
        print(tag.decode(), offset, length)
    print("strings", len(strings) + len(lengths), "longest", longest)


def compare(out, ttf):
    ours, theirs = TTFont(out), TTFont(ttf)
    for tag in ours.reader.keys():
        if tag == "glyf":
            continue
        same = ours.reader[tag] == theirs.reader[tag]
        print("table", tag.strip(), "equal" if same else "differs")
    order = theirs.getGlyphOrder()
    loca = ours["loca"]
    raw = ours.reader["glyf"]
    sent = differ = 0
    src_loca = theirs["loca"]
    src = theirs.reader["glyf"]
    for g in range(len(order)):
        a, b = src_loca[g], src_loca[g + 1]
        if b == a:
            continue
        mine = raw[loca[g]:loca[g + 1]]
        if not any(mine):
            continue
        sent += 1
        differ += mine != src[a:b]
    print("glyphs", sent, "sent,", differ, "differ")


def cmap(ttf):
    table = TTFont(ttf)["cmap"].getcmap(3, 1).cmap
    order = TTFont(ttf).getGlyphOrder()
    ids = {n: i for i, n in enumerate(order)}
    for code in sorted(table):
        if code <= 0xFFFE:
            print(code, ids[table[code]])


def post(ttf):
    font = TTFont(ttf)
    print(font["post"].underlinePosition, font["post"].underlineThickness, font["head"].unitsPerEm)


def hmtx(ttf):
    font = TTFont(ttf)
    for i, name in enumerate(font.getGlyphOrder()):
        print(i, font["hmtx"][name][0])


def save_raw(font, out, patch=None):
    font.save(out)
    if patch:
        data = bytearray(open(out, "rb").read())
        patch(data)
        open(out, "wb").write(bytes(data))


def table_record(data, tag):
    count = struct.unpack(">H", data[4:6])[0]
    for i in range(count):
        at = 12 + 16 * i
        if data[at:at + 4] == tag:
            return at
    raise KeyError(tag)


def renamed(font, family):
    if family:
        for record in font["name"].names:
            if record.nameID in (1, 3, 4, 6, 16):
                record.string = family if record.nameID != 6 else family.replace(" ", "")


def bad(kind, out, family=None):
    font = TTFont(DEJAVU)
    renamed(font, family)
    if kind == "loca":
        def patch(data):
            at = table_record(data, b"loca")
            struct.pack_into(">I", data, at + 12, 8)
        save_raw(font, out, patch)
    elif kind == "glyfend":
        def patch(data):
            head = table_record(data, b"head")
            long_loca = struct.unpack(">h", data[struct.unpack(">I", data[head + 8:head + 12])[0] + 50:][:2])[0]
            at = table_record(data, b"loca")
            offset = struct.unpack(">I", data[at + 8:at + 12])[0]
            if long_loca:
                struct.pack_into(">I", data, offset + 4 * 40, 0x7FFFFFF0)
            else:
                struct.pack_into(">H", data, offset + 2 * 40, 0xFFFF)
        save_raw(font, out, patch)
    elif kind == "selfref":
        a, _ = composite(out, family)
        data = bytearray(open(out, "rb").read())
        head = table_record(data, b"head")
        long_loca = struct.unpack(">h", data[struct.unpack(">I", data[head + 8:head + 12])[0] + 50:][:2])[0]
        loca = struct.unpack(">I", data[table_record(data, b"loca") + 8:][:4])[0]
        glyf = struct.unpack(">I", data[table_record(data, b"glyf") + 8:][:4])[0]
        start = struct.unpack(">I", data[loca + 4 * a:][:4])[0] if long_loca else 2 * struct.unpack(">H", data[loca + 2 * a:][:2])[0]
        # The first component's glyph index names the glyph itself.
        struct.pack_into(">H", data, glyf + start + 12, a)
        open(out, "wb").write(bytes(data))
    elif kind == "symbol":
        windows = [t for t in font["cmap"].tables if t.platformID == 3]
        font["cmap"].tables = [t for t in font["cmap"].tables if t.platformID != 3] + windows[:1]
        windows[0].platEncID = 0
        save_raw(font, out)
    elif kind == "upem0":
        def patch(data):
            at = table_record(data, b"head")
            offset = struct.unpack(">I", data[at + 8:at + 12])[0]
            struct.pack_into(">H", data, offset + 18, 0)
        save_raw(font, out, patch)
    elif kind == "pastend":
        def patch(data):
            at = table_record(data, b"hmtx")
            struct.pack_into(">I", data, at + 8, len(data) - 4)
        save_raw(font, out, patch)
    elif kind == "collection":
        font["name"].setName("Other Face", 1, 3, 1, 0x409)
        font["name"].setName("Other Face", 4, 3, 1, 0x409)
        c = TTCollection()
        c.fonts = [font]
        c.save(out)


def composite(out, family=None):
    font = TTFont(DEJAVU)
    renamed(font, family)
    cmap = font.getBestCmap()
    a, b = cmap[ord("A")], cmap[ord("B")]
    g = _g_l_y_f.Glyph()
    g.numberOfContours = -1
    comps = []
    for x in (0, 700):
        c = _g_l_y_f.GlyphComponent()
        c.glyphName, c.x, c.y, c.flags = b, x, 0, 0
        comps.append(c)
    g.components = comps
    font["glyf"][a] = g
    font.save(out)
    order = font.getGlyphOrder()
    return order.index(a), order.index(b)


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "sfnts":
        sfnts(sys.argv[2], sys.argv[3], sys.argv[4])
    elif command == "compare":
        compare(sys.argv[2], sys.argv[3])
    elif command == "cmap":
        cmap(sys.argv[2])
    elif command == "hmtx":
        hmtx(sys.argv[2])
    elif command == "post":
        post(sys.argv[2])
    elif command == "bad":
        bad(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
    elif command == "composite":
        print(*composite(sys.argv[2]))
