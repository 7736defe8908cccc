// Type 42 font programs: the dictionary with the font's tables as sfnts
// strings, glyf as empty piece strings; glyphs added with AddChar, their
// data with AddGlyf.
#include <cstring>

#include "access/settings_by_id.h"
#include "download/download_parts.h"
#include "download/font_names.h"
#include "download/standard_names.h"
#include "download/type1_encoding.h"
#include "download/type42_font.h"
#include "fonts/font_bits.h"
#include "fonts/font_names.h"
#include "images/image_writer.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

constexpr LONG kItalicShear = 375;

DWORD pad4(DWORD n) { return (n + 3) & ~3u; }

ByteSpan tableOf(const PdlType42State& s, DWORD t) {
    return ByteSpan{s.apTable[t].data(), static_cast<DWORD>(s.apTable[t].size())};
}

LONG signedAt(const PdlType42State& s, DWORD t, DWORD offset) {
    SHORT v = 0;
    tableOf(s, t).be16s(offset, v);
    return v;
}

// The name AddGlyf fills: the font's, sub-font 0's for a big font.
void glyfOwner(const DownloadedFontEntry& entry, const PdlType42State& s, char (&out)[kFontNameSize]) {
    std::memcpy(out, s.szName, kFontNameSize);
    out[kFontNameSize - 1] = 0;
    if (pdlIsBigFont(entry)) pdlAppendSubfontSuffix(out, 0);
}

// The writers below check nothing: a failed write is kept on the output,
// refuses the writes after it, and the next write that is checked fails.
void writeEncoding(const FontProgram& font) {
    const PdlType42State& s = *font.entry->pT42;
    const bool named = font.entry->fNamedGlyphs && settings::fDownloadingFont(font.pdev) == 0 && s.bCharset == 0;
    pdlFormat(font.pdev, named ? "/Encoding 256 array def 0 1 255 { Encoding exch dup LATENC exch 1 add get dup 0 eq "
                                 "{ pop /.notdef } if put }for\n"
                               : "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for def\n");
}

void writeMetrics(PdlPdev* pdev, const PdlType42State& s) {
    const LONG u = s.upem;
    const bool post = !s.apTable[kT42Post].empty();
    const LONG position = post ? signedAt(s, kT42Post, 8) : 0, thickness = post ? signedAt(s, kT42Post, 10) : 0;
    pdlFormat(pdev, "/FontBBox [%d %d div %d %d div %d %d div %d %d div] def\n", signedAt(s, kT42Head, 36), u,
              signedAt(s, kT42Head, 38), u, signedAt(s, kT42Head, 40), u, signedAt(s, kT42Head, 42), u);
    pdlFormat(pdev, "/FontInfo 2 dict def\nFontInfo /UnderlinePosition %d %d div put\n", position, u);
    pdlFormat(pdev, "FontInfo /UnderlineThickness %d %d div put\n", thickness, u);
    pdlFormat(pdev, "/UnderlinePosition %d %d div def\n/UnderlineThickness %d %d div def\n", position, u, thickness, u);
}

// A table's data padded to four bytes, in strings of at most 0xFFF8 bytes,
// each with one more zero byte. strings counts them.
bool writeTable(PdlPdev* pdev, const std::vector<BYTE>& data, DWORD& strings) {
    const DWORD length = static_cast<DWORD>(data.size()), padded = pad4(length);
    for (DWORD at = 0; at < padded; at += kType42StringMax) {
        const DWORD n = padded - at < kType42StringMax ? padded - at : kType42StringMax;
        const DWORD real = at < length ? (length - at < n ? length - at : n) : 0;
        if (!pdlWriteDataString(pdev, data.data() + at, real, n - real + 1) || pdlFormat(pdev, "\n") < 0) return false;
        ++strings;
    }
    return true;
}

// The sfnts array of sub-font 0 or a simple font: the directory, the tables,
// glyf as empty strings of its pieces' lengths plus one.
bool writeSfnts(PdlPdev* pdev, PdlType42State& s) {
    if (pdlFormat(pdev, "/sfnts [\n") < 0 || !pdlWriteDataString(pdev, s.abDirectory, s.cbDirectory) || pdlFormat(pdev, "\n") < 0) {
        return false;
    }
    DWORD strings = 1;
    for (DWORD i = 0; i < s.cDirTables; ++i) {
        const DWORD t = s.aDirTable[i];
        if (t != kT42Glyf) {
            if (!writeTable(pdev, s.apTable[t], strings)) return false;
            continue;
        }
        s.iFirstGlyfString = strings;
        pdlFormat(pdev, "[\n");
        for (WORD length : s.pieceLen) pdlFormat(pdev, "%u\n", static_cast<DWORD>(length) + 1);
        if (pdlFormat(pdev, "] {string} forall\n") < 0) return false;
        strings += static_cast<DWORD>(s.pieceLen.size());
    }
    return pdlFormat(pdev, "] def") >= 0;
}

// One glyph's data at its offset inside its piece string.
bool writeGlyf(PdlPdev* pdev, const PdlType42State& s, ByteSpan data, DWORD offset, const char* owner) {
    DWORD piece = 0, start = 0;
    while (piece + 1 < s.pieceLen.size() && offset >= start + s.pieceLen[piece]) start += s.pieceLen[piece++];
    return pdlFormat(pdev, "%u\n", offset - start) >= 0 && pdlWriteDataString(pdev, data.data, data.size) &&
           pdlFormat(pdev, " %u %s AddGlyf\n", s.iFirstGlyfString + piece, owner) >= 0;
}

// The face name the font's file is searched by.
void faceName(const IFIMETRICS* ifi, WCHAR (&out)[kFontNameSize]) { pdlIfiWideName(ifi, ifi ? ifi->dpwszFaceName : 0, out); }

}  // namespace

bool pdlStartType42(const FontProgram& font) noexcept {
    DownloadedFontEntry& entry = *font.entry;
    PdlPdev* pdev = font.pdev;
    if (!entry.pT42) {
        entry.pT42 = pdlNewType42();
        if (!entry.pT42) return false;
        pdev->pFontState->pfnFreeType42 = pdlFreeType42;
    }
    PdlType42State& s = *entry.pT42;
    bool ready = s.fPrepared;
    if (!ready) {
        WCHAR face[kFontNameSize];
        faceName(font.ifi, face);
        ready = pdlPrepareType42(pdev, font.fo, face, s) != FALSE;
        s.bCharset = font.ifi ? font.ifi->jWinCharSet : 0;
    }
    if (!ready || !pdlEnsureProcsets(pdev, kProcsetType42)) {
        pdlFreeType42(entry.pT42);
        entry.pT42 = nullptr;
        return false;
    }
    return true;
}

BOOL pdlAddGlyf(PdlPdev* pdev, const DownloadedFontEntry& entry, PdlType42State& s, DWORD gid) noexcept {
    std::vector<DWORD> order;
    if (!pdlType42SendOrder(s, gid, order)) return FALSE;
    char owner[kFontNameSize];
    glyfOwner(entry, s, owner);
    for (DWORD g : order) {
        ByteSpan data;
        if (!pdlType42GlyphData(s, g, data)) return FALSE;
        if (data.size > 0 && !writeGlyf(pdev, s, data, s.glyphStart[g], owner)) return FALSE;
        pdlType42SetDone(s, g);
    }
    return TRUE;
}

BOOL pdlWriteType42Font(const FontProgram& font, const HGLYPH* glyphs, DWORD count, const char* name, DWORD subfont) noexcept {
    DownloadedFontEntry& entry = *font.entry;
    PdlPdev* pdev = font.pdev;
    entry.fT42Ready = FALSE;
    if (!pdlStartType42(font)) return FALSE;
    PdlType42State& s = *entry.pT42;
    entry.iKind = kKindType42;
    std::memcpy(s.szName, entry.szName, kFontNameSize);
    s.szName[kFontNameSize - 1] = 0;
    const bool check = !pdev->pFontState->fCheck42Sent;
    if (check && pdlFormat(pdev, "Check42\n") < 0) return FALSE;
    pdev->pFontState->fCheck42Sent = TRUE;
    const LONG shear = (font.fo && (font.fo->flFontType & FO_SIM_ITALIC)) ? kItalicShear : 0;
    pdlFormat(pdev, "/%s dup 13 dict dup begin\n/FontName (%s) def\n/FontType 42 def\n", name, name);
    pdlFormat(pdev, "/FontMatrix [1 0 0.%d 1 0 0] def\n/PaintType 0 def\n", shear);
    writeMetrics(pdev, s);
    writeEncoding(font);
    if (pdlFormat(pdev, "/CharStrings 256 dict dup begin /.notdef 0 def\nend def\n") < 0) return FALSE;
    if (subfont > 0) {
        char first[kFontNameSize];
        glyfOwner(entry, s, first);
        if (pdlFormat(pdev, "/sfnts %s /sfnts get def", first) < 0) return FALSE;
    } else if (!writeSfnts(pdev, s)) {
        return FALSE;
    }
    if (pdlFormat(pdev, " end dup 3 1 roll def 13 dict copy definefont pop\n") < 0 || !pdlAddGlyf(pdev, entry, s, 0)) return FALSE;
    if (glyphs) {
        const DWORD last = (count < 255 ? count : 255);
        for (DWORD code = 1; code < last; ++code) {
            if (!pdlWriteType42Glyph(font, glyphs[code], code, FALSE)) return FALSE;
        }
    }
    entry.fT42Ready = TRUE;
    return TRUE;
}

BOOL pdlWriteType42Glyph(const FontProgram& font, HGLYPH glyph, DWORD index, BOOL notdef) noexcept {
    DownloadedFontEntry& entry = *font.entry;
    PdlPdev* pdev = font.pdev;
    if (!entry.pT42) return TRUE;
    PdlType42State& s = *entry.pT42;
    // A downloaded face gives each code its character: the code map's glyph where it has one.
    DWORD gid = static_cast<DWORD>(glyph);
    if (entry.fNamedGlyphs && index < s.codeMap.size() && s.codeMap[index] != 0) gid = s.codeMap[index];
    if (gid >= s.cGlyphs) return TRUE;
    if (!pdlType42Done(s, gid) && !pdlAddGlyf(pdev, entry, s, gid)) return FALSE;
    // The code comes first, also for glyph 0 (a character the face lacks):
    // its code's encoding stays .notdef, which is glyph 0, so the string
    // shows the notdef glyph in the character's place.
    const WORD first = entry.iNextCode;
    const LONG code = static_cast<LONG>(pdlGlyphCode(entry, index));
    if (gid == 0) {
        if (!notdef) pdlBitsSet(entry.pDone, index);
        return TRUE;
    }
    char owner[kFontNameSize];
    pdlSectionName(entry, first, owner);
    const bool named = !notdef && pdlNamedAnsiGlyphs(font) && index < 256 && kStandardGlyphNames[index];
    const LONG id = static_cast<LONG>(gid);
    if (named ? pdlFormat(pdev, "%s %d %l %s AddChar\n", kStandardGlyphNames[index], id, code, owner) < 0
              : pdlFormat(pdev, "/G%X %d %l %s AddChar\n", static_cast<DWORD>(code), id, code, owner) < 0) {
        return FALSE;
    }
    if (!notdef) pdlBitsSet(entry.pDone, index);
    return TRUE;
}

}  // namespace pscore
