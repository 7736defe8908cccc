// CreateSolidBrush, CreateHatchBrush, CreateBrushIndirect and the hatch patterns.
#include "logical_brush.h"
#include "bitmap_object.h"

#include "engine/dib_reader.h"
#include "logical_palette.h"
#include "win/errors.h"
#include "win/gdi.h"

#include <cstring>

namespace dx::gdi {
namespace {

// Rows from the top; bit 7 is the left pixel.
constexpr BYTE kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL: top left to bottom right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL: bottom left to top right
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0xff},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

HBRUSH insertBrush(std::shared_ptr<LogicalBrush> brush) {
    if (!brush) return nullptr;
    return static_cast<HBRUSH>(gdiObjectInsert(std::move(brush)));
}

// A DIB_PAL_COLORS DIB with its table of 16-bit palette indices replaced by
// the colours they name (RGBQUADs, RGBTRIPLEs after a core header). Every
// DC's palette is the default one, so the colours are known when the brush
// is made.
std::vector<BYTE> withPaletteColors(const BYTE* bytes, const DibHeader& h) {
    size_t count = h.colors.size();
    if (h.bitCount > 8 && h.headerSize >= 40) {  // an unused table of biClrUsed entries
        DWORD used = 0;
        std::memcpy(&used, bytes + 32, sizeof used);
        count = used;
    }
    size_t indices = h.infoBytes - 2 * count;
    size_t entry = h.headerSize == 12 ? 3 : 4;
    std::vector<BYTE> out(bytes, bytes + indices);
    for (size_t i = 0; i < count; ++i) {
        WORD index = static_cast<WORD>(bytes[indices + 2 * i] | bytes[indices + 2 * i + 1] << 8);
        COLORREF c = defaultPaletteColor(index);
        BYTE quad[4] = {BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0};  // blue, green, red
        out.insert(out.end(), quad, quad + entry);
    }
    out.insert(out.end(), bytes + h.infoBytes, bytes + h.infoBytes + h.bitsBytes);
    return out;
}

}  // namespace

bool patternBrushTake(LogicalBrush& brush, const void* packedDib, UINT usage) {
    if (!packedDib || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return false;
    // The caller's DIB has no length: its header says how far the colour
    // table and the bits reach. The reader looks no further than the header
    // and table it describes, within the most any header and table take.
    constexpr size_t kMostInfo = 124 + 12 + 256 * 4;
    const BYTE* bytes = static_cast<const BYTE*>(packedDib);
    auto header = dibReadHeader(std::span<const BYTE>(bytes, kMostInfo), usage);
    if (!header) return false;
    size_t length = static_cast<size_t>(header->infoBytes) + header->bitsBytes;
    std::vector<BYTE> copy = usage == DIB_PAL_COLORS ? withPaletteColors(bytes, *header) : std::vector<BYTE>(bytes, bytes + length);
    if (!dibReadPacked(copy, DIB_RGB_COLORS)) return false;
    brush.packedDib = std::move(copy);
    return true;
}

const BYTE* hatchPattern(int hatch) { return hatch >= HS_HORIZONTAL && hatch <= HS_DIAGCROSS ? kHatches[hatch] : nullptr; }

std::shared_ptr<LogicalBrush> brushAsDrawn(const std::shared_ptr<LogicalBrush>& brush, COLORREF dcColor) {
    if (!brush || !brush->takesDcColor) return brush;
    return brushCreate(LOGBRUSH{BS_SOLID, dcColor, 0});
}

std::shared_ptr<LogicalBrush> brushCreate(const LOGBRUSH& logical) {
    auto brush = std::make_shared<LogicalBrush>();
    brush->style = logical.lbStyle;
    switch (logical.lbStyle) {
        case BS_SOLID: brush->color = logical.lbColor & 0xffffff; return brush;
        case BS_NULL: return brush;
        case BS_HATCHED:
            if (!hatchPattern(static_cast<int>(logical.lbHatch))) break;
            brush->color = logical.lbColor & 0xffffff;
            brush->hatch = static_cast<int>(logical.lbHatch);
            return brush;
        case BS_PATTERN:
            // lbHatch is the bitmap (ExtCreatePen's geometric pens take one).
            if (auto pattern = patternBrushOf(reinterpret_cast<HBITMAP>(logical.lbHatch))) return pattern;
            break;
        case BS_DIBPATTERNPT:
            if (!patternBrushTake(*brush, reinterpret_cast<const void*>(logical.lbHatch), logical.lbColor)) break;
            return brush;
        default: break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

}  // namespace dx::gdi

using namespace dx::gdi;

HBRUSH CreateSolidBrush(COLORREF color) noexcept {
    try {
        return insertBrush(brushCreate(LOGBRUSH{BS_SOLID, color, 0}));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF color) noexcept {
    try {
        return insertBrush(brushCreate(LOGBRUSH{BS_HATCHED, color, static_cast<ULONG_PTR>(static_cast<LONG_PTR>(iHatch))}));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush) noexcept {
    if (!plbrush) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        return insertBrush(brushCreate(*plbrush));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HBRUSH CreateDIBPatternBrushPt(const void* lpPackedDIB, UINT iUsage) noexcept {
    LOGBRUSH logical{BS_DIBPATTERNPT, iUsage, reinterpret_cast<ULONG_PTR>(lpPackedDIB)};
    return CreateBrushIndirect(&logical);
}
