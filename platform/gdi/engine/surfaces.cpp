// Engine surfaces: device surfaces the driver draws itself and bitmaps in
// engine memory, locked as SURFOBJs.
#include "dib_reader.h"
#include "engine_objects.h"
#include "win/errors.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace dx::gdi {

// Creates, finds, locks and erases surfaces that drivers reach by handle or by SURFOBJ. scanBytes
// gives the row size by which EngCreateBitmap checks and lays out its memory, and insertSurface
// then enters the object in the handle table and writes the handle into its SURFOBJ.
// surfaceFromObject follows that handle back, which is how unlocking finds the lock count.
// EngEraseSurface works from the SURFOBJ alone, without a lookup.
ULONG scanBytes(ULONG format, LONG width) {
    if (width <= 0) return 0;
    ULONGLONG bits = 0;
    switch (format) {
        case BMF_1BPP: bits = 1; break;
        case BMF_4BPP: bits = 4; break;
        case BMF_8BPP: bits = 8; break;
        case BMF_16BPP: bits = 16; break;
        case BMF_24BPP: bits = 24; break;
        case BMF_32BPP: bits = 32; break;
        default: return 0;
    }
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes. The 64-bit product cannot wrap for any LONG width.
    ULONGLONG bytes = (static_cast<ULONGLONG>(width) * bits + 31) / 32 * 4;
    // Zero means failure to the callers. Other results fit a LONG, so a stride can be negated for
    // lDelta.
    return bytes > std::numeric_limits<LONG>::max() ? 0 : static_cast<ULONG>(bytes);
}

std::shared_ptr<Surface> surfaceGet(HSURF hsurf) {
    auto surface = std::dynamic_pointer_cast<Surface>(handleLookup(hsurf));
    return surface && surface->tag == kSurfaceTag ? surface : nullptr;
}

Surface* surfaceFromObject(SURFOBJ* pso) {
    if (!pso) return nullptr;
    auto surface = surfaceGet(pso->hsurf);
    // The address must match as well as the handle: a copy of a SURFOBJ carries the same hsurf but
    // is not the one inside the surface.
    return surface && &surface->so == pso ? surface.get() : nullptr;
}

namespace {

HSURF insertSurface(std::shared_ptr<Surface> surface) {
    static std::atomic<ULONG> uniq{1};
    surface->so.iUniq = uniq++;
    HANDLE h = handleInsert(surface);
    // surfaceFromObject depends on this handle; without it a locked SURFOBJ could not be traced
    // back to its surface.
    surface->so.hsurf = static_cast<HSURF>(h);
    return surface->so.hsurf;
}

// Writes one pixel of a bitmap scan line.
void putPixel(BYTE* line, LONG x, int bpp, ULONG color) {
    switch (bpp) {
        case 1: {
            // The leftmost pixel is the highest bit: x = 10 is byte 1, mask 0x80 >> 2 = 0x20.
            BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
            line[x / 8] = (color & 1) ? (line[x / 8] | mask) : (line[x / 8] & ~mask);
            break;
        }
        case 4: {
            BYTE& b = line[x / 2];
            // An even x takes the high half of the byte, an odd x the low half; the neighbour's
            // half is kept.
            b = (x & 1) ? static_cast<BYTE>((b & 0xf0) | (color & 0x0f)) : static_cast<BYTE>((b & 0x0f) | ((color & 0x0f) << 4));
            break;
        }
        default:
            for (int i = 0; i < bpp / 8; ++i) line[static_cast<size_t>(x) * (bpp / 8) + i] = static_cast<BYTE>(color >> (8 * i));
    }
}

// `bytes` bytes of a row from pixels of `size` bytes, each the low bytes of
// color: one pixel written, then the row copied onto itself in doubling
// runs; a pixel whose bytes are all alike (white, black) is one memset.
void fillRow(BYTE* row, size_t bytes, int size, ULONG color) {
    // Room for the largest pixel, so size must be from 1 to 4.
    BYTE pixel[4];
    for (int i = 0; i < size; ++i) pixel[i] = static_cast<BYTE>(color >> (8 * i));
    if (std::all_of(pixel, pixel + size, [&](BYTE b) { return b == pixel[0]; })) {
        std::memset(row, pixel[0], bytes);
        return;
    }
    const size_t unit = static_cast<size_t>(size);
    std::memcpy(row, pixel, std::min(unit, bytes));
    // Each copy is no longer than what is already filled, so source and target do not overlap. For
    // 30 bytes of 3-byte pixels the runs are 3, 6, 12 and 6.
    for (size_t done = unit; done < bytes; done *= 2) std::memcpy(row + done, row, std::min(done, bytes - done));
}

// A bitmap whose bits are a BI_RLE8 or BI_RLE4 stream of lWidth bytes at
// pvBits, kept as given (cjBits the stream) for drivers that pass it on.
HBITMAP createRleBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
    if (sizl.cx <= 0 || sizl.cy <= 0 || lWidth <= 0 || !pvBits || (fl & BMF_TOPDOWN)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto surface = std::make_shared<Surface>();
        SURFOBJ& so = surface->so;
        so.sizlBitmap = sizl;
        so.cjBits = static_cast<ULONG>(lWidth);
        // The surface only points at the stream, so the caller's memory must outlive it.
        so.pvBits = so.pvScan0 = pvBits;
        so.iBitmapFormat = iFormat;
        so.iType = STYPE_BITMAP;
        so.fjBitmap = static_cast<USHORT>(fl & (BMF_NOZEROINIT | BMF_USERMEM));
        return reinterpret_cast<HBITMAP>(insertSurface(surface));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) noexcept {
    // The row size of one pixel serves as a test of the format: it is zero for those scanBytes
    // does not know, the RLE formats among them.
    if (sizl.cx <= 0 || sizl.cy <= 0 || scanBytes(iFormatCompat, 1) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto surface = std::make_shared<Surface>();
        surface->so.dhsurf = dhsurf;
        surface->so.sizlBitmap = sizl;
        surface->so.iBitmapFormat = iFormatCompat;
        surface->so.iType = STYPE_DEVICE;
        return insertSurface(surface);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) noexcept {
    // RLE goes first because scanBytes answers 0 for it, which would be refused below.
    if (iFormat == BMF_4RLE || iFormat == BMF_8RLE) return createRleBitmap(sizl, lWidth, iFormat, fl, pvBits);
    ULONG minimum = scanBytes(iFormat, sizl.cx);
    // An lWidth of 0 asks for the smallest stride; any other must hold at least one full row.
    if (minimum == 0 || sizl.cy <= 0 || lWidth < 0 || (lWidth != 0 && static_cast<ULONG>(lWidth) < minimum)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ULONG stride = lWidth ? static_cast<ULONG>(lWidth) : minimum;
    // Multiplied in 64 bits so that the test below sees the true size before it is narrowed for
    // cjBits.
    ULONGLONG size = static_cast<ULONGLONG>(stride) * static_cast<ULONGLONG>(sizl.cy);
    if (size > std::numeric_limits<LONG>::max()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    try {
        auto surface = std::make_shared<Surface>();
        BYTE* bits = static_cast<BYTE*>(pvBits);
        // Without caller memory the surface owns its bits, zeroed even when BMF_NOZEROINIT is
        // given. Otherwise it only points at the caller's.
        if (!bits) {
            surface->bits.assign(static_cast<size_t>(size), 0);
            bits = surface->bits.data();
        }
        SURFOBJ& so = surface->so;
        so.sizlBitmap = sizl;
        so.cjBits = static_cast<ULONG>(size);
        so.pvBits = bits;
        so.iBitmapFormat = iFormat;
        so.iType = STYPE_BITMAP;
        so.fjBitmap = static_cast<USHORT>(fl & (BMF_TOPDOWN | BMF_NOZEROINIT | BMF_USERMEM));
        if (fl & BMF_TOPDOWN) {
            so.pvScan0 = bits;
            so.lDelta = static_cast<LONG>(stride);
        } else {
            // Bottom-up: the top row is last in memory and each next one lies lower. With 3 rows
            // of 8 bytes, pvScan0 is bits + 16, lDelta is -8, and row 2 is at bits.
            so.pvScan0 = bits + static_cast<size_t>(size) - stride;
            so.lDelta = -static_cast<LONG>(stride);
        }
        return reinterpret_cast<HBITMAP>(insertSurface(surface));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) noexcept {
    auto surface = surfaceGet(hsurf);
    EngineDevice* device = deviceGet(hdev);
    // Everything is checked before the first write, so a refused call leaves the surface as it
    // was.
    if (!surface || !device || (flHooks & ~HOOK_FLAGS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    surface->so.hdev = hdev;
    surface->so.dhpdev = device->dhpdev;
    surface->hooks = flHooks;
    surface->style = device->style;
    return TRUE;
}

BOOL EngDeleteSurface(HSURF hsurf) noexcept {
    if (!surfaceGet(hsurf)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return dx::handleRemove(hsurf) ? TRUE : FALSE;
}

SURFOBJ* EngLockSurface(HSURF hsurf) noexcept {
    auto surface = surfaceGet(hsurf);
    if (!surface) return nullptr;
    ++surface->locks;
    // This is the SURFOBJ inside the Surface, not a copy, so surfaceFromObject can match its
    // address on unlock.
    return &surface->so;
}

void EngUnlockSurface(SURFOBJ* pso) noexcept {
    if (Surface* surface = surfaceFromObject(pso)) {
        // An unlock without a lock is ignored rather than taking the count below zero.
        if (surface->locks > 0) --surface->locks;
    }
}

BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) noexcept {
    if (!pso || !prcl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pso->iType != STYPE_BITMAP) return TRUE;  // the driver paints its own surface
    int bpp = formatBits(pso->iBitmapFormat);
    if (bpp == 0 || !pso->pvScan0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONG left = std::max<LONG>(prcl->left, 0), top = std::max<LONG>(prcl->top, 0);
    LONG right = std::min<LONG>(prcl->right, pso->sizlBitmap.cx), bottom = std::min<LONG>(prcl->bottom, pso->sizlBitmap.cy);
    // Must come before the byte count, where a negative width would turn into a huge size_t. An
    // empty height needs no test, as the loop then does not run.
    if (left >= right) return TRUE;
    // Whole-byte pixels: the first row is filled and copied to the others.
    const BYTE* first = nullptr;
    // Used only for whole-byte pixels: at 24 bits, x from 2 to 5 starts at byte 6 and takes 9
    // bytes.
    const size_t offset = static_cast<size_t>(left) * static_cast<size_t>(bpp) / 8;
    const size_t bytes = static_cast<size_t>(right - left) * static_cast<size_t>(bpp) / 8;
    for (LONG y = top; y < bottom; ++y) {
        // Signed arithmetic, as lDelta is negative for bottom-up bitmaps.
        BYTE* line = static_cast<BYTE*>(pso->pvScan0) + static_cast<ptrdiff_t>(y) * pso->lDelta;
        if (first) {
            std::memcpy(line + offset, first, bytes);
        } else if (bpp % 8 == 0) {
            fillRow(line + offset, bytes, bpp / 8, iColor);
            first = line + offset;
        } else {
            // Pixels smaller than a byte share bytes with neighbours outside the rectangle, so
            // each is merged in by itself and first stays null.
            for (LONG x = left; x < right; ++x) putPixel(line, x, bpp, iColor);
        }
    }
    return TRUE;
}
