// The image control's zone messages: backgrounds, adding in drawing order
// or by descending value, removing, selecting and reading the zones.
#include "custom/image_parts.h"

#include "controls/pool.h"

#include <win/bitmaps.h>
#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/memory.h>
#include <win/resources.h>
#include <win/user_windows.h>

#include <cstring>
#include <utility>

namespace uic {
namespace {

// Keeps the zones and the background of an image control. Messages enter through imageZoneMessage,
// which reinterprets their parameters and passes most of them to a helper. The zones sit in one
// pool array in the control's data, whose first zoneCount entries are in use, and adding keeps
// them by ascending key or by descending value. Bitmaps, DIB memory and palettes stored there
// belong to the control and are freed on removal or replacement. A DIB background is taken only
// after readDibLayout has checked its header against the memory it lies in.
constexpr LONG kMaxDibSide = 32767;
constexpr long long kMaxDibPixels = 1LL << 24;

// The 32-bit slot is widened without sign before the cast, so a slot of 0 becomes a null handle.
template <typename H>
H handleOf(DWORD slot) {
    return reinterpret_cast<H>(static_cast<UINT_PTR>(slot));
}

// Decides how the description's bitmap field is read: a ready handle when both modules are 0,
// otherwise a resource id.
bool modulesGiven(const ImageZoneDescription& d) { return d.hostModule != 0 || d.resourceModule != 0; }

// The resource module is tried first and the host module only if that gives nothing. A ready
// handle is returned without copying, so the control later deletes the very object it was handed.
HBITMAP loadZoneBitmap(const ImageZoneDescription& d) {
    if (!modulesGiven(d)) return handleOf<HBITMAP>(d.bitmap);
    // Only the low 16 bits form the resource id: 0x10065 looks up 101.
    LPCWSTR name = MAKEINTRESOURCEW(d.bitmap & 0xFFFF);
    HBITMAP b = d.resourceModule ? LoadBitmapW(handleOf<HINSTANCE>(d.resourceModule), name) : nullptr;
    if (b == nullptr && d.hostModule) b = LoadBitmapW(handleOf<HINSTANCE>(d.hostModule), name);
    return b;
}

// A null handle, or one GetObjectW can't describe, gives 0 by 0, so callers get an empty
// rectangle.
SIZE bitmapSize(HBITMAP b) {
    BITMAP info{};
    if (b == nullptr || GetObjectW(b, sizeof(info), &info) == 0) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

// The old bitmap goes before the new one is loaded, so a failed load leaves the control without a
// background. The new handle doubles as the success value for setBackground.
LRESULT setBitmapBackground(ImageControlData* c, const ImageZoneDescription& d) {
    if (c->backgroundBitmap) DeleteObject(c->backgroundBitmap);
    c->backgroundBitmap = nullptr;
    c->background = RECT{};
    if (d.bitmap == 0) return 0;
    c->backgroundBitmap = loadZoneBitmap(d);
    const SIZE size = bitmapSize(c->backgroundBitmap);
    c->background = RECT{0, 0, size.cx, size.cy};
    return reinterpret_cast<LRESULT>(c->backgroundBitmap);
}

// A copy of an RT_BITMAP resource in movable zeroed memory.
HGLOBAL copyDibResource(HMODULE module, DWORD id) {
    // FindResourceW takes a null module to mean the program's own executable, so an absent module
    // has to stop here.
    if (module == nullptr) return nullptr;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id & 0xFFFF), RT_BITMAP);
    // The locked resource belongs to its module; the control needs memory of its own that it can
    // pass to GlobalFree.
    const void* bits = found ? LockResource(LoadResource(module, found)) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    if (bits == nullptr || size == 0) return nullptr;
    HGLOBAL copy = GlobalAlloc(GHND, size);
    if (void* to = copy ? GlobalLock(copy) : nullptr) {
        std::memcpy(to, bits, size);
        GlobalUnlock(copy);
    }
    return copy;
}

// Relies on a layout already passed by readDibLayout: at most 256 colours and a table inside the
// memory. Without a colour table there is no palette.
HPALETTE makePalette(const BYTE* dib, const DibLayout& layout) {
    if (layout.colours == 0) return nullptr;
    // LOGPALETTE already holds one entry, so there is room for one more than needed: 16 colours
    // take 8 + 64 = 72 bytes.
    const SIZE_T bytes = sizeof(LOGPALETTE) + layout.colours * sizeof(PALETTEENTRY);
    auto* palette = static_cast<LOGPALETTE*>(PoolAlloc(bytes));
    if (palette == nullptr) return nullptr;
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(layout.colours);
    for (DWORD i = 0; i < layout.colours; ++i) {
        const BYTE* e = dib + layout.tableOffset + SIZE_T{i} * layout.tableEntrySize;
        // The table stores blue, green, red while the palette wants red first: bytes 00 80 FF
        // become red 255, green 128, blue 0.
        palette->palPalEntry[i] = PALETTEENTRY{e[2], e[1], e[0], 0};
    }
    HPALETTE made = CreatePalette(palette);
    PoolFree(palette);
    return made;
}

// Takes over the memory handle it is given: a refused DIB is freed here, an accepted one is kept
// in backgroundDib until freeBackground. The old background is gone in either case.
LRESULT setDibBackground(ImageControlData* c, const ImageZoneDescription& d) {
    freeBackground(c);
    HGLOBAL dib = nullptr;
    if (!modulesGiven(d)) {
        dib = handleOf<HGLOBAL>(d.bitmap);
    } else {
        dib = copyDibResource(handleOf<HMODULE>(d.resourceModule), d.bitmap);
        if (dib == nullptr) dib = copyDibResource(handleOf<HMODULE>(d.hostModule), d.bitmap);
    }
    const auto* bytes = dib ? static_cast<const BYTE*>(GlobalLock(dib)) : nullptr;
    DibLayout layout{};
    // A DIB whose header, colour table or bits reach past its memory, or that
    // has more than 256 colours, would be read outside it: no background.
    if (bytes == nullptr || !readDibLayout(bytes, GlobalSize(dib), &layout)) {
        if (bytes) GlobalUnlock(dib);
        if (dib) GlobalFree(dib);
        return 0;
    }
    // The palette is built while the memory is still locked, because bytes points into it.
    c->palette = makePalette(bytes, layout);
    GlobalUnlock(dib);
    c->backgroundDib = dib;
    c->background = RECT{0, 0, layout.width, layout.height};
    return reinterpret_cast<LRESULT>(dib);
}

LRESULT setBackground(HWND window, ImageControlData* c, const ImageZoneDescription* d) {
    if (d == nullptr) return 0;
    const LRESULT made = (c->style & IMS_DIB) ? setDibBackground(c, *d) : setBitmapBackground(c, *d);
    if (made) imageRepaint(window, c);
    return made;
}

// The old array is freed only once the larger one exists, so a failed allocation leaves the zones
// as they were. Entries are copied with their handles, which therefore must not be freed with the
// old array.
bool grow(ImageControlData* c) {
    const INT capacity = c->zoneCapacity + kImageZoneGrowth;
    auto* zones = static_cast<ImageZone*>(PoolAlloc(sizeof(ImageZone) * static_cast<SIZE_T>(capacity)));
    if (zones == nullptr) return false;
    for (INT i = 0; i < c->zoneCount; ++i) zones[i] = c->zones[i];
    PoolFree(c->zones);
    c->zones = zones;
    c->zoneCapacity = capacity;
    return true;
}

// Appends a zone from its description; its index, or -1.
INT appendZone(ImageControlData* c, const ImageZoneDescription& d) {
    HBITMAP bitmap = loadZoneBitmap(d);
    if (bitmap == nullptr) return -1;
    // Grows one entry early: with a capacity of 10, the tenth zone triggers it. The null test
    // covers the state resetZones leaves after a failed allocation.
    if ((c->zoneCount + 1 >= c->zoneCapacity || c->zones == nullptr) && !grow(c)) {
        // The zone would have owned the bitmap, so it is deleted when there is no entry to hold
        // it.
        DeleteObject(bitmap);
        return -1;
    }
    const SIZE size = bitmapSize(bitmap);
    ImageZone& z = c->zones[c->zoneCount];
    // The entry may be fresh memory or hold handles left by removeZone's shift, which now belong
    // to the entry before; clearing it keeps them from being freed twice.
    z = ImageZone{};
    z.x = d.x;
    z.y = d.y;
    z.value = d.value;
    z.list = d.list;
    z.threeFrames = d.threeFrames != 0;
    z.enabled = d.enabled;
    z.zKey = d.zKey;
    z.bitmap = bitmap;
    // The frames lie side by side in the bitmap: a width of 90 gives frames of 30 with three, or
    // 45 with two.
    z.frame = RECT{0, 0, size.cx / (z.threeFrames ? 3 : 2), size.cy};
    return c->zoneCount++;
}

// Each pass brings the smallest remaining key to position i - 1. Equal keys may change places: in
// 2, 2, 1 the first 2 ends up last.
void orderByKey(ImageControlData* c) {
    for (INT i = 1; i < c->zoneCount; ++i)
        for (INT j = i; j < c->zoneCount; ++j)
            if (c->zones[j].zKey < c->zones[i - 1].zKey) std::swap(c->zones[j], c->zones[i - 1]);
    c->needsSort = 0;
}

// The zone just appended moves down while the one below has a value not
// above its own, so that values descend.
INT sinkByValue(ImageControlData* c, INT at) {
    // Equal values are passed too, so the newest comes first among them: adding 5 to 9, 5, 5 puts
    // it at index 1.
    while (at > 0 && c->zones[at - 1].value <= c->zones[at].value) {
        std::swap(c->zones[at - 1], c->zones[at]);
        --at;
    }
    return at;
}

// A negative count means that the description is a background, not a zone. A zone that can't be
// added is skipped without stopping the rest, and the result then is -1 only if it was the last
// one.
LRESULT addZones(HWND window, ImageControlData* c, INT count, const ImageZoneDescription* d, bool byValue) {
    if (count < 0) return setBackground(window, c, d);
    if (count == 0 || d == nullptr) return 0;
    INT last = -1;
    for (INT i = 0; i < count; ++i) {
        last = appendZone(c, d[i]);
        if (last < 0) continue;
        if (byValue) {
            last = sinkByValue(c, last);
        } else {
            c->needsSort = 1;
        }
    }
    // Sorting waits until the whole batch is in, since one pass over the array serves all the new
    // zones.
    if (c->needsSort) orderByKey(c);
    imageRepaint(window, c);
    return last;
}

// A zone is identified by value and list together; with duplicates the lowest index wins.
INT findZone(const ImageControlData* c, INT value, INT list) {
    for (INT i = 0; i < c->zoneCount; ++i)
        if (c->zones[i].value == value && c->zones[i].list == list) return i;
    return -1;
}

LRESULT removeZone(HWND window, ImageControlData* c, INT value, INT list) {
    const INT at = findZone(c, value, list);
    if (at < 0) return 0;
    // The objects must be freed before the shift, which overwrites the entry and its handles.
    freeZoneObjects(c->zones[at]);
    for (INT i = at; i + 1 < c->zoneCount; ++i) c->zones[i] = c->zones[i + 1];
    --c->zoneCount;
    imageRepaint(window, c);
    return at;
}

// Selection is exclusive within a list, so the other zones of the same list are cleared first. An
// already selected zone returns 0 and causes no repaint.
LRESULT selectZone(HWND window, ImageControlData* c, INT value, INT list) {
    const INT at = findZone(c, value, list);
    if (at < 0 || c->zones[at].selected) return 0;
    for (INT i = 0; i < c->zoneCount; ++i)
        if (c->zones[i].list == list) c->zones[i].selected = 0;
    c->zones[at].selected = 1;
    imageRepaint(window, c);
    return 1;
}

// Writes value and list alternately. Capacity counts LONGs, not pairs: with room for 3 and two
// zones, the second zone's list is left out and the result is 3.
LRESULT pairs(const ImageControlData* c, WPARAM capacity, LONG* out, bool selectedOnly) {
    if (out == nullptr) return 0;
    const SIZE_T room = capacity;
    SIZE_T written = 0;
    for (INT i = 0; i < c->zoneCount && written < room; ++i) {
        if (selectedOnly && !c->zones[i].selected) continue;
        out[written++] = c->zones[i].value;
        if (written < room) out[written++] = c->zones[i].list;
    }
    return static_cast<LRESULT>(written);
}

// Counts the LONGs that pairs would write, two for each zone, so three zones give 6.
LRESULT countOf(const ImageControlData* c, bool selectedOnly) {
    INT n = 0;
    for (INT i = 0; i < c->zoneCount; ++i)
        if (!selectedOnly || c->zones[i].selected) ++n;
    return 2 * n;
}

LRESULT enableZone(ImageControlData* c, const ImageZoneDescription* d) {
    const INT at = d ? findZone(c, d->value, d->list) : -1;
    if (at < 0) return 0;
    c->zones[at].enabled = d->enabled;
    return 1;
}

LRESULT hitTestMessage(HWND window, const ImageControlData* c, POINT* point) {
    if (point == nullptr) return -1;
    // The point comes in screen coordinates and is converted in place, so the caller's own POINT
    // changes.
    ScreenToClient(window, point);
    const INT at = imageHitTest(window, c, *point, false);
    if (at < 0) return -1;
    const ImageZone& z = c->zones[at];
    // The list goes in the high word and the value in the low one: list 2, value 5 gives 0x20005.
    return static_cast<LRESULT>((static_cast<DWORD>(z.list) << 16) | (static_cast<DWORD>(z.value) & 0xFFFF));
}

}  // namespace

// Clearing the handles after freeing them lets a second call on the same zone do nothing.
void freeZoneObjects(ImageZone& z) noexcept {
    if (z.bitmap) DeleteObject(z.bitmap);
    if (z.dib) GlobalFree(z.dib);
    if (z.dibPalette) DeleteObject(z.dibPalette);
    z.bitmap = nullptr;
    z.dib = nullptr;
    z.dibPalette = nullptr;
}

void freeBackground(ImageControlData* c) noexcept {
    if (c->backgroundBitmap) DeleteObject(c->backgroundBitmap);
    if (c->backgroundDib) GlobalFree(c->backgroundDib);
    if (c->palette) DeleteObject(c->palette);
    c->backgroundBitmap = nullptr;
    c->backgroundDib = nullptr;
    c->palette = nullptr;
    c->background = RECT{};
}

// If the new array can't be allocated, the control is left with a null array, no zones and a
// capacity of 0; the next appendZone then tries grow again.
bool resetZones(ImageControlData* c) noexcept {
    for (INT i = 0; i < c->zoneCount; ++i) freeZoneObjects(c->zones[i]);
    PoolFree(c->zones);
    c->zoneCount = 0;
    c->zones = static_cast<ImageZone*>(PoolAlloc(sizeof(ImageZone) * kImageZoneGrowth));
    c->zoneCapacity = c->zones ? kImageZoneGrowth : 0;
    return c->zones != nullptr;
}

bool readDibLayout(const BYTE* dib, SIZE_T bytes, DibLayout* out) noexcept {
    // The shorter header's size is the least that makes the reads below stay inside the memory.
    if (dib == nullptr || out == nullptr || bytes < sizeof(BITMAPCOREHEADER)) return false;
    DibLayout l{};
    std::memcpy(&l.headerSize, dib, 4);
    DWORD compression = BI_RGB, used = 0, imageSize = 0;
    if (l.headerSize == sizeof(BITMAPINFOHEADER) && bytes >= l.headerSize) {
        BITMAPINFOHEADER h{};
        std::memcpy(&h, dib, sizeof(h));
        l.width = h.biWidth;
        // A negative height marks a top-down DIB, so -200 counts as 200. INT32_MIN has no positive
        // counterpart and becomes 0, which the size test refuses.
        l.height = h.biHeight == INT32_MIN ? 0 : (h.biHeight < 0 ? -h.biHeight : h.biHeight);
        l.bitCount = h.biBitCount;
        compression = h.biCompression;
        used = h.biClrUsed;
        imageSize = h.biSizeImage;
        l.tableEntrySize = 4;
    } else if (l.headerSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER h{};
        std::memcpy(&h, dib, sizeof(h));
        l.width = h.bcWidth;
        l.height = h.bcHeight;
        l.bitCount = h.bcBitCount;
        l.tableEntrySize = 3;
    } else {
        return false;
    }
    // Compressed bits say nothing of the picture's size: a banner is bounded
    // so that neither its frame nor its bits can ask for unbounded memory.
    if (l.width <= 0 || l.height <= 0 || l.width > kMaxDibSide || l.height > kMaxDibSide ||
        static_cast<long long>(l.width) * l.height > kMaxDibPixels)
        return false;
    // Run-length coding is accepted only at its own depth, and bit fields only with 16 or 32 bits.
    const bool rle = (compression == BI_RLE8 && l.bitCount == 8) || (compression == BI_RLE4 && l.bitCount == 4);
    const bool plain = compression == BI_RGB || (compression == BI_BITFIELDS && (l.bitCount == 16 || l.bitCount == 32));
    if (!rle && !plain) return false;
    if (l.bitCount != 1 && l.bitCount != 4 && l.bitCount != 8 && l.bitCount != 16 && l.bitCount != 24 &&
        l.bitCount != 32)
        return false;
    switch (l.bitCount) {
    case 1: l.colours = 2; break;
    case 4: l.colours = 16; break;
    case 8: l.colours = 256; break;
    default: l.colours = 0; break;
    }
    // A nonzero used count replaces the full table size, also at depths above 8, where the table
    // still shifts the start of the bits.
    if (l.tableEntrySize == 4 && used != 0) l.colours = used;
    if (l.colours > 256) return false;
    // With bit fields, three 4-byte colour masks follow the header, so the table starts at 52
    // instead of 40.
    l.tableOffset = l.headerSize + (compression == BI_BITFIELDS ? 12 : 0);
    l.bitsOffset = l.tableOffset + SIZE_T{l.colours} * l.tableEntrySize;
    // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, which take 32 bytes.
    const unsigned long long stride = ((static_cast<unsigned long long>(l.width) * l.bitCount + 31) >> 5) * 4;
    const unsigned long long image = plain ? stride * static_cast<unsigned long long>(l.height) : imageSize;
    // The offset is compared first so that the subtraction can't wrap. A run-length image has only
    // its header's size to go by, so 0 is refused.
    if (image == 0 || l.bitsOffset > bytes || image > bytes - l.bitsOffset) return false;
    *out = l;
    return true;
}

LRESULT imageZoneMessage(HWND window, ImageControlData* c, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    // lParam is a description only for some messages; for others it is a list number, a buffer or
    // a point, so this pointer must not be read before the message is known.
    const auto* description = reinterpret_cast<const ImageZoneDescription*>(lParam);
    const INT n = static_cast<INT>(wParam);
    switch (message) {
    case IMM_ADDZONES: return addZones(window, c, n, description, false);
    case IMM_INSERTZONES: return addZones(window, c, n, description, true);
    case IMM_REMOVEZONE: return removeZone(window, c, n, static_cast<INT>(lParam));
    case IMM_SELECTZONE: return selectZone(window, c, n, static_cast<INT>(lParam));
    case IMM_GETSELCOUNT: return countOf(c, true);
    case IMM_GETSELECTION: return pairs(c, wParam, reinterpret_cast<LONG*>(lParam), true);
    case IMM_CLEARZONES:
        // Only the zones are cleared; the background stays.
        resetZones(c);
        imageRepaint(window, c);
        return 0;
    case IMM_GETZONECOUNT: return countOf(c, false);
    case IMM_GETZONES: return pairs(c, wParam, reinterpret_cast<LONG*>(lParam), false);
    case IMM_CLEARLIST:
        for (INT i = 0; i < c->zoneCount; ++i)
            if (c->zones[i].list == n) c->zones[i].selected = 0;
        return 0;
    case IMM_ENABLEZONE: return enableZone(c, description);
    case IMM_HITTEST: return hitTestMessage(window, c, reinterpret_cast<POINT*>(lParam));
    default: return 0;
    }
}

}  // namespace uic
