// Bitmaps as GDI objects: CreateBitmap, CreateCompatibleBitmap,
// CreateDIBSection, and their default palettes.
#include "bitmap_object.h"

#include "logical_brush.h"
#include "printer_dc.h"
#include "raster/raster_dib.h"
#include "win/bitmaps.h"
#include "win/errors.h"

#include <array>
#include <cstring>
#include <mutex>

namespace dx::gdi {
namespace {

// The 20 colours every palette device reserves, 0x00BBGGRR: ten at the
// start of a 256-colour palette, ten at its end.
constexpr std::array<ULONG, 20> kSystemColors = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xc0c0c0, 0xc0dcc0, 0xf0caa6,
    0xf0fbff, 0xa4a0a0, 0x808080, 0x0000ff, 0x00ff00, 0x00ffff, 0xff0000, 0xff00ff, 0xffff00, 0xffffff};

// The first eight and the last eight of kSystemColors, without the four between them.
constexpr std::array<ULONG, 16> kVgaColors = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xc0c0c0,
                                              0x808080, 0x0000ff, 0x00ff00, 0x00ffff, 0xff0000, 0xff00ff, 0xffff00, 0xffffff};

// Makes the palette for a bitmap that brings none: a colour table up to 8 bits, 5-5-5 masks at 16
// bits, and blue-green-red order for the deeper formats.
HPALETTE makeDefaultPalette(ULONG format) {
    switch (format) {
        case BMF_1BPP: {
            ULONG mono[2] = {0x000000, 0xffffff};
            return EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0);
        }
        case BMF_4BPP: {
            std::array<ULONG, 16> colors = kVgaColors;
            return EngCreatePalette(PAL_INDEXED, 16, colors.data(), 0, 0, 0);
        }
        case BMF_8BPP: {
            std::array<ULONG, 256> colors{};
            // The system colours take indices 0 to 9 and 246 to 255.
            for (int i = 0; i < 10; ++i) colors[i] = kSystemColors[i], colors[246 + i] = kSystemColors[10 + i];
            // Between them a 6 x 6 x 6 colour cube and 20 greys.
            int at = 10;
            // Red changes fastest, and steps of 51 cover 0 to 255. The 216 colours fill indices 10
            // to 225.
            for (int b = 0; b < 6; ++b) {
                for (int g = 0; g < 6; ++g) {
                    for (int r = 0; r < 6; ++r) colors[at++] = static_cast<ULONG>(r * 51 | (g * 51) << 8 | (b * 51) << 16);
                }
            }
            // Twenty slots remain, so i runs from 1 to 20 and the greys from 0x0c0c0c to 0xf0f0f0.
            for (int i = 1; at < 246; ++i) colors[at++] = static_cast<ULONG>(i * 12) * 0x010101u;
            return EngCreatePalette(PAL_INDEXED, 256, colors.data(), 0, 0, 0);
        }
        case BMF_16BPP: return EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0x7c00, 0x03e0, 0x001f);
        default: return EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    }
}

HBITMAP insertBitmap(std::shared_ptr<BitmapObject> bitmap) {
    return static_cast<HBITMAP>(gdiObjectInsert(std::move(bitmap)));
}

}  // namespace

// The cast turns away handles of other object types as well as unknown ones, with the same error.
// The returned reference keeps the bitmap alive while the caller works with it.
std::shared_ptr<BitmapObject> bitmapObjectGet(HBITMAP handle) {
    auto object = std::dynamic_pointer_cast<BitmapObject>(dx::handleLookup(handle));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// Makes each format's palette on first use and then hands out the same handle, under a lock.
// Bitmaps share it, so it must not be deleted by one of them; ownsPalette keeps the destructor
// from doing so. A failed creation leaves the slot null and is tried again on the next call.
HPALETTE defaultPalette(ULONG format) {
    static std::mutex lock;
    static std::array<HPALETTE, BMF_32BPP + 1> palettes{};
    if (format < BMF_1BPP || format > BMF_32BPP) return nullptr;
    std::lock_guard guard(lock);
    if (!palettes[format]) palettes[format] = makeDefaultPalette(format);
    return palettes[format];
}

BitmapObject::~BitmapObject() {
    // The surface is unlocked before it is deleted, since so points into it.
    if (so) EngUnlockSurface(so);
    if (surface) EngDeleteSurface(surface);
    if (palette && ownsPalette) EngDeletePalette(palette);
}

// Puts the bitmap into a memory DC and returns the handle of the one it replaces. selectedIn
// records a single holder, so a bitmap held by another DC is refused, while selecting it again
// into the same DC succeeds.
HGDIOBJ BitmapObject::selectInto(DeviceContext& dc, const std::shared_ptr<GdiObject>& self) {
    auto* memory = dynamic_cast<MemoryDc*>(&dc);
    if (!memory || (selectedIn && selectedIn != &dc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Lines drawn on it are styled for the device the DC is like.
    if (Surface* drawn = surfaceFromObject(so)) drawn->style = styleStepsOf(memory->gdiInfo);
    HGDIOBJ previous = dc.state.bitmap.handle();
    // The old bitmap is reached through the Selection, so its mark is cleared before the Selection
    // is overwritten. That frees it to be selected into another DC.
    if (auto* old = dc.state.bitmap.as<BitmapObject>(); old && old != this) old->selectedIn = nullptr;
    selectedIn = stock ? nullptr : &dc;  // the stock bitmap is every new DC's
    dc.state.bitmap = Selection(self);
    return previous;
}

// Creates the surface and keeps it locked for the bitmap's whole life. A palette passed in becomes
// the bitmap's to delete only on success; on a null return it still belongs to the caller.
std::shared_ptr<BitmapObject> bitmapCreate(ULONG format, LONG width, LONG height, bool bottomUp, HPALETTE palette) {
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->surface = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{width, height}, 0, format, bottomUp ? 0 : BMF_TOPDOWN, nullptr));
    if (!bitmap->surface) return nullptr;
    bitmap->so = EngLockSurface(bitmap->surface);
    bitmap->palette = palette ? palette : defaultPalette(format);
    bitmap->ownsPalette = palette != nullptr;
    return bitmap;
}

// Made once, on the first call. The static holds its own reference, so the object does not depend
// on its handle to stay alive.
std::shared_ptr<BitmapObject> stockBitmap() {
    static const auto bitmap = [] {
        auto b = bitmapCreate(BMF_1BPP, 1, 1, false, nullptr);
        b->stock = true;
        gdiObjectInsert(b);
        return b;
    }();
    return bitmap;
}

// Counts the bytes of header, masks and colour table, which tells dibHeaderFrom how much to copy.
// The fields are read with memcpy at fixed offsets, because the kind of header is known only from
// its size and the pointer need not be aligned.
std::optional<ULONG> dibInfoBytes(const void* info, UINT usage) {
    if (!info) return std::nullopt;
    const BYTE* p = static_cast<const BYTE*>(info);
    DWORD size = 0;
    std::memcpy(&size, p, 4);
    if (size != 12 && size != 40 && size != 52 && size != 56 && size != 108 && size != 124) return std::nullopt;
    WORD bitCount = 0;
    DWORD compression = 0, clrUsed = 0;
    // The 12-byte header has 16-bit dimensions, which puts its bit count at 10 instead of 14, and
    // it has no compression or colour count.
    std::memcpy(&bitCount, p + (size == 12 ? 10 : 14), 2);
    if (size != 12) std::memcpy(&compression, p + 16, 4), std::memcpy(&clrUsed, p + 32, 4);
    // Masks belong to 16- and 32-bit DIBs: a paletted one that says bit
    // fields is refused here, before its length is counted with masks its
    // caller made no room for.
    if (compression == BI_BITFIELDS && bitCount != 16 && bitCount != 32) return std::nullopt;
    // Only the 40-byte header is followed by its masks; the longer ones hold them inside.
    ULONGLONG bytes = size + (size == 40 && compression == BI_BITFIELDS ? 12 : 0);
    if (bitCount > 8) return static_cast<ULONG>(bytes);  // a table there goes unread
    // A count of 0 means a full table. One larger than the depth can index is refused, such as 300
    // at 8 bits, which also bounds the copy made later.
    ULONGLONG count = clrUsed ? clrUsed : 1ull << bitCount;
    if (count > (1ull << bitCount)) return std::nullopt;
    // An entry is a 2-byte index, a 3-byte triple or a 4-byte quad: a full 8-bit table of quads
    // after a 40-byte header gives 40 + 1024 = 1064.
    return static_cast<ULONG>(bytes + count * (usage == DIB_PAL_COLORS ? 2 : size == 12 ? 3 : 4));
}

// Works on a copy cut to the length from dibInfoBytes, so a field can be changed without touching
// the caller's memory.
std::optional<DibHeader> dibHeaderFrom(const BITMAPINFO* info, UINT usage) {
    auto bytes = dibInfoBytes(info, usage);
    if (!bytes) return std::nullopt;
    std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(info), reinterpret_cast<const BYTE*>(info) + *bytes);
    DWORD size = 0;
    std::memcpy(&size, copy.data(), 4);
    WORD bitCount = 0;
    std::memcpy(&bitCount, copy.data() + (size == 12 ? 10 : 14), 2);
    // The copy leaves such a table out, so a count kept here would promise colours that are not in
    // it.
    if (size != 12 && bitCount > 8) std::memset(copy.data() + 32, 0, 4);  // biClrUsed: no table is read
    auto header = dibReadHeader(copy, usage);
    if (header && header->paletteIndices) {
        // The entries are palette indices here and are looked up in the system colours, not in a
        // DC's palette: 9 becomes 0xf0caa6, and 20 or more becomes black. The flag is cleared
        // because they are now colours.
        for (ULONG& c : header->colors) c = c < kSystemColors.size() ? kSystemColors[c] : 0;
        header->paletteIndices = false;
    }
    return header;
}

// Lays out header, then colour table or masks, then rows, in one buffer owned by the brush.
// Returns null for a bad handle or when GetDIBits delivers no rows.
std::shared_ptr<LogicalBrush> patternBrushOf(HBITMAP hbm) {
    auto bitmap = bitmapObjectGet(hbm);
    if (!bitmap) return nullptr;
    // The brush keeps a packed DIB of the bitmap in its own format.
    const SURFOBJ& so = *bitmap->so;
    WORD bits = static_cast<WORD>(formatBits(so.iBitmapFormat));
    auto palette = paletteGet(bitmap->palette);
    bool fields = palette && palette->mode == PAL_BITFIELDS;
    // Four bytes for each of 2^bits colours, so 8 at 1 bit and 1024 at 8; three masks take 12, and
    // other depths need nothing.
    size_t table = bits <= 8 ? size_t{4} << bits : fields ? 12 : 0;
    ULONG stride = scanBytes(so.iBitmapFormat, so.sizlBitmap.cx);
    auto brush = std::make_shared<LogicalBrush>();
    brush->style = BS_DIBPATTERNPT;
    brush->color = DIB_RGB_COLORS;
    brush->sourceBitmap = hbm;
    std::vector<BYTE>& dib = brush->packedDib;
    dib.assign(sizeof(BITMAPINFOHEADER) + table + static_cast<size_t>(stride) * so.sizlBitmap.cy, 0);
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), so.sizlBitmap.cx, so.sizlBitmap.cy, 1, bits,
                            fields ? BI_BITFIELDS : BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(dib.data(), &header, sizeof(header));
    if (fields) {
        DWORD masks[3] = {palette->red, palette->green, palette->blue};
        std::memcpy(dib.data() + sizeof(header), masks, sizeof(masks));
    }
    auto* info = reinterpret_cast<BITMAPINFO*>(dib.data());
    // info points into dib itself, so the colour table that GetDIBits writes lands between the
    // header and the rows.
    if (GetDIBits(nullptr, hbm, 0, static_cast<UINT>(so.sizlBitmap.cy), dib.data() + sizeof(header) + table, info, DIB_RGB_COLORS) == 0) {
        return nullptr;
    }
    return brush;
}

}  // namespace dx::gdi

using namespace dx::gdi;

namespace {

HBITMAP failBitmap(DWORD error) {
    SetLastError(error);
    return nullptr;
}

}  // namespace

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) noexcept {
    ULONG format = formatForBits(nBitCount);
    if (nWidth <= 0 || nHeight <= 0 || nPlanes != 1 || format == 0) return failBitmap(ERROR_INVALID_PARAMETER);
    // Rounds a row up to whole 16-bit words: 17 pixels at 1 bit take (17 + 15) / 16 * 2 = 4 bytes.
    // In 64 bits even the largest dimensions cannot overflow the product before it is compared
    // with the limit.
    ULONGLONG rowBytes = (static_cast<ULONGLONG>(nWidth) * nBitCount + 15) / 16 * 2;
    if (rowBytes * static_cast<ULONGLONG>(nHeight) > 0x7fffffffu) return failBitmap(ERROR_INVALID_PARAMETER);
    try {
        auto bitmap = bitmapCreate(format, nWidth, nHeight, false, nullptr);
        if (!bitmap) return nullptr;
        if (lpBits) {
            // The caller's rows run top down, each padded to 2 bytes.
            const BYTE* in = static_cast<const BYTE*>(lpBits);
            BYTE* scan0 = static_cast<BYTE*>(bitmap->so->pvScan0);
            for (LONG y = 0; y < nHeight; ++y) {
                // The surface steps by lDelta, which can differ from rowBytes, so the rows are
                // copied one at a time.
                std::memcpy(scan0 + static_cast<ptrdiff_t>(y) * bitmap->so->lDelta, in + y * rowBytes, static_cast<size_t>(rowBytes));
            }
        }
        return insertBitmap(std::move(bitmap));
    } catch (const std::bad_alloc&) {
        return failBitmap(ERROR_NOT_ENOUGH_MEMORY);
    }
}

// A memory DC passes on the format of its selected bitmap, so a new one, which holds the stock
// bitmap, gives a monochrome result. A printer's depth is bits times planes, or 24 when no format
// has that depth; other DCs get 32. CreateBitmap checks the dimensions.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return nullptr;
    ULONG format = BMF_32BPP;
    if (auto* memory = dynamic_cast<MemoryDc*>(dc.get())) {
        auto* selected = memory->state.bitmap.as<BitmapObject>();
        format = selected ? selected->so->iBitmapFormat : BMF_1BPP;
    } else if (auto* printer = dynamic_cast<PrinterDc*>(dc.get())) {
        format = formatForBits(printer->pdev.gdiInfo.cBitsPixel * printer->pdev.gdiInfo.cPlanes);
        if (format == 0) format = BMF_24BPP;
    }
    int bits = formatBits(format);
    return CreateBitmap(cx, cy, 1, static_cast<UINT>(bits), nullptr);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD) noexcept {
    // Cleared first, so that a refusal by the checks below leaves null with the caller.
    if (ppvBits) *ppvBits = nullptr;
    if (hSection) return failBitmap(ERROR_NOT_SUPPORTED);
    try {
        auto header = dibHeaderFrom(pbmi, usage);
        // Run-length rows have no fixed place for a pixel, so they cannot serve as a surface to
        // draw on.
        if (!header || header->compression == BI_RLE8 || header->compression == BI_RLE4) return failBitmap(ERROR_INVALID_PARAMETER);
        HPALETTE palette = dibPalette(*header);
        if (!palette) return failBitmap(ERROR_NOT_ENOUGH_MEMORY);
        auto bitmap = bitmapCreate(header->format, header->width, header->height, !header->topDown, palette);
        if (!bitmap) {
            EngDeletePalette(palette);
            return nullptr;
        }
        bitmap->ownsPalette = true;
        bitmap->dibSection = true;
        // The caller reads and writes the surface's own pixels through this pointer, so it is good
        // only while the bitmap lives.
        if (ppvBits) *ppvBits = bitmap->so->pvBits;
        return insertBitmap(std::move(bitmap));
    } catch (const std::bad_alloc&) {
        return failBitmap(ERROR_NOT_ENOUGH_MEMORY);
    }
}

HBRUSH CreatePatternBrush(HBITMAP hbm) noexcept {
    try {
        auto brush = patternBrushOf(hbm);
        return brush ? static_cast<HBRUSH>(gdiObjectInsert(brush)) : nullptr;
    } catch (const std::bad_alloc&) {
        // The exception has to end here, since leaving a noexcept function would terminate the
        // program.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}
