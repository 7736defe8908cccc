// SetDIBits and GetDIBits: rows between an application's DIB and a bitmap,
// translated between the DIB's colours and the bitmap's palette.
#include "bitmap_object.h"
#include "engine/translation.h"
#include "raster/raster_dib.h"
#include "win/bitmaps.h"
#include "win/engraster.h"
#include "win/errors.h"

#include <cstring>

using namespace dx::gdi;

namespace {

int failRows(DWORD error) {
    SetLastError(error);
    return 0;
}

// The bitmap's rows that DIB rows start .. start + lines cover: counted
// from the bottom for a bottom-up DIB, from the top for a top-down one.
RECTL rowsOf(const SURFOBJ& so, bool topDown, UINT start, UINT lines) {
    LONG top = topDown ? static_cast<LONG>(start) : so.sizlBitmap.cy - static_cast<LONG>(start + lines);
    return {0, top, so.sizlBitmap.cx, top + static_cast<LONG>(lines)};
}

// Rows of the request that exist in the bitmap.
UINT rowsInside(const SURFOBJ& so, UINT start, UINT lines) {
    UINT height = static_cast<UINT>(so.sizlBitmap.cy);
    return start >= height ? 0 : std::min(lines, height - start);
}

// Fills in the header GetDIBits is asked about: from the bitmap when
// biBitCount is 0, else the image size of the format asked for.
int describe(const BitmapObject& bitmap, BITMAPINFO* info) {
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER)) return failRows(ERROR_INVALID_PARAMETER);
    if (h.biBitCount == 0) {
        h.biWidth = bitmap.so->sizlBitmap.cx;
        h.biHeight = bitmap.so->sizlBitmap.cy;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(formatBits(bitmap.so->iBitmapFormat));
        h.biCompression = BI_RGB;
        h.biClrUsed = h.biClrImportant = 0;
        h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
    }
    ULONG stride = (static_cast<ULONG>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    h.biSizeImage = stride * static_cast<ULONG>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    return 1;
}

}  // namespace

int SetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi, UINT ColorUse) noexcept {
    try {
        auto bitmap = bitmapObjectGet(hbm);
        if (!bitmap) return 0;
        auto header = dibHeaderFrom(lpbmi, ColorUse);
        if (!header || !lpBits) return failRows(ERROR_INVALID_PARAMETER);
        DibImage image;
        bool rle = header->compression == BI_RLE8 || header->compression == BI_RLE4;
        UINT lines = rowsInside(*bitmap->so, start, std::min<UINT>(cLines, static_cast<UINT>(header->height)));
        if (lines == 0) return 0;
        auto bits = static_cast<const BYTE*>(lpBits);
        UINT from = start;
        if (rle) {
            // The stream codes the whole DIB; its rows start .. start + lines are taken.
            image.stream = {bits, header->bitsBytes};
            image.decoded.assign(static_cast<size_t>(header->stride) * header->height, 0);
            rleDecode(image.stream, header->compression == BI_RLE4, header->width, header->height, header->stride, image.decoded.data());
            image.header = *header;
        } else {
            // The caller's bits hold the rows asked for, and no more.
            image.header = *header;
            image.header.height = static_cast<LONG>(lines);
            image.bits = {bits, static_cast<size_t>(header->stride) * lines};
            from = 0;
        }
        auto source = dibSource(image, false);
        if (!source) return 0;
        auto xlate = translationCreate(source->palette(), bitmap->palette);
        RECTL rect = rowsOf(*bitmap->so, header->topDown, start, lines);
        rect.right = std::min(rect.right, header->width);
        LONG sourceTop = header->topDown ? static_cast<LONG>(from) : image.header.height - static_cast<LONG>(from + lines);
        POINTL at{0, sourceTop};
        if (!EngCopyBits(bitmap->so, source->so(), nullptr, &xlate->xo, &rect, &at)) return 0;
        return static_cast<int>(lines);
    } catch (const std::bad_alloc&) {
        return failRows(ERROR_NOT_ENOUGH_MEMORY);
    }
}

int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi, UINT usage) noexcept {
    try {
        auto bitmap = bitmapObjectGet(hbm);
        if (!bitmap) return 0;
        if (!lpbmi) return failRows(ERROR_INVALID_PARAMETER);
        if (!lpvBits && lpbmi->bmiHeader.biBitCount == 0) return describe(*bitmap, lpbmi);
        auto header = dibHeaderFrom(lpbmi, usage == DIB_PAL_COLORS ? DIB_RGB_COLORS : usage);
        if (!header || header->compression == BI_RLE8 || header->compression == BI_RLE4) return failRows(ERROR_INVALID_PARAMETER);
        // The DIB's colours: its masks or BGR bytes above 8 bits; below, the
        // bitmap's own table when the formats agree, else the format's
        // default, written back into the caller's table.
        HPALETTE made = header->bitCount > 8 ? dibPalette(*header) : nullptr;
        HPALETTE target = made ? made : header->format == bitmap->so->iBitmapFormat ? bitmap->palette : defaultPalette(header->format);
        std::shared_ptr<Palette> own = paletteGet(target);
        if (!own) return failRows(ERROR_NOT_ENOUGH_MEMORY);
        if (header->bitCount <= 8 && lpbmi->bmiHeader.biSize >= sizeof(BITMAPINFOHEADER)) {
            ULONG count = 1u << header->bitCount;
            for (ULONG i = 0; i < count; ++i) {
                COLORREF c = i < own->colors.size() ? own->colors[i] : 0;
                RGBQUAD q{static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 0};
                std::memcpy(reinterpret_cast<BYTE*>(lpbmi) + lpbmi->bmiHeader.biSize + 4 * i, &q, 4);
            }
        }
        if (!lpvBits) {
            if (made) EngDeletePalette(made);
            return describe(*bitmap, lpbmi);
        }
        UINT lines = rowsInside(*bitmap->so, start, std::min<UINT>(cLines, static_cast<UINT>(header->height)));
        int result = 0;
        if (lines > 0) {
            SIZEL size{std::min(header->width, bitmap->so->sizlBitmap.cx), static_cast<LONG>(lines)};
            HSURF out = reinterpret_cast<HSURF>(
                EngCreateBitmap(SIZEL{header->width, size.cy}, static_cast<LONG>(header->stride), header->format,
                                header->topDown ? BMF_TOPDOWN : 0, lpvBits));
            SURFOBJ* so = EngLockSurface(out);
            auto xlate = translationCreate(bitmap->palette, target);
            RECTL rect{0, 0, size.cx, size.cy};
            RECTL rows = rowsOf(*bitmap->so, header->topDown, start, lines);
            POINTL at{0, rows.top};
            result = EngCopyBits(so, bitmap->so, nullptr, &xlate->xo, &rect, &at) ? static_cast<int>(lines) : 0;
            EngUnlockSurface(so);
            EngDeleteSurface(out);
        }
        if (made) EngDeletePalette(made);
        return result;
    } catch (const std::bad_alloc&) {
        return failRows(ERROR_NOT_ENOUGH_MEMORY);
    }
}
