// Fonts and glyph runs as the graphics engine hands them to a driver's text
// functions, for tests of driver code without a DC to draw through. The
// font is chosen from the process's font table (a MachineRoot must exist).
#pragma once

#include <win/winddi.h>

#include <memory>
#include <string>
#include <vector>

namespace dxtest {

// The FONTOBJ of a logical font realised for a device whose pixels the
// logical units are (a memory DC in MM_TEXT, its world transform set).
class EngineFont {
public:
    explicit EngineFont(const LOGFONTW& lf, const XFORM* world = nullptr);
    // Device font iFace of a driver, from the IFIMETRICS its DrvQueryFont
    // answers (read as GDI reads it), at an em of emPixels pixels of a
    // device of logPixels dots per inch, its baseline turned escapement
    // tenths of a degree; its characters U+0020-U+00FF map each to its code.
    EngineFont(const IFIMETRICS* ifi, ULONG iFace, LONG emPixels, LONG escapement = 0, LONG logPixels = 600);
    ~EngineFont();
    EngineFont(const EngineFont&) = delete;
    EngineFont& operator=(const EngineFont&) = delete;

    // Null when no face could be realised.
    FONTOBJ* fo();
    // The glyph of a character, 0 when the face lacks it.
    HGLYPH glyphOf(char16_t c);

private:
    struct Object;
    std::unique_ptr<Object> object_;
};

// A STROBJ of glyphs at given positions, enumerated in the engine's batches.
class EngineRun {
public:
    EngineRun(std::vector<HGLYPH> glyphs, std::vector<POINTL> positions);
    ~EngineRun();
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;

    STROBJ* so();

private:
    struct Object;
    std::unique_ptr<Object> object_;
};

// A STROBJ of text, each glyph handle the character's code, 10 pixels
// apart on the baseline; STROBJ_dwGetCodePage answers codePage (0: Unicode).
class EngineString {
public:
    explicit EngineString(std::u16string text, DWORD codePage = 0);
    ~EngineString();
    EngineString(const EngineString&) = delete;
    EngineString& operator=(const EngineString&) = delete;

    STROBJ* so();

private:
    struct Object;
    std::unique_ptr<Object> object_;
};

// The glyph data the engine has made for the fonts a DC has realised:
// bitmaps and outlines, each glyph of each realisation once.
struct GlyphDataMade {
    size_t bitmaps = 0, outlines = 0, fonts = 0;
};
GlyphDataMade glyphDataMade(HDC dc);

// A LOGFONTW of a face at a height in pixels (the em height when negative).
LOGFONTW logFont(const std::u16string& face, LONG height, LONG weight = 400, bool italic = false, LONG escapement = 0);

}  // namespace dxtest
