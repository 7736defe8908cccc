// The sample document's pages and what they share: each page is one
// function over the printer DC, drawing what one family of drawing calls
// prints.
#pragma once

#include <win/gdi.h>

namespace dorvax {

// Logical units of 1/100 inch, y down, whatever the printer's resolution.
void hundredthsOfAnInch(HDC dc);

// Selects an object for the length of a drawing and deletes it after.
template <class Draw>
void withObject(HDC dc, HGDIOBJ object, Draw&& draw) {
    HGDIOBJ old = SelectObject(dc, object);
    draw();
    SelectObject(dc, old);
    DeleteObject(object);
}

// Pens of each width, join, cap and style, a holed polygon by both fill
// rules, a clip of combined regions and a path stroked and filled.
void drawPenPage(HDC dc);

// The image page's table of DIBs (sampleImageTable), in device pixels.
void drawImageTable(HDC dc);

}  // namespace dorvax
