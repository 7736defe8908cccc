// Hatch and pattern brushes as pixels of the surface they paint.
#include "brush_pixels.h"

#include "engine/dib_reader.h"
#include "engine/translation.h"
#include "raster/raster_bitmap.h"
#include "raster/raster_dib.h"
#include "raster/raster_xlate.h"

namespace dx::gdi {

// Fills an EnginePattern with one tile of a brush, one ULONG per pixel. Hatch bits become ink or
// gap values and return early; any other style is read as a packed DIB, viewed as a bitmap and
// translated row by row. A DIB that cannot be read or viewed gives false with out untouched. The
// hatch branch appends its 64 entries, so out must arrive with empty pixels and ink.
bool enginePattern(const LogicalBrush& brush, COLORREF background, HPALETTE palette, EnginePattern& out) {
    auto target = paletteGet(palette);
    auto value = [&](COLORREF c) { return target ? colorToPalette(*target, c & 0xffffff) : c & 0xffffff; };
    if (brush.style == BS_HATCHED) {
        const BYTE* rows = hatchPattern(brush.hatch);
        out.width = out.height = 8;
        out.gaps = true;
        ULONG ink = value(brush.color), gap = value(background);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Bit 7 is the leftmost pixel: a row byte of 0x81 puts ink at x = 0 and x = 7.
                bool line = (rows[y] >> (7 - x)) & 1;
                out.pixels.push_back(line ? ink : gap);
                out.ink.push_back(line ? 1 : 0);
            }
        }
        return true;
    }
    auto image = dibReadPacked(brush.packedDib, DIB_RGB_COLORS);
    if (!image) return false;
    auto source = dibSource(*image, false);
    auto view = source ? bitmapView(source->so()) : std::nullopt;
    if (!view) return false;
    auto xlate = translationCreate(source->palette(), palette);
    PixelTranslator translate(&xlate->xo, view->bits);
    out.width = view->width, out.height = view->height;
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (LONG y = 0; y < out.height; ++y) {
        ULONG* row = out.pixels.data() + static_cast<size_t>(y) * out.width;
        readPixels(*view, y, 0, out.width, row);
        translate.row(row, static_cast<size_t>(out.width));
    }
    out.ink.assign(out.pixels.size(), 1);
    return true;
}

}  // namespace dx::gdi
