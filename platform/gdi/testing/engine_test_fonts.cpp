// Fonts and glyph runs for the tests of driver text code (dxtest/engine_fonts.h).
#include "dxtest/engine_fonts.h"

#include "application/dc_state.h"
#include "application/font_object.h"
#include "engine/text_object.h"
#include "fonts/font_face.h"
#include "fonts/font_realization.h"
#include "win/gdi_drawing.h"
#include "win/gdi_text.h"

#include <algorithm>
#include <mutex>

namespace dxtest {

// Builds realized fonts and glyph runs from the engine's own classes, so that a test can hand
// driver code a FONTOBJ or STROBJ backed by real records. A font comes either from a LOGFONTW
// selected into a memory DC or from a driver's IFIMETRICS; both constructors end in one shared
// realization, and the accessors answer null or 0 when none was made. The runs fill a TextObject's
// positions and publish it before its STROBJ is given out. The pointers given out must not be used
// after their fixture is gone.
struct EngineFont::Object {
    HDC dc = nullptr;
    HFONT font = nullptr;
    std::shared_ptr<dx::gdi::FontRealization> realized;
};

EngineFont::EngineFont(const LOGFONTW& lf, const XFORM* world) : object_(std::make_unique<Object>()) {
    object_->dc = CreateCompatibleDC(nullptr);
    if (!object_->dc) return;
    if (world) {
        // SetWorldTransform fails on a DC that is not in GM_ADVANCED mode, so the mode is set
        // first.
        SetGraphicsMode(object_->dc, GM_ADVANCED);
        SetWorldTransform(object_->dc, world);
    }
    object_->font = CreateFontIndirectW(&lf);
    SelectObject(object_->dc, object_->font);
    auto dc = dx::gdi::dcGet(object_->dc);
    if (!dc) return;
    std::lock_guard guard(dc->lock);
    object_->realized = dx::gdi::realizeSelectedFont(*dc);
}

// Realizes a device font without a DC: dc and font stay null, and a missing face or an invalid
// realization leaves realized empty, so fo() answers null.
EngineFont::EngineFont(const IFIMETRICS* ifi, ULONG iFace, LONG emPixels, LONG escapement, LONG logPixels)
    : object_(std::make_unique<Object>()) {
    auto face = dx::gdi::deviceFace(ifi, iFace);
    if (!face) return;
    // A copy, so that the glyph map filled in below belongs to this font alone and the face from
    // deviceFace stays as it was.
    auto own = std::make_shared<dx::gdi::FontFace>(*face);
    // Maps each code from 0x20 to 0xFF to the glyph of the same number: 'A' (0x41) is glyph 0x41.
    for (WCHAR c = 0x20; c < 0x100; ++c) own->deviceGlyphs[c] = c;
    LOGFONTW logical{};
    // A negative lfHeight asks for the em height, not the cell height: 20 em pixels become -20.
    logical.lfHeight = -emPixels;
    logical.lfEscapement = logical.lfOrientation = escapement;
    dx::gdi::RealizationKey key;
    key.logPixels = SIZE{logPixels, logPixels};
    auto made = std::make_shared<dx::gdi::FontRealization>(logical, dx::gdi::FontChoice{own, ifi->jWinCharSet, 0}, key,
                                                           dx::gdi::DeviceFontDriver{});
    if (made->valid()) object_->realized = std::move(made);
}

EngineFont::~EngineFont() {
    object_->realized.reset();
    if (object_->dc) {
        // GDI does not delete a font that is still selected into a DC, so a stock font takes its
        // place before the DC and then the font are deleted.
        SelectObject(object_->dc, GetStockObject(SYSTEM_FONT));
        DeleteDC(object_->dc);
    }
    if (object_->font) DeleteObject(object_->font);
}

FONTOBJ* EngineFont::fo() { return object_->realized ? &object_->realized->fo : nullptr; }

HGLYPH EngineFont::glyphOf(char16_t c) { return object_->realized ? object_->realized->glyphOf(c) : 0; }

GlyphDataMade glyphDataMade(HDC hdc) {
    GlyphDataMade made;
    auto dc = dx::gdi::dcGet(hdc);
    if (!dc) return made;
    std::lock_guard guard(dc->lock);
    for (const auto& kept : dc->realizedFonts) {
        // Taken inside the DC's lock and held for this font's counts only; code that needs both
        // locks must keep this order.
        std::lock_guard fontGuard(kept.realization->lock);
        made.bitmaps += kept.realization->glyphsMade(FO_GLYPHBITS);
        made.outlines += kept.realization->glyphsMade(FO_PATHOBJ);
        ++made.fonts;
    }
    return made;
}

struct EngineRun::Object {
    dx::gdi::TextObject text;
};

// The list of positions may be shorter than the glyphs: with three glyphs and one position, the
// second and third lie at (0, 0). Surplus positions are ignored.
EngineRun::EngineRun(std::vector<HGLYPH> glyphs, std::vector<POINTL> positions) : object_(std::make_unique<Object>()) {
    auto& t = object_->text;
    t.positions.resize(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        t.positions[i].hg = glyphs[i];
        t.positions[i].ptl = i < positions.size() ? positions[i] : POINTL{0, 0};
    }
    t.publish();
}

EngineRun::~EngineRun() = default;

STROBJ* EngineRun::so() { return &object_->text.so; }

struct EngineString::Object {
    dx::gdi::TextObject text;
};

// Uses each UTF-16 unit as its own glyph handle and sets the glyphs 10 apart on one line: "abc"
// lies at x = 0, 10 and 20.
EngineString::EngineString(std::u16string text, DWORD codePage) : object_(std::make_unique<Object>()) {
    dx::gdi::TextObject& t = object_->text;
    t.text = std::move(text);
    t.codePage = codePage;
    LONG x = 0;
    for (char16_t c : t.text) {
        t.positions.push_back(GLYPHPOS{c, nullptr, POINTL{x, 0}});
        x += 10;
    }
    // Comes after the loop because push_back can move the elements, which would leave an earlier
    // pointer to them dangling.
    t.publish();
}

EngineString::~EngineString() = default;

STROBJ* EngineString::so() { return &object_->text.so; }

LOGFONTW logFont(const std::u16string& face, LONG height, LONG weight, bool italic, LONG escapement) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    // Copies at most LF_FACESIZE - 1 = 31 units into a zeroed structure, so a longer name is cut
    // and still ends in a NUL.
    std::copy_n(face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
    return lf;
}

}  // namespace dxtest
