// Type 42 fonts: a TrueType font's own tables in a font dictionary, the
// glyf table sent as empty strings that glyphs fill as text uses them.
#pragma once

#include <vector>

#include "download/font_programs.h"
#include "fonts/byte_span.h"

namespace pscore {

// The tables a Type 42 font carries, in the order they are sent; cmap and
// post are read here but not sent.
inline constexpr DWORD kType42SentTables = 9;
inline constexpr DWORD kType42ReadTables = 11;
inline constexpr DWORD kType42DirectorySize = 12 + 16 * kType42SentTables;
// Piece strings of glyf hold whole glyphs, at most this many bytes unless a
// glyph alone is larger; other strings at most kType42StringMax.
inline constexpr DWORD kType42PieceSize = 16384;
inline constexpr DWORD kType42StringMax = 0xFFF8;
inline constexpr DWORD kType42TableMax = 0x800000;
inline constexpr DWORD kType42ComponentDepth = 16;

enum Type42Table : DWORD {
    kT42Cvt, kT42Fpgm, kT42Head, kT42Hhea, kT42Hmtx, kT42Loca, kT42Maxp, kT42Prep, kT42Glyf, kT42Cmap, kT42Post,
};

struct PdlType42State {
    BYTE abDirectory[kType42DirectorySize];
    DWORD cbDirectory;
    // Table copies by Type42Table; empty when the font has none.
    std::vector<BYTE> apTable[kType42ReadTables];
    // The sent tables in directory order (Type42Table values).
    DWORD aDirTable[kType42SentTables];
    DWORD cDirTables;
    DWORD cLoaded;
    DWORD iFirstGlyfString;
    bool fLongLoca;
    std::vector<WORD> codeMap;  // code to glyph id
    bool fCmapReady;
    BYTE bCharset;
    DWORD cGlyphs;
    std::vector<DWORD> glyphStart;  // numGlyphs + 1 glyf offsets from loca
    std::vector<BYTE> glyphDone;    // one bit per glyph id: its data is in the printer
    std::vector<WORD> pieceLen;
    bool fPrepared;
    CHAR szName[kFontNameSize];
    LONG upem;
};

// Everything the Type 42 font needs, checked before any of it is written:
// the face of a collection by name ids 1 and 4, the tables, the rebuilt
// directory, the code map, glyf's pieces and every glyph's data and
// components. limitKb: the model's glyf limit in kilobytes, 0 for none.
bool pdlPrepareType42File(ByteSpan file, const WCHAR* face, DWORD limitKb, PdlType42State& state) noexcept;
// The same for the FONTOBJ's file and the IFIMETRICS face name.
BOOL pdlPrepareType42(PdlPdev* pdev, FONTOBJ* fo, const WCHAR* face, PdlType42State& state) noexcept;

// The done bits of glyph ids, most significant bit first.
inline bool pdlType42Done(const PdlType42State& s, DWORD gid) {
    return gid / 8 < s.glyphDone.size() && (s.glyphDone[gid / 8] & (0x80 >> (gid % 8))) != 0;
}
inline void pdlType42SetDone(PdlType42State& s, DWORD gid) {
    if (gid / 8 < s.glyphDone.size()) s.glyphDone[gid / 8] = static_cast<BYTE>(s.glyphDone[gid / 8] | (0x80 >> (gid % 8)));
}

// A glyph's data in glyf; empty for an empty glyph, false beyond numGlyphs.
bool pdlType42GlyphData(const PdlType42State& state, DWORD gid, ByteSpan& out) noexcept;
// The glyphs to send for gid, components first, each once and none already
// done; false for a bad glyph (bad component id, a cycle, too deep).
bool pdlType42SendOrder(const PdlType42State& state, DWORD gid, std::vector<DWORD>& order) noexcept;
// Sends glyph gid's data (components first) into its piece string.
BOOL pdlAddGlyf(PdlPdev* pdev, const DownloadedFontEntry& entry, PdlType42State& state, DWORD gid) noexcept;
// The hmtx advance of the glyph the code map gives for code & 0xFF; 0
// outside the map.
WORD pdlType42AdvanceWidth(const PdlType42State& state, DWORD code) noexcept;

PdlType42State* pdlNewType42() noexcept;
void pdlFreeType42(PdlType42State* state) noexcept;

BOOL pdlWriteType42Font(const FontProgram& font, const HGLYPH* glyphs, DWORD count, const char* name, DWORD subfont) noexcept;
BOOL pdlWriteType42Glyph(const FontProgram& font, HGLYPH glyph, DWORD index, BOOL notdef) noexcept;

// The entry's Type 42 state made and prepared (nothing written), the
// procset sent; false, with the state freed, when the font cannot go as
// Type 42.
bool pdlStartType42(const FontProgram& font) noexcept;

// Builds the code map from the cmap table; false for a bad or symbol cmap.
bool pdlBuildType42CodeMap(ByteSpan cmap, std::vector<WORD>& map) noexcept;

}  // namespace pscore
