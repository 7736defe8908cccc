// The object that draws one watermark text, made for one call of the
// drawing and deleted at its end: how to draw (method, colour, fill,
// outline, transparency, angle), the font, and the information DC and
// buffers the glyph outlines and the text path are built in.
#pragma once

#include <win/gdi.h>
#include <win/types.h>

#include <vector>

namespace wm {

inline constexpr LONG kMethodText = 10;
inline constexpr LONG kMethodGlyphOutlines = 11;
inline constexpr LONG kMethodTextPath = 12;

class WatermarkRenderer {
public:
    // The information DC is one of the screen's, so that outlines and
    // paths are built alike whatever DC the text goes to.
    WatermarkRenderer() noexcept;
    virtual ~WatermarkRenderer();
    WatermarkRenderer(const WatermarkRenderer&) = delete;
    WatermarkRenderer& operator=(const WatermarkRenderer&) = delete;

    LONG method = kMethodText;
    bool deviceFlag = false;  // a printed page: a two-colour device gets a halftone
    bool fill = false;
    bool outline = false;
    bool transparent = false;
    COLORREF colour = 0;
    LONG angle = 0;  // tenths of a degree
    LONG penWidth = 1;
    LOGFONTW font{};
    bool glyphs = false;  // glyph indices and advances from GetCharacterPlacementW
    HDC info = nullptr;
    POINT glyphOrigin{0, 0};
    // Method 11: one glyph's polygon points and contour sizes, and the one
    // buffer a spline segment is flattened into, grown when a segment
    // needs more points.
    std::vector<POINT> outlinePoints;
    std::vector<INT> contourSizes;
    std::vector<POINT> segmentPoints;
};

// The text from the start point (the turned box's top-left), by the
// renderer's method, in its colour, pen and fill.
void wmRendererDraw(WatermarkRenderer& renderer, HDC dc, const WCHAR* text, int length, POINT start) noexcept;

// (w, 0) and (0, a) turned by the renderer's angle, each coordinate
// truncated towards zero.
POINT wmTurnAdvance(const WatermarkRenderer& renderer, LONG w) noexcept;
POINT wmTurnDown(const WatermarkRenderer& renderer, LONG a) noexcept;

// Method 10: one character at the pen position; answers the advance.
POINT wmDrawCharText(WatermarkRenderer& renderer, HDC dc, POINT at, WCHAR c, WORD glyph, LONG advance) noexcept;
// Method 11: one glyph's outline as polygons; answers the advance, also
// when the glyph has no outline or could not be drawn.
POINT wmDrawCharOutline(WatermarkRenderer& renderer, HDC dc, POINT at, WCHAR c, WORD glyph, LONG advance) noexcept;
// Method 12: the whole text built as a path on the information DC and
// replayed into the DC's open path bracket.
void wmDrawTextPath(WatermarkRenderer& renderer, HDC dc, const WCHAR* text, int length, POINT start) noexcept;

// A quadratic spline of TT_PRIM_QSPLINE control points from `from`, appended
// to `out` as integer points (a point equal to the one before is dropped).
// false when a buffer could not grow.
bool wmFlattenQSpline(POINT from, const POINT* controls, int count, std::vector<POINT>& buffer, std::vector<POINT>& out) noexcept;

}  // namespace wm
