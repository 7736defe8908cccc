// GetObjectW: what an application reads back of each kind of object, in
// the structures it made them from.
#include "bitmap_object.h"
#include "engine/dib_reader.h"
#include "font_object.h"
#include "logical_brush.h"
#include "logical_palette.h"
#include "logical_pen.h"
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace dx::gdi {
namespace {

// Turns a GDI object into the bytes of the structure that describes it and copies them to the
// caller. GetObjectW looks the handle up, describe picks the builder by the object's class, and
// the result is cut to the caller's buffer. Brushes are described here for themselves and for the
// pens that contain one. The caller's room changes the structure chosen only for bitmaps.
LOGBRUSH logicalBrushOf(const LogicalBrush& brush) {
    if (brush.sourceBitmap) return LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(brush.sourceBitmap)};
    UINT style = brush.style == BS_DIBPATTERNPT ? BS_DIBPATTERN : brush.style;
    return LOGBRUSH{style, brush.color, static_cast<ULONG_PTR>(brush.hatch)};
}

// A pen of type OBJ_PEN gives a LOGPEN, others an EXTLOGPEN whose length depends on their user
// style. A pen without a brush is described as solid with colour 0.
std::vector<BYTE> penBytes(const LogicalPen& pen) {
    LOGBRUSH lb = pen.brush ? logicalBrushOf(*pen.brush) : LOGBRUSH{BS_SOLID, 0, 0};
    if (pen.type == OBJ_PEN) {
        LOGPEN lp{pen.style & PS_STYLE_MASK, POINT{static_cast<LONG>(pen.width), 0}, lb.lbColor};
        std::vector<BYTE> out(sizeof lp);
        std::memcpy(out.data(), &lp, sizeof lp);
        return out;
    }
    EXTLOGPEN ep{pen.style, pen.width, lb.lbStyle, lb.lbColor, lb.lbHatch, static_cast<DWORD>(pen.userStyle.size()), {0}};
    size_t size = offsetof(EXTLOGPEN, elpStyleEntry) + std::max<size_t>(pen.userStyle.size(), 1) * sizeof(DWORD);
    // EXTLOGPEN declares one style entry, so the buffer first gets at least the full structure for
    // the copy below. The resize at the end trims it to the real entries: three leave the fixed
    // part plus 12 bytes, none the fixed part alone.
    std::vector<BYTE> out(std::max(size, sizeof ep));
    std::memcpy(out.data(), &ep, sizeof ep);
    if (!pen.userStyle.empty()) {
        std::memcpy(out.data() + offsetof(EXTLOGPEN, elpStyleEntry), pen.userStyle.data(), pen.userStyle.size() * sizeof(DWORD));
    }
    out.resize(offsetof(EXTLOGPEN, elpStyleEntry) + pen.userStyle.size() * sizeof(DWORD));
    return out;
}

// BITMAP, or DIBSECTION for a DIB section when the caller has room for it.
std::vector<BYTE> bitmapBytes(const BitmapObject& bitmap, int room) {
    const SURFOBJ* so = bitmap.so;
    int bits = formatBits(so->iBitmapFormat);
    LONG width = so->sizlBitmap.cx, height = so->sizlBitmap.cy;
    // A DDB's rows are padded to 2 bytes, a DIB section's are its own rows.
    LONG rowBytes = bitmap.dibSection ? std::abs(so->lDelta) : ((width * bits + 15) / 16) * 2;
    // For a DDB 5 pixels wide at 24 bits, 120 bits round up to 8 words, so a row is 16 bytes. Only
    // a DIB section shows its bits' address.
    BITMAP bm{0, width, height, rowBytes, 1, static_cast<WORD>(bits), bitmap.dibSection ? so->pvBits : nullptr};
    if (!bitmap.dibSection || room < static_cast<int>(sizeof(DIBSECTION))) {
        std::vector<BYTE> out(sizeof bm);
        std::memcpy(out.data(), &bm, sizeof bm);
        return out;
    }
    DIBSECTION ds{};
    ds.dsBm = bm;
    // A negative lDelta means the rows are stored bottom-up, which the header tells by a positive
    // height.
    ds.dsBmih = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, so->lDelta < 0 ? height : -height, 1, static_cast<WORD>(bits),
                                 bits == 16 ? BI_BITFIELDS : BI_RGB, static_cast<DWORD>(rowBytes * height), 0, 0, 0, 0};
    // Five bits each for red, green and blue, the masks that BI_BITFIELDS promises.
    if (bits == 16) {
        ds.dsBitfields[0] = 0x7c00;
        ds.dsBitfields[1] = 0x03e0;
        ds.dsBitfields[2] = 0x001f;
    }
    std::vector<BYTE> out(sizeof ds);
    std::memcpy(out.data(), &ds, sizeof ds);
    return out;
}

template <class T>
std::vector<BYTE> bytesOf(const T& value) {
    std::vector<BYTE> out(sizeof value);
    std::memcpy(out.data(), &value, sizeof value);
    return out;
}

// The description of the object; empty for a kind without one.
std::vector<BYTE> describe(const GdiObject& object, int room) {
    if (auto* pen = dynamic_cast<const LogicalPen*>(&object)) return penBytes(*pen);
    if (auto* brush = dynamic_cast<const LogicalBrush*>(&object)) return bytesOf(logicalBrushOf(*brush));
    if (auto* font = dynamic_cast<const LogicalFont*>(&object)) return bytesOf(font->logical);
    if (auto* bitmap = dynamic_cast<const BitmapObject*>(&object)) return bitmapBytes(*bitmap, room);
    if (auto* palette = dynamic_cast<const LogicalPalette*>(&object)) return bytesOf(static_cast<WORD>(palette->entries.size()));
    return {};
}

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

// Failures answer 0, and no exception may leave a noexcept call.
int GetObjectW(HANDLE h, int c, LPVOID pv) noexcept {
    auto object = gdiObjectGet(h);
    if (!object) return 0;
    try {
        // A size query has no room of its own, so it passes that of a DIBSECTION and learns a DIB
        // section's longer form.
        std::vector<BYTE> bytes = describe(*object, pv ? c : static_cast<int>(sizeof(DIBSECTION)));
        if (bytes.empty()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        if (!pv) return static_cast<int>(bytes.size());
        // Checked before the cast below, where a negative count would become a huge one.
        if (c <= 0) return 0;
        size_t count = std::min(bytes.size(), static_cast<size_t>(c));
        std::memcpy(pv, bytes.data(), count);
        return static_cast<int>(count);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}
