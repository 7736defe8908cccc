// GetPixel and SetPixel: one device pixel inside the DC's clip, read back
// through a blit into a 32-bit pixel and written as a one-pixel fill with
// a solid brush, so that every surface format and driver is taken as
// drawing takes it.
#include "dc_state.h"
#include "logical_brush.h"
#include "path_drawing.h"
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_blits.h"

namespace dx::gdi {
namespace {

// The device pixel of a logical point when the DC may draw there.
bool visiblePixel(DeviceContext& dc, int x, int y, POINTL& out) {
    PointD p = apply(dc.state.toDevice(), PointD{double(x), double(y)});
    LONG px, py;
    if (!pixelOf(p.x, px) || !pixelOf(p.y, py)) return false;
    if (!dc.state.clip.visible(dc.surfaceBounds()).contains(px, py)) return false;
    out = POINTL{px, py};
    return true;
}

// The pixel's colour: a device-unit blit into a 32-bit DIB section.
COLORREF readPixel(HDC hdc, POINTL pixel) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP one = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC into = CreateCompatibleDC(nullptr);
    COLORREF colour = CLR_INVALID;
    if (one && into) {
        HGDIOBJ old = SelectObject(into, one);
        int level = SaveDC(hdc);
        // The source in device units: no mapping, no world transform.
        SetMapMode(hdc, MM_TEXT);
        ModifyWorldTransform(hdc, nullptr, MWT_IDENTITY);
        SetWindowOrgEx(hdc, 0, 0, nullptr);
        SetViewportOrgEx(hdc, 0, 0, nullptr);
        if (BitBlt(into, 0, 0, 1, 1, hdc, pixel.x, pixel.y, SRCCOPY)) {
            DWORD bgr = *static_cast<const DWORD*>(bits);
            colour = RGB((bgr >> 16) & 0xff, (bgr >> 8) & 0xff, bgr & 0xff);
        }
        RestoreDC(hdc, level);
        SelectObject(into, old);
    }
    if (into) DeleteDC(into);
    if (one) DeleteObject(one);
    return colour;
}

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

COLORREF GetPixel(HDC hdc, int x, int y) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return CLR_INVALID;
    std::lock_guard guard(dc->lock);
    try {
        POINTL pixel;
        if (!visiblePixel(*dc, x, y, pixel)) return CLR_INVALID;
        return readPixel(hdc, pixel);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return CLR_INVALID;
    }
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return CLR_INVALID;
    std::lock_guard guard(dc->lock);
    try {
        POINTL pixel;
        if (!visiblePixel(*dc, x, y, pixel)) return CLR_INVALID;
        HBRUSH brush = CreateSolidBrush(color);
        if (!brush) return CLR_INVALID;
        Selection kept = dc->state.brush;
        dc->state.brush = Selection(gdiObjectGet(brush));
        bool done = patternBlit(*dc, RECTL{pixel.x, pixel.y, pixel.x + 1, pixel.y + 1}, PATCOPY);
        dc->state.brush = kept;
        DeleteObject(brush);
        if (!done) return CLR_INVALID;
        // The colour the surface holds now; a surface that cannot be read
        // back (a printer's) took the colour asked for.
        COLORREF drawn = readPixel(hdc, pixel);
        return drawn == CLR_INVALID ? (color & 0xffffff) : drawn;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return CLR_INVALID;
    }
}
