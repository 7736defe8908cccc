// The application's blits: BitBlt, StretchBlt and MaskBlt between DCs,
// StretchDIBits and SetDIBitsToDevice from DIBs, and the stretching mode
// and colour adjustment they draw with.
#include "bitmap_object.h"
#include "blit_routing.h"
#include "blit_source.h"
#include "brush_realization.h"
#include "raster/raster_ops.h"
#include "win/errors.h"
#include "win/gdi_blits.h"

#include <cstdlib>
#include <mutex>
#include <utility>

using namespace dx::gdi;

namespace {

template <class R>
R failWith(DWORD error, R result) {
    SetLastError(error);
    return result;
}

// The ROP4 of a blit's ROP3 (bits 16-23 of the raster operation).
ROP4 rop4Of(DWORD rop) { return ((rop >> 16) & 0xff) * 0x101u; }

// The DC's side of every blit: its clip, brush, stretching mode and colour
// adjustment; a raster operation that paints with a null brush paints nothing.
bool drawBlit(DeviceContext& dc, BlitCall& call) {
    call.clip = &dc.state.clip;
    call.brushOrigin = POINTL{dc.state.brushOrigin.x, dc.state.brushOrigin.y};
    call.stretchMode = static_cast<ULONG>(dc.state.stretchBltMode);
    call.colorAdjustment = dc.state.colorAdjustment;
    BrushObject brush;
    if (ropNeedsPattern(ropForeground(call.rop4)) || (call.mask && ropNeedsPattern(ropBackground(call.rop4)))) {
        auto logical = drawnBrushOf(dc.state);
        if (!logical || logical->style == BS_NULL) return true;
        brushForCall(brush, logical, dc.state.bkColor, call.target);
        call.brush = &brush.bo;
    }
    return blit(call);
}

// The two DCs of a blit locked together (one when they are the same).
class BothLocked {
public:
    BothLocked(DeviceContext& a, DeviceContext* b) : a_(a), b_(b && b != &a ? b : nullptr) {
        if (b_) {
            std::lock(a_.lock, b_->lock);
        } else {
            a_.lock.lock();
        }
    }
    ~BothLocked() {
        a_.lock.unlock();
        if (b_) b_->lock.unlock();
    }
    BothLocked(const BothLocked&) = delete;
    BothLocked& operator=(const BothLocked&) = delete;

private:
    DeviceContext& a_;
    DeviceContext* b_;
};

// A logical rectangle as the blit calls give it: a corner and extents.
struct Placement {
    int x, y, cx, cy;
};

// A right-to-left DC mirrors a bitmap blitted into it (and one read from it)
// unless its layout or the raster operation (NOMIRRORBITMAP) keeps the
// bitmap's orientation: then the layout only places the rectangle.
bool keepsOrientation(const DcState& dest, bool noMirror) {
    return noMirror || (dest.layout & LAYOUT_BITMAPORIENTATIONPRESERVED);
}

void unmirror(const DcState& state, RECTL& r) {
    if (state.mirrored()) std::swap(r.left, r.right);
}

BOOL blitBetween(HDC hdcDest, Placement dest, HDC hdcSrc, Placement source, HBITMAP hbmMask, POINT maskAt, ROP4 rop4,
                 bool noMirror) {
    auto dc = dcGet(hdcDest);
    if (!dc) return FALSE;
    try {
        std::shared_ptr<DeviceContext> sourceDc;
        std::optional<BlitSource> from;
        BYTE fore = ropForeground(rop4), back = ropBackground(rop4);
        if (ropNeedsSource(fore) || (hbmMask && ropNeedsSource(back))) {
            from = memoryDcSource(hdcSrc, sourceDc);
            if (!from) return FALSE;
        }
        std::shared_ptr<BitmapObject> mask;
        if (hbmMask) {
            mask = bitmapObjectGet(hbmMask);
            if (!mask) return FALSE;
            if (mask->so->iBitmapFormat != BMF_1BPP) return failWith(ERROR_INVALID_PARAMETER, FALSE);
        }
        BothLocked locked(*dc, sourceDc.get());
        BlitCall call;
        call.target = dc->drawingTarget();
        if (!call.target.surface) return failWith(ERROR_INVALID_HANDLE, FALSE);
        if (!deviceRectangle(dc->state, dest.x, dest.y, dest.cx, dest.cy, call.dest)) return FALSE;
        const bool keep = keepsOrientation(dc->state, noMirror);
        if (keep) unmirror(dc->state, call.dest);
        std::unique_ptr<Translation> xlate;
        if (from) {
            if (!deviceRectangle(sourceDc->state, source.x, source.y, source.cx, source.cy, call.sourceRect)) return FALSE;
            if (keep) unmirror(sourceDc->state, call.sourceRect);
            xlate = blitTranslation(*from, call.target, dc->state);
            call.source = from->so;
            call.xlate = &xlate->xo;
        }
        if (mask) {
            call.mask = mask->so;
            call.maskOrigin = POINTL{maskAt.x, maskAt.y};
        }
        call.rop4 = rop4;
        return drawBlit(*dc, call) ? TRUE : FALSE;
    } catch (const std::bad_alloc&) {
        return failWith(ERROR_NOT_ENOUGH_MEMORY, FALSE);
    }
}

// A DIB's rectangle in the engine's rows, which run from the top: the
// source y of a bottom-up DIB counts from its lowest row.
RECTL dibRectangle(const DibHeader& header, LONG x, LONG y, LONG cx, LONG cy) {
    if (header.topDown) return RECTL{x, y, x + cx, y + cy};
    return RECTL{x, header.height - y - cy, x + cx, header.height - y};
}

// Extents an application passes as DWORDs, held as LONGs.
bool extent(DWORD value, LONG& out) {
    if (value > 0x7fffffffu) return false;
    out = static_cast<LONG>(value);
    return true;
}

}  // namespace

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) noexcept {
    return blitBetween(hdc, Placement{x, y, cx, cy}, hdcSrc, Placement{x1, y1, cx, cy}, nullptr, POINT{0, 0}, rop4Of(rop),
                       (rop & NOMIRRORBITMAP) != 0);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc, int hSrc,
                DWORD rop) noexcept {
    return blitBetween(hdcDest, Placement{xDest, yDest, wDest, hDest}, hdcSrc, Placement{xSrc, ySrc, wSrc, hSrc}, nullptr, POINT{0, 0},
                       rop4Of(rop), (rop & NOMIRRORBITMAP) != 0);
}

BOOL MaskBlt(HDC hdcDest, int xDest, int yDest, int width, int height, HDC hdcSrc, int xSrc, int ySrc, HBITMAP hbmMask, int xMask,
             int yMask, DWORD rop) noexcept {
    // Without a mask only the foreground operation applies.
    ROP4 rop4 = hbmMask ? (rop >> 16) & 0xffff : rop4Of(rop);
    // MaskBlt's top byte is the background operation's: no NOMIRRORBITMAP there.
    return blitBetween(hdcDest, Placement{xDest, yDest, width, height}, hdcSrc, Placement{xSrc, ySrc, width, height}, hbmMask,
                       POINT{xMask, yMask}, rop4, false);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth, int SrcHeight,
                  const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return 0;
    try {
        std::lock_guard guard(dc->lock);
        auto header = dibHeaderFrom(lpbmi, iUsage);
        if (!header || !lpBits) return failWith(ERROR_INVALID_PARAMETER, 0);
        auto dib = dibBlitSource(*header, lpBits, dc->state.bkColor);
        if (!dib) return 0;
        BlitCall call;
        call.target = dc->drawingTarget();
        if (!call.target.surface) return failWith(ERROR_INVALID_HANDLE, 0);
        if (!deviceRectangle(dc->state, xDest, yDest, DestWidth, DestHeight, call.dest)) return 0;
        if (keepsOrientation(dc->state, (rop & NOMIRRORBITMAP) != 0)) unmirror(dc->state, call.dest);
        auto xlate = blitTranslation(dib->source, call.target, dc->state);
        call.source = dib->source.so;
        call.sourceRect = dibRectangle(*header, xSrc, ySrc, SrcWidth, SrcHeight);
        call.xlate = &xlate->xo;
        call.rop4 = rop4Of(rop);
        if (!drawBlit(*dc, call)) return 0;
        return std::abs(SrcHeight);
    } catch (const std::bad_alloc&) {
        return failWith(ERROR_NOT_ENOUGH_MEMORY, 0);
    }
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan, UINT cLines,
                      const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return 0;
    try {
        std::lock_guard guard(dc->lock);
        auto header = dibHeaderFrom(lpbmi, ColorUse);
        LONG width = 0, height = 0;
        if (!header || !lpvBits || !extent(w, width) || !extent(h, height)) return failWith(ERROR_INVALID_PARAMETER, 0);
        bool rle = header->compression == BI_RLE8 || header->compression == BI_RLE4;
        // The caller's bits hold scan lines StartScan .. StartScan + lines
        // (counted from the DIB's first row); an RLE stream holds them all.
        LONG full = header->height;
        if (rle) StartScan = 0, cLines = static_cast<UINT>(full);
        if (StartScan >= static_cast<UINT>(full)) return 0;
        LONG lines = static_cast<LONG>(std::min<UINT>(cLines, static_cast<UINT>(full) - StartScan));
        if (lines == 0) return 0;
        DibHeader band = *header;
        if (!rle) band.height = lines;
        auto dib = dibBlitSource(band, lpvBits, dc->state.bkColor);
        if (!dib) return 0;

        // The band's rows among the DIB's, in rows from the top.
        LONG start = static_cast<LONG>(StartScan);
        LONG bandTop = rle || header->topDown ? start : full - start - lines;
        RECTL wanted = dibRectangle(*header, xSrc, ySrc, width, height);
        LONG top = std::max(wanted.top, bandTop), bottom = std::min(wanted.bottom, bandTop + (rle ? full : lines));
        if (top >= bottom) return lines;

        BlitCall call;
        call.target = dc->drawingTarget();
        if (!call.target.surface) return failWith(ERROR_INVALID_HANDLE, 0);
        RECTL at;
        if (!deviceRectangle(dc->state, xDest, yDest, 0, 0, at)) return 0;
        // Unstretched: the destination is the source's size in pixels. A
        // mirrored DC's runs leftwards from the corner, mirrored unless the
        // layout keeps the bitmap's orientation.
        call.dest = RECTL{at.left, at.top + (top - wanted.top), at.left + width, at.top + (bottom - wanted.top)};
        if (dc->state.mirrored()) {
            call.dest.right = at.left - width;
            if (keepsOrientation(dc->state, false)) unmirror(dc->state, call.dest);
        }
        auto xlate = blitTranslation(dib->source, call.target, dc->state);
        call.source = dib->source.so;
        call.sourceRect = RECTL{wanted.left, top - bandTop, wanted.right, bottom - bandTop};
        call.xlate = &xlate->xo;
        call.rop4 = 0xcccc;
        if (!drawBlit(*dc, call)) return 0;
        return lines;
    } catch (const std::bad_alloc&) {
        return failWith(ERROR_NOT_ENOUGH_MEMORY, 0);
    }
}

int SetStretchBltMode(HDC hdc, int mode) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return 0;
    if (mode < BLACKONWHITE || mode > HALFTONE) return failWith(ERROR_INVALID_PARAMETER, 0);
    std::lock_guard guard(dc->lock);
    return std::exchange(dc->state.stretchBltMode, mode);
}

int GetStretchBltMode(HDC hdc) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return 0;
    std::lock_guard guard(dc->lock);
    return dc->state.stretchBltMode;
}

namespace {

// The ranges each field of a colour adjustment may hold.
bool adjustmentValid(const COLORADJUSTMENT& ca) {
    auto within = [](int v, int low, int high) { return v >= low && v <= high; };
    return ca.caSize == sizeof(COLORADJUSTMENT) && (ca.caFlags & ~(CA_NEGATIVE | CA_LOG_FILTER)) == 0 &&
           within(ca.caIlluminantIndex, 0, 8) && within(ca.caRedGamma, 2500, 65000) && within(ca.caGreenGamma, 2500, 65000) &&
           within(ca.caBlueGamma, 2500, 65000) && within(ca.caReferenceBlack, 0, 4000) &&
           within(ca.caReferenceWhite, 6000, 10000) && within(ca.caContrast, -100, 100) && within(ca.caBrightness, -100, 100) &&
           within(ca.caColorfulness, -100, 100) && within(ca.caRedGreenTint, -100, 100);
}

}  // namespace

BOOL SetColorAdjustment(HDC hdc, const COLORADJUSTMENT* lpca) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return FALSE;
    if (!lpca || !adjustmentValid(*lpca)) return failWith(ERROR_INVALID_PARAMETER, FALSE);
    std::lock_guard guard(dc->lock);
    dc->state.colorAdjustment = *lpca;
    return TRUE;
}

BOOL GetColorAdjustment(HDC hdc, COLORADJUSTMENT* lpca) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return FALSE;
    if (!lpca) return failWith(ERROR_INVALID_PARAMETER, FALSE);
    std::lock_guard guard(dc->lock);
    *lpca = dc->state.colorAdjustment;
    return TRUE;
}
