// DEFAULT_PALETTE and reading palette entries.
#include "logical_palette.h"

#include "win/errors.h"

#include <algorithm>

namespace dx::gdi {

namespace {

// The static colours as 0xRRGGBB: the first ten and the last ten of a
// 256-colour system palette.
constexpr ULONG kStaticColors[20] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0, 0xc0dcc0, 0xa6caf0,
    0xfffbf0, 0xa0a0a4, 0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff,
};

}  // namespace

std::vector<PALETTEENTRY> defaultPaletteEntries() {
    std::vector<PALETTEENTRY> entries;
    for (ULONG rgb : kStaticColors) {
        // Splits 0xRRGGBB with red first; the flags byte stays 0.
        entries.push_back(PALETTEENTRY{BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb), 0});
    }
    return entries;
}

COLORREF defaultPaletteColor(ULONG index) {
    // Indices from 20 up give black.
    if (index >= std::size(kStaticColors)) return 0;
    ULONG rgb = kStaticColors[index];
    // A COLORREF has red in the low byte, so red and blue change places: entry 9, 0xa6caf0,
    // becomes 0xf0caa6.
    return COLORREF((rgb >> 16) & 0xff) | COLORREF(rgb & 0xff00) | COLORREF(rgb & 0xff) << 16;
}

}  // namespace dx::gdi

using namespace dx::gdi;

UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries) noexcept {
    // The cast gives null for a handle of another object type, which then fails like an unknown
    // handle.
    auto palette = std::dynamic_pointer_cast<LogicalPalette>(gdiObjectGet(hpal));
    if (!palette) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    UINT size = static_cast<UINT>(palette->entries.size());
    // Without a buffer the answer is the total count, whatever iStart is.
    if (!pPalEntries) return size;
    // Must come before the unsigned subtraction below, which would wrap. With 20 entries, start 15
    // and 10 asked for, 5 are copied.
    if (iStart >= size) return 0;
    UINT count = std::min(cEntries, size - iStart);
    std::copy_n(palette->entries.begin() + iStart, count, pPalEntries);
    return count;
}
