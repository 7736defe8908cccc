// Line attribute records, built whole in a memory stream.
#include "drawing/line_attributes.h"

#include "drawing/brush_records.h"

#include <journal/record_parts.h>

#include <bit>
#include <cmath>
#include <limits>
#include <span>

namespace jf {
namespace {

// Round joins and round ends add no bits, so a round pen is kPenGeometric alone. A mitred join
// with square ends gives 0x10000 + 0x2000 + 0x100 = 0x12100.
DWORD penStyleOf(const LINEATTRS& line) {
    DWORD style = kPenGeometric;
    if (line.iJoin == JOIN_BEVEL) style |= kPenJoinBevel;
    if (line.iJoin == JOIN_MITER) style |= kPenJoinMiter;
    if (line.iEndCap == ENDCAP_SQUARE) style |= kPenEndSquare;
    if (line.iEndCap == ENDCAP_BUTT) style |= kPenEndFlat;
    return style;
}

// Style entries are a union of float and integer, and LA_GEOMETRIC tells which member holds the
// value. A geometric 4.9 is recorded as 4.
LONG styleEntry(const LINEATTRS& line, ULONG i) {
    return (line.fl & LA_GEOMETRIC) ? wholeNumber(line.pstyle[i].e) : line.pstyle[i].l;
}

}  // namespace

LONG wholeNumber(FLOATL value) noexcept {
    if (std::isnan(value)) return 0;
    // Compared as double because float cannot hold 2147483647 and would round it up. The clamps
    // come before the cast, since casting a value outside the LONG range is undefined.
    constexpr double kLow = std::numeric_limits<LONG>::min(), kHigh = std::numeric_limits<LONG>::max();
    const double whole = std::trunc(static_cast<double>(value));
    if (whole <= kLow) return std::numeric_limits<LONG>::min();
    if (whole >= kHigh) return std::numeric_limits<LONG>::max();
    return static_cast<LONG>(whole);
}

DWORD lineAttributesReference(const Recording& r, BRUSHOBJ* stroke, const LINEATTRS* line, XFORMOBJ* transform,
                              DWORD& reference) noexcept {
    reference = 0;
    journal::LineAttrsHead head;
    // The brush comes first, so that its reference is known when this record's head is written.
    if (DWORD error = brushReference(r, stroke, head.brush)) return error;
    if (line == nullptr) return 0;
    XFORML matrix{};
    const bool geometric = (line->fl & LA_GEOMETRIC) != 0;
    if (geometric) {
        const ULONG kind = XFORMOBJ_iGetXform(transform, &matrix);
        // Not an error for the caller: the reference stays 0 and the path can still be recorded.
        if (kind == DDI_ERROR_XFORM) return 0;
        head.penStyle = penStyleOf(*line);
        head.width = wholeNumber(line->elWidth.e);
        head.hasTransform = kind != GX_IDENTITY ? 1 : 0;
    } else {
        head.width = line->elWidth.l;
    }
    head.miterLimit = std::bit_cast<DWORD>(line->eMiterLimit);
    // A null style array forces the count to 0, so the loop below never reads through it.
    head.styleCount = line->pstyle != nullptr ? line->cstyle : 0;

    // The head, styles and matrix are gathered in memory, so a failure while building leaves no
    // partial record in the journal.
    MemoryStream body(*r.state);
    const bool built = body.write([&](journal::ByteWriter& w) {
        journal::writeFixed(w, head);
        for (ULONG i = 0; i < head.styleCount; ++i) w(styleEntry(*line, i));
        if (head.hasTransform) w(matrix.eM11), w(matrix.eM12), w(matrix.eM21), w(matrix.eM22), w(matrix.eDx), w(matrix.eDy);
        return w.ok();
    });
    if (!built) return r.state->stickyError;
    return appendObject(r, journal::kRecordLineAttrs, body.content(), 0, reference);
}

}  // namespace jf
