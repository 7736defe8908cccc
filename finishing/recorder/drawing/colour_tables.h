// Colour tables (type 29): the colours of an indexed bitmap, or the colour
// masks of a 16- or 32-bit one, taken from the colour translation. A page
// writes each distinct table once; bitmaps refer to it by its offset.
#pragma once

#include "drawing/drawing_output.h"

#include <win/types.h>
#include <win/winddi.h>

namespace jf {

inline constexpr DWORD kMaxColourEntries = 256;

// A table as it is written: 0x00RRGGBB entries, or the red, green and blue
// masks.
struct ColourTable {
    DWORD count = 0;  // 0: the bitmap needs no table
    DWORD masks = 0;  // 1: entries are the three masks
    DWORD entries[kMaxColourEntries] = {};
};

// The table a bitmap of format needs through translation.
void buildColourTable(const JfJobState& state, XLATEOBJ* translation, ULONG format, ColourTable& table) noexcept;

// The bit-field masks of a 16- or 32-bit source, found by translating runs
// of single bits until they give pure red, green or blue; the translation's
// own three masks when that search fails. False when neither gives them.
bool probeColourMasks(XLATEOBJ* translation, DWORD masks[3]) noexcept;

// The reference of table: 0 when it is empty, a table of the page's cache
// when one is equal, else a type-29 record written now. Mask tables are
// written every time. Answers the sticky error.
DWORD writeColourTable(const Recording& r, const ColourTable& table, DWORD& reference) noexcept;

// Both steps, for a bitmap about to be written.
DWORD colourTableReference(const Recording& r, XLATEOBJ* translation, ULONG format, DWORD& reference) noexcept;

}  // namespace jf
