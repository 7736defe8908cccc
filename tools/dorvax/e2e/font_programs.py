"""Every font program a job downloads, taken out of the job and read again.

font_programs.py TYPE42_ORACLE JOB SCRATCH

JOB is a job's PostScript part, its fonts not page-compressed. Its font
programs are the "%%BeginFont: NAME" ... "%%EndFont" sections, a font's
first section its header and the later ones the glyphs added to it. One
line is printed a font, "NAME KIND ok DETAIL" or "NAME KIND fault DETAIL":

Type1   the header's clear text with its eexec part and every added
        section's charstrings joined into one font file; t1disasm (t1utils)
        disassembles it, every charstring decoded; fontTools decodes and
        draws every charstring: hsbw first, endchar last.
Type3   the font dictionary's entries; every glyph entry's bitmap as many
        bytes as its width and height need, its box as wide and high as
        the bitmap, every encoded name a glyph entry.
Type42  the sfnts strings and AddGlyf pieces joined into a TrueType file
        (TYPE42_ORACLE's reader), loaded by fontTools, every table but glyf
        equal to the installed face it came from, every glyph sent equal.
        A sub-font sharing another's sfnts is checked with that one.
Type0   every sub-font its FDepVector names was downloaded before it, all
        of one kind.
"""
import base64
import contextlib
import glob
import io
import os
import re
import subprocess
import sys

from fontTools.misc.psCharStrings import T1CharString
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

EEXEC_KEY, CHARSTRING_KEY, LEN_IV = 55665, 4330, 4
FACES = glob.glob("/usr/share/fonts/truetype/dejavu/*.ttf") + glob.glob("/usr/share/fonts/truetype/liberation2/*.ttf")
SECTION = re.compile(rb"%%BeginFont: (\S+)\n(.*?)%%EndFont", re.S)


def decrypt(data, key):
    out = bytearray()
    for c in data:
        out.append(c ^ (key >> 8))
        key = ((c + key) * 52845 + 22719) & 0xFFFF
    return bytes(out)


def encrypt(data, key):
    out = bytearray()
    for p in data:
        c = p ^ (key >> 8)
        key = ((c + key) * 52845 + 22719) & 0xFFFF
        out.append(c)
    return bytes(out)


def a85(text):
    return base64.a85decode(b"<~" + re.sub(rb"\s", b"", text) + b"~>", adobe=True)


def eexec_part(body):
    """The decrypted eexec part of a Type 1 section: after type1def in
    ASCII85, or after "currentfile eexec" in hexadecimal or binary."""
    at = body.find(b"type1def\n")
    if at >= 0:
        start = at + len(b"type1def\n")
        data = a85(body[start:body.index(b"~>", start)])
    else:
        data = body
    start = data.index(b"currentfile eexec") + len(b"currentfile eexec")
    while data[start:start + 1] in (b"\r", b"\n", b" ", b"\t"):
        start += 1
    encrypted = data[start:]
    end = encrypted.find(b"0" * 64)
    if end >= 0:
        encrypted = encrypted[:end]
    if re.fullmatch(rb"[0-9A-Fa-f\s]+", encrypted[:64] or b"x"):
        encrypted = bytes.fromhex(re.sub(rb"\s", b"", encrypted).decode())
    return decrypt(encrypted, EEXEC_KEY)[4:]


def charstrings(private):
    """(name, encrypted bytes) of every "/name n RD <n bytes> ND" in order."""
    out, at = [], 0
    entry = re.compile(rb"/(\S+) (\d+) RD ")
    while True:
        m = entry.search(private, at)
        if not m:
            return out
        start = m.end()
        n = int(m.group(2))
        out.append((m.group(1).decode(), private[start:start + n]))
        at = start + n


def check_charstring(name, data):
    program = decrypt(data, CHARSTRING_KEY)[LEN_IV:]
    cs = T1CharString(program)
    cs.decompile()
    ops = [t for t in cs.program if isinstance(t, str)]
    if not ops or ops[0] not in ("hsbw", "sbw") or ops[-1] != "endchar":
        raise ValueError("%s: operators %s ... %s" % (name, ops[:1], ops[-1:]))
    cs.draw(RecordingPen())


def type1(name, sections, scratch):
    header = sections[0]
    clear = header[:header.index(b"currentdict end") + len(b"currentdict end")]
    private = eexec_part(header)
    added = []
    for section in sections[1:]:
        added += charstrings(eexec_part(section))
    glyphs = charstrings(private) + added
    for glyph, data in glyphs:
        check_charstring(glyph, data)
    # One font file: the added charstrings put into the header's dictionary.
    close = private.index(b"\nend end")
    joined = private[:close] + b"".join(b"\n/%s %d RD %s ND" % (g.encode(), len(d), d) for g, d in added) + private[close:]
    path = os.path.join(scratch, name + ".pfa")
    hexed = encrypt(b"\0\0\0\0" + joined, EEXEC_KEY).hex()
    lines = "\n".join(hexed[i:i + 64] for i in range(0, len(hexed), 64))
    with open(path, "wb") as f:
        f.write(clear + b"\ncurrentfile eexec\n" + lines.encode() + b"\n" + (b"0" * 64 + b"\n") * 8 + b"cleartomark\n")
    run = subprocess.run(["t1disasm", path], capture_output=True)
    if run.returncode != 0:
        raise ValueError("t1disasm: " + run.stderr.decode(errors="replace").strip())
    listed = re.findall(rb"^/(\S+) \{", run.stdout, re.M)
    ends = run.stdout.count(b"endchar")
    if len(listed) != len(glyphs) or ends != len(glyphs):
        raise ValueError("t1disasm lists %d charstrings, %d end, of %d" % (len(listed), ends, len(glyphs)))
    return "%d charstrings" % len(glyphs)


GLYPH = re.compile(rb"CD /(\S+) \[([-\d. ]+)\n<~(.*?)~> \]put", re.S)


def type3(name, sections):
    header = sections[0]
    for key in (b"/FontType 3 def", b"/FontMatrix [", b"/FontBBox [", b"/Encoding 256 array def", b"/BuildGlyph {",
                b"/BuildChar {", b"/CD 256 dict def", b"exch definefont pop"):
        if key not in header:
            raise ValueError("the header has no " + key.decode())
    body = b"".join(sections)
    glyphs = {}
    for m in GLYPH.finditer(body):
        values = [float(v) for v in m.group(2).split()]
        if len(values) != 10:
            raise ValueError("%s: %d numbers" % (m.group(1).decode(), len(values)))
        _, _, llx, lly, urx, ury, width, height, _, _ = values
        bits = a85(m.group(3))
        need = (int(width) + 7) // 8 * int(height)
        if len(bits) != need:
            raise ValueError("%s: %d bitmap bytes for %gx%g" % (m.group(1).decode(), len(bits), width, height))
        if abs(urx - llx) != width or abs(ury - lly) != height:
            raise ValueError("%s: box %g %g %g %g for %gx%g" % (m.group(1).decode(), llx, lly, urx, ury, width, height))
        glyphs[m.group(1)] = values
    if body.count(b"CD /") != len(glyphs) + body.count(b"CD /.notdef"):
        raise ValueError("%d glyph entries, %d read" % (body.count(b"CD /"), len(glyphs)))
    for m in re.finditer(rb"Encoding (\d+) /(\S+) put", body):
        if m.group(2) not in glyphs:
            raise ValueError("code %s names %s, which has no entry" % (m.group(1).decode(), m.group(2).decode()))
    return "%d glyphs" % len(glyphs)


def type42(oracle, name, job, scratch):
    path = os.path.join(scratch, name + ".ttf")
    with contextlib.redirect_stdout(io.StringIO()):
        oracle.sfnts(job, name, path)
    font = TTFont(path)
    for tag in font.reader.keys():
        font[tag]  # every table decompiles
    source = None
    for face in FACES:
        installed = TTFont(face, lazy=True)
        if all(tag in installed.reader and installed.reader[tag] == font.reader[tag] for tag in ("head", "hhea", "maxp")):
            source = face
            break
    if not source:
        raise ValueError("no installed face has its head, hhea and maxp")
    report = io.StringIO()
    with contextlib.redirect_stdout(report):
        oracle.compare(path, source)
    lines = report.getvalue().splitlines()
    differing = [l for l in lines if l.startswith("table") and not l.endswith("equal")]
    sent = re.search(r"glyphs (\d+) sent, (\d+) differ", report.getvalue())
    if differing or not sent or int(sent.group(2)) != 0:
        raise ValueError("against %s: %s" % (os.path.basename(source), "; ".join(differing + lines[-1:])))
    return "%s tables equal to %s, %s glyphs sent" % (len(lines) - 1, os.path.basename(source), sent.group(1))


def type0(sections, defined_before, kinds):
    """defined_before[i]: the fonts downloaded before section i; kinds: each
    font's kind."""
    m = re.match(rb"/(\S+) (\d+) /\S+ /(\S+)\r?\n", sections[0])
    if not m:
        raise ValueError("no composite head")
    named = set()
    for i, section in enumerate(sections):
        names = re.findall(rb"FDepVector \d+ /(\S+) \$origff put", section)
        if i == 0:
            names.append(m.group(3))
        missing = [n.decode() for n in names if n.decode() not in defined_before[i]]
        if missing:
            raise ValueError("section %d names sub-fonts not downloaded before it: %s" % (i + 1, " ".join(missing)))
        named.update(names)
    sub_kinds = {kinds.get(n.decode()) for n in named}
    if len(sub_kinds) != 1:
        raise ValueError("sub-fonts of kinds " + " ".join(sorted(str(k) for k in sub_kinds)))
    return "%d %s sub-fonts named" % (len(named), sub_kinds.pop())


def kind_of(header):
    if b"%!FontType1-1.0" in header:
        return "Type1"
    if b"/FontType 3 def" in header:
        return "Type3"
    if b"/FontType 42 def" in header:
        return "Type42"
    if b"/FontType 0 " in header:
        return "Type0"
    return None


def main():
    sys.path.insert(0, os.path.dirname(sys.argv[1]))
    import type42_oracle as oracle
    job, scratch = sys.argv[2], sys.argv[3]
    text = open(job, "rb").read()
    fonts, before, order, defined = {}, {}, [], set()
    for m in SECTION.finditer(text):
        name = m.group(1).decode()
        if name not in fonts:
            order.append(name)
        fonts.setdefault(name, []).append(m.group(2))
        before.setdefault(name, []).append(set(defined))
        defined.add(name)
    kinds = {name: kind_of(fonts[name][0]) for name in order}
    faults = 0
    for name in order:
        sections = fonts[name]
        kind = kind_of(sections[0])
        try:
            if kind == "Type1":
                detail = type1(name, sections, scratch)
            elif kind == "Type3":
                detail = type3(name, sections)
            elif kind == "Type42":
                detail = type42(oracle, name, job, scratch) if b"/sfnts [\n" in sections[0] else "shares sub-font 0's sfnts"
            elif kind == "Type0":
                detail = type0(sections, before[name], kinds)
            else:
                raise ValueError("no font program")
            print(name, kind, "ok", detail)
        except Exception as e:  # every fault is reported, the next font read
            faults += 1
            print(name, kind, "fault", "%s: %s" % (type(e).__name__, e))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
