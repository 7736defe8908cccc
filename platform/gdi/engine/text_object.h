// A run of glyphs as the engine hands it to a driver: STROBJ over the
// glyphs' positions, given whole (up to a batch) or enumerated in batches.
#pragma once

#include "live_objects.h"
#include "win/winddi.h"

#include <string>
#include <vector>

namespace dx::gdi {

inline constexpr DWORD kStringTag = 0x53525453;  // "STRS"

// The most glyphs a STROBJ hands over at once.
inline constexpr ULONG kGlyphBatch = 256;

struct TextObject {
    TextObject() = default;
    TextObject(const TextObject&) = delete;
    TextObject& operator=(const TextObject&) = delete;

    STROBJ so{};
    DWORD tag = kStringTag;
    LiveRegistration registration{&so, kStringTag};
    std::vector<GLYPHPOS> positions;
    std::vector<GLYPHDEF> definitions;  // what each GLYPHPOS's pgdf points to
    std::u16string text;                 // the characters; empty for glyph indices
    DWORD codePage = 0;                  // of the text; 0 for Unicode, all GDI itself makes
    size_t next = 0;                     // the enumeration's next glyph

    // Points the record at the positions: whole when they fit one batch.
    void publish();
};

TextObject* textFromObject(STROBJ* pstro);

}  // namespace dx::gdi
