// The journal's fonts as the player keeps them: font definitions realised as
// GDI fonts turned with the page, and the embedded TrueType files installed
// for this process only, under hidden names of their own.
#pragma once

#include "reader/object_tables.h"

#include <journal/byte_io.h>
#include <render/private_escapes.h>
#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace player {

struct PlayerContext;

enum FontDefFlag : BYTE {
    kFontHasMatrix = 1u << 0,
    kFontDevice = 1u << 1,
    kFontDetailsFetched = 1u << 2,  // the substitution details were asked for
};

// One answer entry of the substitution query, as the host lays it out.
struct SubstDetail {
    WORD character = 0;
    WORD code = 0;  // drawn in the character's place
    std::u16string face;
    LONG weight = -1, italic = -1, charSet = -1;  // -1: keep the font's
    BYTE pitchAndFamily = 0;
    BYTE trueTypeOnly = 0;
};
inline constexpr std::size_t kSubstDetailBytes = journal::fixedSize<rk::SubstDetailEntry>();

// A font record's definition (kind 3 of the object tables), keyed by the
// record's own offset plus the font download position; its realised GDI
// font is one of the five the font cache keeps.
struct FontDef : ObjectDef {
    LOGFONTW font{};
    int realisedAngle = 0;  // tenths of a degree added to the realised font's escapement
    BYTE flags = 0;
    std::vector<WORD> substitutions;  // device fonts only, ascending
    std::vector<SubstDetail> details; // sorted by character
    XFORM matrix{};
    LONG baseline[2] = {};
    std::u16string fullName;  // the name the realised font's outline metrics must report; empty: none

    bool hasMatrix() const { return flags & kFontHasMatrix; }
    bool device() const { return flags & kFontDevice; }
    HFONT gdiFont() const { return static_cast<HFONT>(realised); }
};

// An embedded TrueType file (kind 4 of the object tables), keyed by the
// offset of its record 31: made when a font first names it, installed
// under its new face name unless that failed.
struct InstalledFontFile : ObjectDef {
    std::string trueTypePath;
    std::string resourcePath;
    std::u16string face;
    std::u16string fullName;  // of the rewritten name table, as GDI reports it
    bool installed = false;
};

// The character sets a TrueType request is retried in.
inline constexpr BYTE kRetryCharSets[20] = {238, 161, 186, 204, 162, 177, 178, 222, 136, 128,
                                            129, 130, 134, 0,   1,   2,   129, 255, 163, 77};

// Records 11 and 10.
int jpPlayFont(PlayerContext& ctx, BYTE type);
// Record 31 met in the stream: it is read when a font names it.
int jpSkipTrueTypeFile(PlayerContext& ctx);
bool jpInstallTrueTypeFile(PlayerContext& ctx, DWORD recordOffset, LOGFONTW& font, InstalledFontFile& file);
bool jpRenameFace(PlayerContext& ctx, LOGFONTW& font, std::span<BYTE> fontData, std::u16string* fullName = nullptr);
int jpSelectFont(PlayerContext& ctx, DWORD reference, FontDef*& out);
void jpFontDeselect(PlayerContext& ctx, DWORD reference);
HFONT jpCreateFont(PlayerContext& ctx, LOGFONTW& font, const FontDef& def);
void jpRemoveInstalledFonts(PlayerContext& ctx);
// Deletes the substitution slots' fonts; the definitions go with the tables.
void jpFreeFonts(PlayerContext& ctx);

// Tenths of a degree 0..3599 of a device vector (y downwards).
int jpVectorAngle(LONG x, LONG y);
// A vector mapped through the inverse of the 2 x 2 matrix; (0, 0) when the
// matrix cannot be inverted or the result is no finite 32-bit value.
void jpInverseMap(const XFORM& matrix, LONG& x, LONG& y);

// The 'name' rewrite on a TrueType file: its family and full names begin
// with the first free candidate "~A...A" (as many characters as the
// shortest of them). False when the table is malformed, the names are too
// short or every candidate is taken. The full name GDI will report for the
// rewritten file goes to fullName.
bool jpRewriteFaceName(std::span<BYTE> fontData, const std::function<bool(std::u16string_view)>& taken,
                       std::u16string& face, std::u16string* fullName = nullptr);

}  // namespace player
