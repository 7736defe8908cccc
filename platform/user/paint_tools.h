// What the window system's drawing shares: solid fills in a colour, small
// glyphs given as rows of pixels, and the fonts of the fixed look.
#pragma once

#include "win/bitmaps.h"
#include "win/user.h"

#include <cstring>
#include <initializer_list>
#include <span>

namespace dx::user {

void fillRgb(HDC dc, const RECT& r, COLORREF colour);
inline void fillSysColour(HDC dc, const RECT& r, int index) { fillRgb(dc, r, GetSysColor(index)); }

// A glyph is rows of characters, one a pixel; each ink paints the pixels
// marked with its key, any other character leaves the pixel as it is.
struct GlyphInk {
    char key;
    COLORREF colour;
};
void paintGlyph(HDC dc, int x, int y, std::span<const char* const> rows, std::initializer_list<GlyphInk> inks);
inline int glyphWidth(std::span<const char* const> rows) { return rows.empty() ? 0 : static_cast<int>(std::strlen(rows[0])); }

// The header of a 32-bpp top-down DIB of this size, as surfaces and scratch bitmaps are made.
BITMAPINFO topDownDib32(int width, int height);

// The bold face window captions are written in.
HFONT captionFont();

}  // namespace dx::user
