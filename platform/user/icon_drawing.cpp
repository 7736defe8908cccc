// Icons and cursors drawn into a DC: the pixels under the icon are read
// into a scratch DIB section, the icon is blended over them by its alpha,
// and the result goes back.
#include "images.h"
#include "paint_tools.h"

#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi_blits.h"
#include "win/gdi_drawing.h"

#include <vector>

namespace dx::user {
namespace {

// Straight alpha over what is there; DI_IMAGE alone copies the colours,
// DI_MASK alone blackens what the icon covers.
DWORD blend(DWORD under, DWORD icon, UINT flags) {
    DWORD alpha = icon >> 24;
    if ((flags & DI_NORMAL) == DI_MASK) return alpha ? 0 : under;
    if ((flags & DI_NORMAL) == DI_IMAGE) return icon & 0xFFFFFF;
    DWORD out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        DWORD a = (icon >> shift) & 0xFF, b = (under >> shift) & 0xFF;
        out |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

struct Scratch {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    DWORD* bits = nullptr;
    ~Scratch() {
        if (dc && old) SelectObject(dc, old);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
};

bool makeScratch(Scratch& s, int width, int height) {
    BITMAPINFO info = topDownDib32(width, height);
    void* bits = nullptr;
    s.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    s.dc = CreateCompatibleDC(nullptr);
    if (!s.bitmap || !s.dc) return false;
    s.old = SelectObject(s.dc, s.bitmap);
    s.bits = static_cast<DWORD*>(bits);
    return s.old != nullptr;
}

}  // namespace
}  // namespace dx::user

using namespace dx::user;

DX_API BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                       HBRUSH hbrFlickerFreeDraw, UINT diFlags) noexcept {
    (void)istepIfAniCur;  // no animated cursors: every step is the one image
    auto icon = iconOf(hIcon);
    if (!icon || !hdc) {
        if (!hdc) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!(diFlags & DI_NORMAL)) diFlags |= DI_NORMAL;
    bool systemSize = (diFlags & DI_DEFAULTSIZE) != 0;
    int width = cxWidth ? cxWidth : (systemSize ? GetSystemMetrics(icon->icon ? SM_CXICON : SM_CXCURSOR) : icon->width);
    int height = cyWidth ? cyWidth : (systemSize ? GetSystemMetrics(icon->icon ? SM_CYICON : SM_CYCURSOR) : icon->height);
    if (width <= 0 || height <= 0 || icon->width <= 0 || icon->height <= 0) return TRUE;
    try {
        Scratch s;
        if (!makeScratch(s, width, height)) return FALSE;
        // With a brush the icon goes over it, else over what the DC shows.
        RECT all{0, 0, width, height};
        bool read = hbrFlickerFreeDraw ? FillRect(s.dc, &all, hbrFlickerFreeDraw) != 0 : BitBlt(s.dc, 0, 0, width, height, hdc, xLeft, yTop, SRCCOPY) != 0;
        if (!read) return FALSE;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                size_t from = static_cast<size_t>(y * icon->height / height) * static_cast<size_t>(icon->width) + static_cast<size_t>(x * icon->width / width);
                DWORD& under = s.bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
                under = blend(under, icon->argb[from], diFlags);
            }
        return BitBlt(hdc, xLeft, yTop, width, height, s.dc, 0, 0, SRCCOPY);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

DX_API BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) noexcept { return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }
