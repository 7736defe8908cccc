// One image from a bitmap: the checks of the source, the buffers, the
// stages, the header under the stages, the rows, and the end of the data.
// Nothing of the image is written until every buffer and stage is had, so
// the printer never sees an image header without its data.
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include <finishing/private_heap.h>
#include "access/compression_choice.h"
#include "filters/image_filters.h"
#include "gstate/graphics_state.h"
#include "images/data_comments.h"
#include "images/image_parts.h"
#include "images/image_writer.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

// The source rows an image reads, checked against the bitmap once.
struct SourceRows {
    const BYTE* first;  // the first row's first byte read
    LONG delta;
    LONG bitOffset;     // of the first pixel in its byte
    LONG bytesRead;     // of each row
};

bool sourceRows(const SURFOBJ& s, LONG bits, LONG width, LONG height, const POINTL& origin, SourceRows& out) {
    if (!s.pvScan0 || width <= 0 || height <= 0 || origin.x < 0 || origin.y < 0) return false;
    if (s.sizlBitmap.cx <= 0 || s.sizlBitmap.cy <= 0 || origin.x > s.sizlBitmap.cx - width ||
        origin.y > s.sizlBitmap.cy - height)
        return false;
    const LONGLONG stride = s.lDelta < 0 ? -static_cast<LONGLONG>(s.lDelta) : s.lDelta;
    if (stride < (static_cast<LONGLONG>(s.sizlBitmap.cx) * bits + 7) / 8) return false;
    const LONGLONG firstBit = static_cast<LONGLONG>(origin.x) * bits;
    out.bitOffset = static_cast<LONG>(firstBit % 8);
    out.bytesRead = static_cast<LONG>((out.bitOffset + static_cast<LONGLONG>(width) * bits + 7) / 8);
    out.delta = s.lDelta;
    const BYTE* scan0 = static_cast<const BYTE*>(s.pvScan0);
    out.first = scan0 + static_cast<LONGLONG>(s.lDelta) * origin.y + firstBit / 8;
    return pdlRowsInsideBits(s, out.first, out.bytesRead, height) != FALSE;
}

// The JPEG row iJPEGCompression selects; 50, fast, 50 outside the table.
DctParams dctParams(const PdlPdev* pdev, LONG width, LONG height, bool rgb) {
    DctParams p{static_cast<DWORD>(width), static_cast<DWORD>(height), rgb ? 1u : 0u, 50, 1, 50};
    JpegParameters j{};
    if (jpegParameters(liveSettings(pdev), j)) {
        p.quality = j.quality;
        p.fastDct = j.second != 0 ? 1u : 0u;
        p.smoothing = j.third;
    }
    return p;
}

struct RowBuffer {
    BYTE* bytes = nullptr;
    ~RowBuffer() {
        if (bytes) jfHeapFree(bytes);
    }
};

// How each row is made from its source bytes.
struct RowPlan {
    DWORD conversion;
    LONG bits;
    LONG width;
    LONG outBytes;      // of the row before grey output
    bool adjust;        // the row goes through pdlAdjustRow
    RowAdjustment tables;
    std::optional<GreyRows> grey;  // with grey output: RGB rows become one grey byte a pixel
    bool needsBuffer() const { return conversion != kConvertNone || grey || adjust; }
};

RowPlan planRows(const PdlPdev* pdev, const ImageDescription& d, LONG bits, LONG width, XLATEOBJ* xlate,
                 LONG originX) {
    RowPlan plan{};
    plan.conversion = pdlPixelConversion(xlate, bits, originX);
    plan.bits = bits;
    plan.width = width;
    const bool deep = bits >= 16;
    plan.outBytes = pdlImageRowBytes(width, deep ? 24 : bits);
    if (deep && d.greyPage) plan.grey.emplace(pdev);
    const PdlGraphicsState* gs = pdev->pGraphicsState;
    const bool adjusting = gs && gs->fColourAdjust;
    if (adjusting) plan.tables = {gs->colourAdjust.red.data(), gs->colourAdjust.green.data(), gs->colourAdjust.blue.data()};
    // Indexed samples have an adjusted palette; deep pixels that convert are
    // adjusted in the conversion.
    const bool deepUnconverted = bits == 24 && !(plan.conversion & ~static_cast<DWORD>(kConvertShift));
    const bool greyLevels = (bits == 4 || bits == 8) && d.colourSpace == kSpaceGrey && d.greyPage;
    plan.adjust = adjusting && (deepUnconverted || greyLevels);
    return plan;
}

// The bytes of one output row, in buffer or straight from the source.
const BYTE* prepareRow(const PdlPdev* pdev, const RowPlan& plan, const SourceRows& rows, const BYTE* source,
                       BYTE* buffer, DWORD& length, XLATEOBJ* xlate) {
    const BYTE* row = source;
    length = static_cast<DWORD>(plan.outBytes);
    if (plan.conversion & (kConvertTranslate | kConvertSwap | kConvertDropFourth)) {
        pdlConvertRow(plan.conversion, source, buffer, plan.width, plan.bits, xlate,
                      plan.tables.red ? &plan.tables : nullptr);
        row = buffer;
    } else {
        if (rows.bitOffset != 0) {
            pdlShiftBits(buffer, source, rows.bitOffset, plan.width * plan.bits);
            row = buffer;
        } else if (plan.adjust) {  // grey output alone reads the source as it is
            std::memcpy(buffer, source, static_cast<size_t>(plan.outBytes));
            row = buffer;
        }
        if (plan.adjust) pdlAdjustRow(pdev, buffer, plan.width, plan.bits, plan.tables);
    }
    if (plan.grey) {
        plan.grey->convert(row, buffer, plan.width);
        row = buffer;
        length = static_cast<DWORD>(plan.width);
    }
    return row;
}

bool writeRows(PdlPdev* pdev, const RowPlan& plan, const SourceRows& rows, LONG height, BYTE* buffer,
               XLATEOBJ* xlate) {
    const BYTE* source = rows.first;
    const BYTE* row = nullptr;
    DWORD length = 0;
    for (LONG y = 0; y < height; ++y, source += rows.delta) {
        // The buffer still holds the row made from the source row before;
        // a source row like it (all rows of a horizontal gradient band are)
        // is not made again.
        const bool again = row == buffer && buffer &&
                           std::memcmp(source, source - rows.delta, static_cast<size_t>(rows.bytesRead)) == 0;
        if (!again) row = prepareRow(pdev, plan, rows, source, buffer, length, xlate);
        if (!pdlWrite(pdev, row, length, kModeKeep)) return false;
    }
    return true;
}

// Raises a negative origin to 0 and cuts the size to the bitmap; the
// destination loses the same share of its extent on each cut side.
struct Cut {
    LONG before, after;  // source pixels cut at the start and at the end
};
LONG shrink(LONG from, LONG extent, LONG cutPixels, LONG sourcePixels) {
    return from + static_cast<LONG>(static_cast<LONGLONG>(extent) * cutPixels / sourcePixels);
}
void cutAxis(LONG& origin, LONG& size, LONG limit, LONG& destinationLow, LONG& destinationHigh) {
    const LONG full = size;
    if (full <= 0) return;
    Cut cut{0, 0};
    if (origin < 0) {
        cut.before = origin < -full ? full : -origin;
        origin = 0;
    }
    LONG kept = full - cut.before;
    const LONG room = origin >= limit ? 0 : limit - origin;
    if (kept > room) {
        cut.after = kept - room;
        kept = room;
    }
    size = kept;
    if (kept <= 0) return;
    const LONG extent = destinationHigh - destinationLow;
    const LONG low = shrink(destinationLow, extent, cut.before, full);
    const LONG high = shrink(destinationHigh, -extent, cut.after, full);
    destinationLow = low;
    destinationHigh = high;
}

}  // namespace

BOOL pdlRowsInsideBits(const SURFOBJ& s, const BYTE* first, LONG rowBytes, LONG rows) noexcept {
    if (!s.pvBits || s.cjBits == 0) return TRUE;
    // Offsets from the bits, as numbers: rows far outside them are never formed as pointers.
    const auto begin = reinterpret_cast<uintptr_t>(s.pvBits), start = reinterpret_cast<uintptr_t>(first);
    if (rows <= 0 || rowBytes < 0 || start < begin || start - begin > s.cjBits) return FALSE;
    const LONGLONG offset = static_cast<LONGLONG>(start - begin);
    const LONGLONG span = static_cast<LONGLONG>(s.lDelta) * (rows - 1);
    const LONGLONG low = offset + (span < 0 ? span : 0), high = offset + (span < 0 ? 0 : span) + rowBytes;
    return low >= 0 && high <= static_cast<LONGLONG>(s.cjBits) ? TRUE : FALSE;
}

BOOL pdlEmitImageEncoded(PdlPdev* pdev, SURFOBJ* source, LONG width, LONG height, const POINTL& origin,
                         const RECTL& destination, XLATEOBJ* xlate, DWORD encoding) noexcept {
    if (!pdev || !source) return FALSE;
    const LONG bits = pdlFormatBits(source->iBitmapFormat);
    if (bits == 0 || (bits == 16 && !xlate)) return FALSE;
    SourceRows rows{};
    if (!sourceRows(*source, bits, width, height, origin, rows)) return FALSE;

    ImageDescription d;
    if (!pdlImageColorSetup(pdev, bits, xlate, encoding, d)) return FALSE;
    const RowPlan plan = planRows(pdev, d, bits, width, xlate, origin.x);
    RowBuffer buffer;
    if (plan.needsBuffer() || rows.bitOffset != 0) {
        // One byte over the row, as the converters may store a whole word.
        buffer.bytes = static_cast<BYTE*>(jfHeapAlloc(static_cast<SIZE_T>(plan.outBytes) + 1));
        if (!buffer.bytes) return FALSE;
    }
    if (!pdlEnsureProcsets(pdev, kProcsetBwImage | kProcsetUtilities)) return FALSE;
    if (!pdlEnsurePageBegun(pdev) || !pdlSetOutputMode(pdev, kModeGenerator)) return FALSE;

    const DctParams dct = dctParams(pdev, width, height, d.colourSpace == kSpaceRgb);
    bool pushed = false;
    FilterStage* mark = pdlPushImageFilters(pdev, encoding, &dct, pushed);
    if (!pushed) return FALSE;
    bool headerWritten;
    {
        UnderStages under(pdev, mark);
        headerWritten = pdlImageHeader(pdev, ImageGeometry{width, height, destination}, d, encoding) != FALSE;
    }
    bool ok = headerWritten && writeRows(pdev, plan, rows, height, buffer.bytes, xlate);
    // Without the header the stages took nothing: their end marks would stand alone.
    ok = (headerWritten ? pdlPopFilters(pdev, mark) : pdlDropFilters(pdev, mark)) && ok;
    ok = ok && pdlEndData(pdev) && pdlFormat(pdev, "\nei\n") >= 0;
    return ok ? TRUE : FALSE;
}

BOOL pdlEmitImage(PdlPdev* pdev, SURFOBJ* source, LONG width, LONG height, const POINTL* origin,
                  const RECTL* destination, XLATEOBJ* xlate) noexcept {
    if (!pdev || !source || !origin || !destination) return FALSE;
    const LONG bits = pdlFormatBits(source->iBitmapFormat);
    const bool greyPage = !pdlColourPage(pdev);
    const LONG depth = bits < 16 ? bits : greyPage ? 8 : 24;
    const DWORD encoding = pdlImageEncoding(pdev, width, height, depth);
    return pdlEmitImageEncoded(pdev, source, width, height, *origin, *destination, xlate, encoding);
}

BOOL pdlClipAndEmitImage(PdlPdev* pdev, CLIPOBJ* clip, SURFOBJ* source, LONG width, LONG height, const POINTL* origin,
                         const RECTL* destination, XLATEOBJ* xlate) noexcept {
    if (!pdev) return FALSE;
    BOOL result = TRUE;
    if (source && origin && destination) {
        POINTL at = *origin;
        RECTL target = *destination;
        cutAxis(at.x, width, source->sizlBitmap.cx, target.left, target.right);
        cutAxis(at.y, height, source->sizlBitmap.cy, target.top, target.bottom);
        if (width > 0 && height > 0) {
            const LONG level = pdlSetClip(pdev, clip, nullptr, &target);
            if (level < 0) {
                result = FALSE;
            } else {
                result = pdlEmitImage(pdev, source, width, height, &at, &target, xlate);
                if (level == 1 && !pdlRestoreState(pdev, TRUE)) result = FALSE;
            }
        }
    } else {
        result = FALSE;
    }
    pdev->flags &= ~static_cast<DWORD>(kJobAndRasterOp | kJobInvertingRasterOp);
    return result;
}

}  // namespace pscore
