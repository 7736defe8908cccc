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

// A font by face, size in hundredths of an inch, weight, slant, turn
// (tenths of a degree) and underline.
HFONT sampleFont(const char16_t* face, int height, int weight, bool italic, int escapement = 0, bool underline = false);

// One line of text from (x, y) in the DC's alignment.
void line(HDC dc, int x, int y, const char16_t* text);

// The text page.
void drawTextPage(HDC dc);

// The image page's table of DIBs (sampleImageTable), in device pixels.
void drawImageTable(HDC dc);

}  // namespace dorvax
