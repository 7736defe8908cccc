// CreateDIBitmap: a device bitmap made from a DIB's header, filled with its
// bits on request.
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"

#include <cstdlib>

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits, const BITMAPINFO* pbmi,
                       UINT iUsage) noexcept {
    if (!pbmih || pbmih->biSize < sizeof(BITMAPCOREHEADER) || (flInit & CBM_INIT && (!pbmi || !pjBits))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A core header's size is in words.
    LONG width, height;
    if (pbmih->biSize == sizeof(BITMAPCOREHEADER)) {
        auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(pbmih);
        width = core->bcWidth;
        height = core->bcHeight;
    } else {
        width = pbmih->biWidth;
        height = pbmih->biHeight == LONG(0x80000000) ? 0 : std::abs(pbmih->biHeight);
    }
    if (width <= 0 || height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The device's format: its bits a pixel, one plane; monochrome without a DC.
    UINT bits = 1;
    if (hdc) {
        int device = GetDeviceCaps(hdc, BITSPIXEL) * GetDeviceCaps(hdc, PLANES);
        if (device <= 0) return nullptr;
        bits = static_cast<UINT>(device);
    }
    HBITMAP bitmap = CreateBitmap(width, height, 1, bits, nullptr);
    if (!bitmap) return nullptr;
    if ((flInit & CBM_INIT) && SetDIBits(hdc, bitmap, 0, static_cast<UINT>(height), pjBits, pbmi, iUsage) == 0) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}
