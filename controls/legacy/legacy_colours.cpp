// The legacy look's process-wide set: twelve colours, five brushes and the
// glyph bitmap, made together so that a failure keeps the previous set
// whole. The set is unlocked: the sheets that use it run on one thread.
#include "legacy/legacy_parts.h"

#include <win/bitmaps.h>
#include <win/resources.h>
#include <win/user_windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace uic {
namespace {

// Builds, holds and frees the colours and handles that the painters fetch by index.
// BuildLegacyColours fills a local LegacySet and replaces the live one after the bitmap and
// brushes have all been made. The glyph bitmap comes from the module's resource by way of a
// private copy of header and palette, in which two entries are recoloured. The set owns its
// handles: a caller must not delete them, nor keep them past a rebuild, reset or free.
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr int kReplacedFrameEntry = 10, kReplacedWhiteEntry = 11;
constexpr int kPaletteEntries = 16;

struct LegacySet {
    bool made = false;
    COLORREF colours[kLegacyColourCount] = {};
    HBRUSH brushes[kLegacyBrushCount] = {};
    HBITMAP glyphs = nullptr;
};

LegacySet set;

void readColours(COLORREF (&c)[kLegacyColourCount]) {
    c[0] = GetSysColor(COLOR_BTNHIGHLIGHT);
    c[1] = GetSysColor(COLOR_BTNFACE);
    c[2] = GetSysColor(COLOR_BTNSHADOW);
    c[3] = GetSysColor(COLOR_BTNTEXT);
    c[4] = GetSysColor(COLOR_WINDOW);
    c[5] = GetSysColor(COLOR_WINDOWTEXT);
    c[6] = GetSysColor(COLOR_GRAYTEXT);
    // Grey text must stand out from the face. GetSysColor's 0 counts as no grey at all, and mid
    // grey on a mid-grey face turns to black.
    if (c[6] == 0 || c[6] == c[1]) c[6] = c[1] == kGrey ? RGB(0, 0, 0) : kGrey;
    c[7] = GetSysColor(COLOR_WINDOWFRAME);
    c[8] = RGB(0, 0, 0);
    c[9] = kLightGrey;
    c[10] = kGrey;
    c[11] = RGB(255, 255, 255);
}

// COLORREF has red in its low byte while RGBQUAD starts with blue, so RGB(1, 2, 3) becomes {3, 2,
// 1, 0}.
RGBQUAD quad(COLORREF c) {
    return RGBQUAD{static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 0};
}

HBITMAP makeGlyphs(HINSTANCE instance, COLORREF frame) {
    // Type 2 is RT_BITMAP, whose data starts at the info header with no file header before it. A
    // missing resource ends as null bytes and size 0, which glyphsFromResource refuses.
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(kGlyphBitmapId), MAKEINTRESOURCEW(2));
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    return legacy::glyphsFromResource(bytes, found ? SizeofResource(instance, found) : 0, frame);
}

}  // namespace

namespace legacy {

HBITMAP glyphsFromResource(const BYTE* bytes, DWORD size, COLORREF frame) {
    if (bytes == nullptr || size < sizeof(BITMAPINFOHEADER)) return nullptr;
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    // The 4096 limits also keep the arithmetic below within 32 bits: the largest picture is 2048
    // bytes a row times 4096 rows, 8,388,608 in all.
    if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biBitCount != 4 || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biWidth > 4096 || header.biHeight > 4096 || header.biHeight < -4096 ||
        header.biCompression != BI_RGB)
        return nullptr;
    const DWORD colours = header.biClrUsed ? header.biClrUsed : kPaletteEntries;
    if (colours > kPaletteEntries) return nullptr;
    const DWORD paletteEnd = sizeof header + colours * sizeof(RGBQUAD);
    // Rows are padded to four bytes: 70 pixels of 4 bits are 280 bits, (280 + 31) / 32 gives 9,
    // times 4 is 36 bytes.
    const DWORD stride = ((static_cast<DWORD>(header.biWidth) * 4 + 31) / 32) * 4;
    const DWORD rows = static_cast<DWORD>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
    // The palette test must come first, or size - paletteEnd would wrap round to a huge number.
    if (paletteEnd > size || stride * rows > size - paletteEnd) return nullptr;
    // Resource memory is not for writing, so the palette is changed in a copy; the pixels are
    // still read from the resource.
    std::vector<BYTE> copy(bytes, bytes + paletteEnd);
    auto* palette = reinterpret_cast<RGBQUAD*>(copy.data() + sizeof header);
    if (colours > kReplacedFrameEntry) palette[kReplacedFrameEntry] = quad(frame);
    if (colours > kReplacedWhiteEntry) palette[kReplacedWhiteEntry] = quad(RGB(255, 255, 255));
    // Headless there is no screen DC; a DC compatible with the screen
    // makes the same device bitmap.
    HDC screen = CreateCompatibleDC(nullptr);
    HBITMAP made = CreateDIBitmap(screen, &header, CBM_INIT, bytes + paletteEnd,
                                  reinterpret_cast<const BITMAPINFO*>(copy.data()), DIB_RGB_COLORS);
    if (screen) DeleteDC(screen);
    return made;
}

}  // namespace legacy

namespace {

// Clears each handle it frees, so it can run twice or on a half-made set.
void freeSet(LegacySet& s) {
    for (HBRUSH& b : s.brushes) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
    if (s.glyphs) DeleteObject(s.glyphs);
    s.glyphs = nullptr;
}

}  // namespace

INT BuildLegacyColours(HINSTANCE instance) noexcept {
    LegacySet next;
    readColours(next.colours);
    // Leaves before anything is created, so handles already fetched stay valid when the colours
    // are unchanged.
    if (set.made && std::equal(std::begin(next.colours), std::end(next.colours), std::begin(set.colours))) return 1;
    next.glyphs = makeGlyphs(instance, next.colours[7]);
    next.brushes[0] = CreateSolidBrush(next.colours[0]);
    next.brushes[1] = CreateSolidBrush(next.colours[1]);
    next.brushes[2] = CreateSolidBrush(next.colours[2]);
    next.brushes[3] = CreateSolidBrush(kLightGrey);
    next.brushes[4] = CreateSolidBrush(kLightGrey);
    const bool whole = next.glyphs && std::all_of(std::begin(next.brushes), std::end(next.brushes),
                                                  [](HBRUSH b) { return b != nullptr; });
    if (!whole) {
        freeSet(next);
        return 0;
    }
    // LegacySet has no destructor and the assignment copies bare handles, so the old ones must be
    // freed first or they would leak.
    freeSet(set);
    next.made = true;
    set = next;
    return 1;
}

void ResetLegacyLook() noexcept {
    // A set made by an attach outside an own sheet is still held here:
    // starting afresh frees it rather than losing its handles.
    freeSet(set);
    set = LegacySet{};
    legacy::forgetDialogHooks();
}

void FreeLegacyColours() noexcept {
    freeSet(set);
    set = LegacySet{};
}

// An index out of range gives black here and a null brush below.
COLORREF LegacyColour(int index) noexcept {
    return index >= 0 && index < kLegacyColourCount ? set.colours[index] : 0;
}

HBRUSH LegacyBrush(int index) noexcept {
    return index >= 0 && index < kLegacyBrushCount ? set.brushes[index] : nullptr;
}

HBITMAP LegacyGlyphs() noexcept { return set.glyphs; }

}  // namespace uic
