// Type 1 fonts of TrueType outlines: the font dictionary in clear, then the
// Private dictionary and the charstrings in the eexec section.
#include <cmath>
#include <cstring>

#include "access/settings_by_id.h"
#include "download/font_names.h"
#include "download/font_programs.h"
#include "download/outline_limits.h"
#include "download/standard_names.h"
#include "download/type1_encoding.h"
#include "filters/filter_stage.h"
#include "fonts/font_bits.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"
#include <win/errors.h>

namespace pscore {
namespace {

struct WeightRow {
    const char* name;
    BYTE panose;
};
constexpr WeightRow kWeights[] = {
    {"Light", 3},   {"LightCondensed", 3}, {"Book", 5},       {"Medium", 6},          {"Roman", 6}, {"Regular", 6},
    {"Italic", 6},  {"MediumCondensed", 6}, {"Bold", 8},      {"BoldItalic", 8},      {"Demi", 7},  {"Poster", 8},
    {"Heavy", 9},   {"Black", 10},         {"BlackCondensed", 10}, {"BoldCondensed", 8},
};

// Charsets whose fonts carry the Private dictionary's LanguageGroup 1.
constexpr BYTE kLanguageGroupCharsets[] = {128, 129, 134, 136, 0xA3, 0xDE};

constexpr const char* kPrivateEntries =
    "dup/Private 8 dict dup begin"
    "/RD{string currentfile exch readstring pop}def"
    "/ND{def}def/NP{put}def"
    "/BlueValues[]def"
    "/MinFeature{16 16}def"
    "/password 5839 def ";

constexpr const char* kNamedEncoding =
    "def 0 1 255 { Encoding exch dup LATENC exch 1 add get dup 0 eq { pop /.notdef } if put }for\n";

bool languageGroupOne(BYTE charset) {
    for (BYTE c : kLanguageGroupCharsets) {
        if (c == charset) return true;
    }
    return false;
}

// Charstring numbers are divided by 16 from the precision limit on; below
// it the font matrix takes the factor.
bool dividedNumbers(const FontProgram& font) {
    return font.ifi->fwdUnitsPerEm >= pdlOutlineLimits(font.pdev).precisionLimit;
}

// The font's name strings: an IFIMETRICS name made safe, the sub-font suffix appended.
void infoName(const FontProgram& font, PTRDIFF offset, DWORD subfont, char (&out)[kFontNameSize]) {
    pdlIfiAnsiName(font.ifi, offset, out);
    pdlSanitizeFontName(out);
    if (pdlIsBigFont(*font.entry)) pdlAppendSubfontSuffix(out, static_cast<WORD>(subfont * kSubfontGlyphs));
}

bool writeInfo(const FontProgram& font, const char* name, DWORD subfont) {
    PdlPdev* pdev = font.pdev;
    const IFIMETRICS& ifi = *font.ifi;
    char fullName[kFontNameSize], familyName[kFontNameSize];
    infoName(font, ifi.dpwszUniqueName, subfont, fullName);
    infoName(font, ifi.dpwszFamilyName, subfont, familyName);
    const WeightRow* weight = &kWeights[std::size(kWeights) - 1];
    for (const WeightRow& row : kWeights) {
        if (row.panose >= ifi.panose.bWeight) {
            weight = &row;
            break;
        }
    }
    // A failed write is kept and refuses the rest: the last one answers for all.
    pdlFormat(pdev, "%%!FontType1-1.0: %s\n%% Made from the TrueType font %s\n", name, fullName);
    pdlFormat(pdev, "11 dict begin\n/FontInfo 8 dict dup begin\n/FullName (%s) def\n", fullName);
    pdlFormat(pdev, "/FamilyName (%s) def\n/Weight (%s) def\n", familyName, weight->name);
    pdlFormat(pdev, "/ItalicAngle %f def\n/isFixedPitch %b def\n", ifi.lItalicAngle * 256 / 10,
              static_cast<BOOL>(ifi.jWinPitchAndFamily & 1));
    return pdlFormat(pdev, "/UnderlinePosition %d def\n/UnderlineThickness %d def\nend def\n",
                     static_cast<LONG>(ifi.fwdUnderscorePosition), static_cast<LONG>(ifi.fwdUnderscoreSize)) >= 0;
}

bool writeDictionary(const FontProgram& font, DWORD count, const char* name) {
    PdlPdev* pdev = font.pdev;
    const LONG em = font.ifi->fwdUnitsPerEm;
    const LONG matrixEm = dividedNumbers(font) ? em : 16 * em;
    pdlFormat(pdev, "/FontName /%s def\n/PaintType 0 def\n/FontType 1 def\n", name);
    pdlFormat(pdev, "/FontMatrix [1 %d div 0 0 1 %d div 0 0] def\n/FontBBox [0 0 0 0]def\n/Encoding 256 array ",
              matrixEm, matrixEm);
    if (pdlNamedAnsiGlyphs(font)) return pdlFormat(pdev, kNamedEncoding) >= 0;
    const LONG named = count < 255 ? static_cast<LONG>(count) : 255;
    return pdlFormat(pdev, "%d EA\n%d 1 255 {1 index exch /.notdef put} for def\n", named - 1, named) >= 0;
}

// The section's start after the clear part: with ASCII output "type1def"
// and the ASCII85 stage, then eexec. mark receives the stack top to pop back to.
bool openEexec(PdlPdev* pdev, FilterStage*& mark) {
    mark = pdev->pFilterTop;
    if (pdlAscii85Output(pdev)) {
        // "type1def" only once its stage is there, written beneath it.
        if (!pdlPushed(pdev, pdlPushFilter(pdev, kFilterAscii85, nullptr))) return false;
        static constexpr char kRun[] = "type1def\n";
        if (!pdlFilterWrite(pdev, reinterpret_cast<const BYTE*>(kRun), sizeof kRun - 1)) return false;
    }
    return pdlFormat(pdev, "currentfile eexec\n") >= 0 && pdlBeginEexecSection(pdev);
}

// The built charstring, encrypted behind its four starting bytes, as an
// entry of the open CharStrings dictionary; the buffer is emptied.
bool writeCharstring(PdlPdev* pdev, const char* label) {
    DWORD count = 0;
    const BYTE* program = pdlCharstringBytes(pdev, &count);
    bool written = program != nullptr;
    if (written) {
        BYTE start[sizeof kLenIvBytes];
        std::memcpy(start, kLenIvBytes, sizeof start);
        const WORD key = pdlEncryptBytes(start, sizeof start, kCharstringKey);
        // The program is encrypted in place: it is not used again.
        pdlEncryptBytes(const_cast<BYTE*>(program), count, key);
        written = pdlWriteEexecFormat(pdev, "%s %d RD ", label, static_cast<LONG>(count + sizeof start)) &&
                  pdlWriteEexecBytes(pdev, start, sizeof start) && pdlWriteEexecBytes(pdev, program, count) &&
                  pdlWriteEexecFormat(pdev, " ND\n");
    }
    pdlCharstringClear(pdev);
    return written;
}

}  // namespace

bool pdlNamedAnsiGlyphs(const FontProgram& font) noexcept {
    return font.entry->fNamedGlyphs && font.ifi->jWinCharSet == 0 && settings::fDownloadingFont(font.pdev) == 0;
}

BOOL pdlOpenType1Section(PdlPdev* pdev, const char* name) noexcept {
    FilterStage* mark = nullptr;
    return openEexec(pdev, mark) &&
           pdlWriteEexecFormat(pdev, "/%s $origff dup /Private get begin /CharStrings get begin\n", name);
}

BOOL pdlWriteType1Header(const FontProgram& font, const HGLYPH* glyphs, DWORD count, const char* name, DWORD subfont) noexcept {
    PdlPdev* pdev = font.pdev;
    font.entry->iKind = kKindType1;
    FilterStage* mark = nullptr;
    if (!writeInfo(font, name, subfont) || !writeDictionary(font, count, name) || pdlFormat(pdev, "currentdict end\n") < 0 ||
        !openEexec(pdev, mark) || !pdlWriteEexecFormat(pdev, "%s", kPrivateEntries)) {
        return FALSE;
    }
    if (languageGroupOne(font.ifi->jWinCharSet) && !pdlWriteEexecFormat(pdev, "/LanguageGroup 1 def /RndStemUp false def ")) {
        return FALSE;
    }
    if (!pdlWriteEexecFormat(pdev, "2 index /CharStrings 256 dict dup begin\n")) return FALSE;
    if (glyphs) return pdlWriteGivenGlyphs(font, glyphs, count, pdlWriteType1Glyph);
    return pdlCharstringOp(pdev, FALSE, kCsHsbw, 2, LONG{0}, LONG{0}) && pdlCharstringOp(pdev, FALSE, kCsEndchar, 0) &&
           writeCharstring(pdev, "/.notdef");
}

}  // namespace pscore

namespace pscore {

BOOL pdlWriteType1Glyph(const FontProgram& font, HGLYPH glyph, DWORD index, BOOL notdef) noexcept {
    PdlPdev* pdev = font.pdev;
    const bool named = !notdef && pdlNamedAnsiGlyphs(font);
    if (named && (index > 255 || !kStandardGlyphNames[index])) return TRUE;
    // A glyph built on an earlier page is not fetched and built again.
    if (!pdlBuiltCharstring(font, glyph)) {
        void* fetched = nullptr;
        HGLYPH handle = glyph;
        if (FONTOBJ_cGetGlyphs(font.fo, FO_PATHOBJ, 1, &handle, &fetched) != 1 || !fetched) return TRUE;
        pdlCharstringClear(pdev);
        if (!pdlBuildType1Charstring(font, *static_cast<const GLYPHDATA*>(fetched))) {
            pdlCharstringClear(pdev);
            return TRUE;
        }
        pdlKeepBuiltCharstring(font, glyph);
    }
    char label[16];
    if (notdef) {
        pdlBoundedCopy(label, "/.notdef", sizeof label);
    } else if (!named) {
        pdlFormatToBuffer(label, sizeof label, "/G%d", static_cast<LONG>(pdlGlyphCode(*font.entry, index)));
    }
    if (!writeCharstring(pdev, named ? kStandardGlyphNames[index] : label)) return FALSE;
    if (!notdef) pdlBitsSet(font.entry->pDone, index);
    return TRUE;
}

}  // namespace pscore
