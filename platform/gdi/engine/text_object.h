// A run of glyphs as the engine hands it to a driver: STROBJ over the
// glyphs' positions, given whole (up to a batch) or enumerated in batches.
// Glyph data (bitmaps or outlines) are made only when the driver asks: the
// batches STROBJ_bEnum hands over carry them, the whole array and
// STROBJ_bEnumPositionsOnly only those the font has already made.
#pragma once

#include "live_objects.h"
#include "win/winddi.h"

#include <string>
#include <vector>

namespace dx::gdi {

inline constexpr DWORD kStringTag = 0x53525453;  // "STRS"

// The most glyphs a STROBJ hands over at once.
inline constexpr ULONG kGlyphBatch = 256;

// Where a run's glyph data come from: the realised font, in the glyph mode
// its driver chose. With `make` false only data already made are answered.
struct GlyphSource {
    virtual ~GlyphSource() = default;
    virtual bool define(HGLYPH g, bool make, GLYPHDEF& out) = 0;
};

struct TextObject {
    TextObject() = default;
    TextObject(const TextObject&) = delete;
    TextObject& operator=(const TextObject&) = delete;

    STROBJ so{};
    DWORD tag = kStringTag;
    LiveRegistration registration{&so, kStringTag};
    std::vector<GLYPHPOS> positions;
    std::vector<GLYPHDEF> definitions;  // what each GLYPHPOS's pgdf points to
    GlyphSource* glyphs = nullptr;      // none: the positions carry no definitions
    std::u16string text;                 // the characters; empty for glyph indices
    DWORD codePage = 0;                  // of the text; 0 for Unicode, all GDI itself makes
    size_t next = 0;                     // the enumeration's next glyph

    // Points the record at the positions: whole when they fit one batch.
    void publish();
    // Each position from `first` on, `count` of them, pointed at its glyph's
    // definition when the source has it (made now when `make`); one it has
    // not keeps what it pointed at. Nothing without a source.
    void define(size_t first, size_t count, bool make);
};

TextObject* textFromObject(STROBJ* pstro);

}  // namespace dx::gdi
