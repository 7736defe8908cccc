/*
 * Fills rectangles, draws small glyphs and supplies a bitmap header and a font to other drawing
 * code. A glyph is split into horizontal runs of one key, and each run goes to the colour fill,
 * which borrows the DC's brush colour and puts the old one back. The font and its once flag are
 * the state kept between calls.
 */
#include "paint_tools.h"

#include "win/gdi_drawing.h"
#include "win/gdi_text.h"

#include <cstring>
#include <mutex>

namespace dx::user {

void fillRgb(HDC dc, const RECT& r, COLORREF colour) {
    COLORREF old = SetDCBrushColor(dc, colour);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(dc, old);
}

void paintGlyph(HDC dc, int x, int y, std::span<const char* const> rows, std::initializer_list<GlyphInk> inks) {
    for (const GlyphInk& ink : inks) {
        for (size_t row = 0; row < rows.size(); ++row) {
            const char* line = rows[row];
            int length = static_cast<int>(std::strlen(line));
            for (int start = 0; start < length;) {
                if (line[start] != ink.key) {
                    ++start;
                    continue;
                }
                // For the row "..##." and the key '#', start is 2 and end becomes 4, so one fill
                // covers both pixels.
                int end = start;
                while (end < length && line[end] == ink.key) ++end;
                int top = y + static_cast<int>(row);
                fillRgb(dc, RECT{x + start, top, x + end, top + 1}, ink.colour);
                start = end;
            }
        }
    }
}

BITMAPINFO topDownDib32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the first row in memory the top one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

HFONT captionFont() {
    // Made once and kept for the process, as the system keeps its own.
    static HFONT font;
    static std::once_flag once;
    std::call_once(once, [] {
        // A negative height asks for the character height, without internal leading.
        font = CreateFontW(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, 0, 0,
                           VARIABLE_PITCH | FF_SWISS, u"DejaVu Sans");
    });
    return font;
}

}  // namespace dx::user
