// Painting regions on a DC: each region is in device units and is painted
// within the DC's clip as one pattern blit over its pixels.
#include "dc_state.h"
#include "logical_brush.h"
#include "path_drawing.h"
#include "region_object.h"
#include "win/errors.h"
#include "win/gdi_blits.h"
#include "win/regions.h"

namespace dx::gdi {
namespace {

// The raster operation of a ROP2: the same truth table over pattern and
// destination, the source left out.
DWORD rop3OfRop2(int rop2) {
    unsigned table = static_cast<unsigned>(rop2 - 1) & 0xf;
    unsigned out = 0;
    for (int bit = 0; bit < 8; ++bit) {
        unsigned p = (0xF0u >> bit) & 1, d = (0xAAu >> bit) & 1;
        out |= ((table >> (p * 2 + d)) & 1) << bit;
    }
    return out << 16;
}

// The region blitted with a brush in place of the DC's own (none: the DC's).
BOOL paintRegion(HDC hdc, HRGN hrgn, HBRUSH hbr, DWORD rop, bool fromRop2) {
    auto dc = dcGet(hdc);
    if (!dc) return FALSE;
    auto region = regionGet(hrgn);
    if (!region) return FALSE;
    std::shared_ptr<GdiObject> brush;
    if (hbr) {
        brush = gdiObjectGet(hbr);
        if (!brush || brush->type != OBJ_BRUSH) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    std::lock_guard guard(dc->lock);
    try {
        Selection kept = dc->state.brush;
        if (brush) dc->state.brush = Selection(brush);
        if (fromRop2) rop = rop3OfRop2(dc->state.rop2);
        bool done = region->region.empty() || patternBlit(*dc, region->region, rop);
        dc->state.brush = kept;
        return done ? TRUE : FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

// The pixels of the region less the region shrunk by w across and h down:
// its inside edge, w pixels wide at the sides and h at the top and bottom.
bool frameOf(const Region& region, int w, int h, Region& out) {
    Region inner = region;
    const int moves[4][2] = {{w, 0}, {-w, 0}, {0, h}, {0, -h}};
    for (const auto& move : moves) {
        Region moved = region;
        if (!moved.translate(move[0], move[1]) || !inner.intersect(moved)) return false;
    }
    out = region;
    return out.subtract(inner);
}

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) noexcept {
    if (!hbr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return paintRegion(hdc, hrgn, hbr, PATCOPY, false);
}

BOOL PaintRgn(HDC hdc, HRGN hrgn) noexcept { return paintRegion(hdc, hrgn, nullptr, 0, true); }

BOOL InvertRgn(HDC hdc, HRGN hrgn) noexcept { return paintRegion(hdc, hrgn, nullptr, DSTINVERT, false); }

BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h) noexcept {
    auto region = regionGet(hrgn);
    if (!region) return FALSE;
    if (w <= 0 || h <= 0 || w >= kRegionCoordinateLimit || h >= kRegionCoordinateLimit) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        Region frame;
        if (!frameOf(region->region, w, h, frame)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        HRGN edge = static_cast<HRGN>(gdiObjectInsert(std::make_shared<RegionObject>(std::move(frame))));
        if (!edge) return FALSE;
        BOOL done = FillRgn(hdc, edge, hbr);
        DeleteObject(edge);
        return done;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
