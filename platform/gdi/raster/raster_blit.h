// The raster engine behind EngBitBlt, EngCopyBits and EngStretchBlt: blits
// with any ROP4 and nearest or halftone stretching on engine bitmaps, each
// over a list of clip rectangles the caller has cut to both bitmaps.
#pragma once

#include "raster_bitmap.h"
#include "raster_xlate.h"

#include "win/engraster.h"

#include <span>
#include <vector>

namespace dx::gdi {

// A brush's pixels in the destination's values, tiled from its origin.
struct BlitPattern {
    LONG width = 1;
    LONG height = 1;
    std::vector<ULONG> pixels{0};
    POINTL origin{0, 0};

    ULONG at(LONG x, LONG y) const {
        LONG px = (x - origin.x) % width, py = (y - origin.y) % height;
        if (px < 0) px += width;
        if (py < 0) py += height;
        return pixels[static_cast<size_t>(py) * width + px];
    }
};

struct BlitRequest {
    BitmapView dest;
    RECTL rect{};                       // well ordered, in the destination
    const BitmapView* source = nullptr; // read at sourceOrigin for rect's top left
    POINTL sourceOrigin{};
    const PixelTranslator* xlate = nullptr;
    const BitmapView* mask = nullptr;   // one bit a pixel: 1 takes the ROP4's low ROP3
    POINTL maskOrigin{};
    const BlitPattern* pattern = nullptr;
    ULONG rop4 = 0xcccc;
};

void rasterBlit(const BlitRequest& request, std::span<const RECTL> clips);

struct StretchRequest {
    BitmapView dest;
    RECTL destRect{};     // well ordered
    bool mirrorX = false;
    bool mirrorY = false;
    const BitmapView* source = nullptr;
    RECTL sourceRect{};   // well ordered, inside the source
    const PixelTranslator* xlate = nullptr;
    const BitmapView* mask = nullptr;  // over the source: 0 leaves the destination pixel
    POINTL maskOrigin{};               // the mask pixel of sourceRect's top left
    ULONG mode = COLORONCOLOR;
    POINTL halftoneOrigin{};
};

void rasterStretch(const StretchRequest& request, std::span<const RECTL> clips);

// The source index of each destination index: floor((2x + 1) * source / (2 * dest)).
std::vector<LONG> nearestMap(LONG sourceExtent, LONG destExtent);
// When shrinking: where each destination index's source indexes begin (the
// ones whose own nearest destination index it is), and the end.
std::vector<LONG> mergeGroups(LONG sourceExtent, LONG destExtent);

// Rectangles of a clip cut to bounds; a null or trivial clip gives bounds.
std::vector<RECTL> clipRectangles(CLIPOBJ* clip, const RECTL& bounds);

// Ordered dithering of a colour (0x00BBGGRR) to an indexed palette at a pixel.
ULONG ditherToPalette(const Palette& palette, COLORREF rgb, LONG x, LONG y);

}  // namespace dx::gdi

namespace dx::gdi {

struct GradientRequest {
    BitmapView dest;
    std::span<const TRIVERTEX> vertices;
    std::span<const GRADIENT_RECT> rects;         // GRADIENT_FILL_RECT_H or _V
    std::span<const GRADIENT_TRIANGLE> triangles; // GRADIENT_FILL_TRIANGLE
    ULONG mode = GRADIENT_FILL_RECT_H;
    XLATEOBJ* xlate = nullptr;  // from 0x00BBGGRR colours to the destination's
    POINTL ditherOrigin{};
    bool swapRedBlue = false;   // vertices carry blue in Red and red in Blue
};

// Fills the rectangles or triangles with colours interpolated between
// their vertices at pixel centres; false for a mesh index beyond the
// vertices.
bool rasterGradient(const GradientRequest& request, std::span<const RECTL> clips);
// Whether every mesh index names a vertex.
bool gradientMeshValid(const GradientRequest& request);
// The rectangle bounding the vertices the mesh names.
RECTL gradientBounds(const GradientRequest& request);
// The pixels of `within` a triangle mesh colours, as rectangles (which may
// overlap where triangles do); none for rectangle modes.
std::vector<RECTL> gradientCoverage(const GradientRequest& request, const RECTL& within);

// EngGradientFill with the vertices' Red and Blue as given (swapRedBlue
// false: GDI's own fills) or exchanged (a driver's call).
BOOL gradientFillSurface(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh,
                         RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode, bool swapRedBlue);

}  // namespace dx::gdi
