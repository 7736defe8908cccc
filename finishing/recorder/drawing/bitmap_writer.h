// Bitmaps in the journal's own code: a JournalBitmapHeader, then the rows
// tile by tile, coded a row at a time so that no bitmap needs a buffer of
// its own size. Every bitmap's coded length joins the job's size list, the
// journal's size table.
#pragma once

#include "drawing/drawing_output.h"

#include <win/types.h>
#include <win/winddi.h>

namespace jf {

// The part of a surface a bitmap is written from: the rectangle clipped to
// the surface, its left edge moved down to a whole byte at 1 and 4 bits per
// pixel (8 and 2 pixels). Run-length coded surfaces are written whole.
struct BitmapPart {
    LONG left = 0, top = 0, right = 0, bottom = 0;
    LONG width() const { return right - left; }
    LONG height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};
BitmapPart bitmapPart(const SURFOBJ& surface, const RECTL* rectangle) noexcept;
bool isRunLengthCoded(const SURFOBJ& surface) noexcept;
// Bits per pixel of a bitmap format, run-length coded ones included; 0 for
// a format the journal cannot hold.
DWORD bitsPerPixelOf(ULONG format) noexcept;
// The surface's format can be coded and its rows lie inside its bits
// (checked before a record that holds its bitmap is begun).
bool bitmapWritable(const SURFOBJ& surface) noexcept;

// Appends a coded length to the size list; its index in index. 0, or
// ERROR_OUTOFMEMORY (also the sticky error) when the list cannot grow.
DWORD appendBitmapSize(JfJobState& state, DWORD bytes, DWORD& index) noexcept;

// Writes the surface's bitmap (the part of rectangle, or all of it) with
// the colour-table reference: into stream when one is given, else straight
// into the journal. 0 or an error: ERROR_INVALID_PARAMETER for a surface
// whose sizes do not hold together, else the sticky error.
DWORD writeBitmap(const Recording& r, const SURFOBJ& surface, XLATEOBJ* translation, DWORD colourTable,
                  MemoryStream* stream, const RECTL* rectangle) noexcept;

}  // namespace jf
