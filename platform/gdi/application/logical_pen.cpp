// CreatePen, ExtCreatePen and the line attributes of a pen.
#include "logical_pen.h"

#include "win/errors.h"
#include "win/gdi.h"

#include <algorithm>

namespace dx::gdi {
namespace {

// The dashes and gaps of the standard styles, in style steps for cosmetic
// pens and in widths of the pen for geometric ones.
std::vector<DWORD> standardStyle(DWORD lineStyle) {
    // Lengths alternate dash, gap, and start with a dash, so each list has an even count. Styles
    // not named here, PS_SOLID, PS_INSIDEFRAME and PS_ALTERNATE among them, give an empty list,
    // which lineAttributesOf takes as a line without a style array.
    switch (lineStyle) {
        case PS_DASH: return {6, 2};
        case PS_DOT: return {1, 1};
        case PS_DASHDOT: return {3, 1, 1, 1};
        case PS_DASHDOTDOT: return {3, 1, 1, 1, 1, 1};
        default: return {};
    }
}

ULONG joinOf(DWORD style) {
    switch (style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: return JOIN_BEVEL;
        case PS_JOIN_MITER: return JOIN_MITER;
        default: return JOIN_ROUND;
    }
}

ULONG capOf(DWORD style) {
    switch (style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: return ENDCAP_SQUARE;
        case PS_ENDCAP_FLAT: return ENDCAP_BUTT;
        default: return ENDCAP_ROUND;
    }
}

constexpr DWORD kMaxUserStyle = 16;

// The count and pointer are tested before an entry is read. Zeros are allowed beside other
// lengths, as in {0, 4}, but {0, 0} is refused: a pattern of no length would never advance along
// the line.
bool validUserStyle(DWORD count, const DWORD* entries) {
    if (count == 0 || count > kMaxUserStyle || !entries) return false;
    return std::any_of(entries, entries + count, [](DWORD e) { return e != 0; });
}

HPEN insertPen(std::shared_ptr<LogicalPen> pen) { return static_cast<HPEN>(gdiObjectInsert(std::move(pen))); }

HPEN invalidPen() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

}  // namespace

// The style array belongs to the result: attrs.pstyle points into the vector beside it. Moving the
// result keeps that buffer, but a copy's pstyle would still point into the original's vector, so
// the original must outlive it.
LineAttributes lineAttributesOf(const LogicalPen& pen, FLOAT miterLimit) {
    LineAttributes out;
    LINEATTRS& la = out.attrs;
    DWORD lineStyle = pen.lineStyle();
    std::vector<DWORD> steps = lineStyle == PS_USERSTYLE ? pen.userStyle : standardStyle(lineStyle);
    la.iJoin = joinOf(pen.style);
    la.iEndCap = capOf(pen.style);
    la.eMiterLimit = miterLimit;
    if (pen.geometric()) {
        la.fl = LA_GEOMETRIC;
        la.elWidth.e = static_cast<FLOATL>(pen.width);
        // Standard dashes scale with the pen; user styles are world units already.
        FLOATL unit = lineStyle == PS_USERSTYLE ? 1.0f : static_cast<FLOATL>(std::max<DWORD>(pen.width, 1));
        for (DWORD step : steps) out.style.push_back(FLOAT_LONG{static_cast<FLOATL>(step) * unit});
    } else {
        la.fl = lineStyle == PS_ALTERNATE ? LA_ALTERNATE : 0;
        la.elWidth.l = 1;
        // Cosmetic lines replace the join and cap read from the style bits above.
        la.iJoin = JOIN_ROUND;
        la.iEndCap = ENDCAP_ROUND;
        for (DWORD step : steps) {
            // FLOAT_LONG is a union: cosmetic lengths go in as integers, geometric ones as floats,
            // and LA_GEOMETRIC tells the reader which.
            FLOAT_LONG entry{};
            entry.l = static_cast<LONG>(step);
            out.style.push_back(entry);
        }
    }
    if (!out.style.empty()) la.fl |= LA_STYLED;
    la.cstyle = static_cast<ULONG>(out.style.size());
    // Taken only after the last push_back, since a growing vector may move its buffer.
    la.pstyle = out.style.empty() ? nullptr : out.style.data();
    la.elStyleState.l = 0;
    return out;
}

}  // namespace dx::gdi

using namespace dx::gdi;

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) noexcept {
    // The range leaves out PS_USERSTYLE and PS_ALTERNATE, which only ExtCreatePen takes. Width 0
    // passes and becomes 1 below.
    if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME || cWidth < 0) return invalidPen();
    try {
        auto pen = std::make_shared<LogicalPen>(false);
        pen->brush = brushCreate(LOGBRUSH{BS_SOLID, color, 0});
        // Wider than one unit the pen is drawn as a geometric line with round
        // ends and joins; otherwise it is one device pixel wide.
        if (cWidth > 1) {
            pen->style = static_cast<DWORD>(iStyle) | PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND;
            pen->width = static_cast<DWORD>(cWidth);
        } else {
            pen->style = static_cast<DWORD>(iStyle == PS_INSIDEFRAME ? PS_SOLID : iStyle);
            pen->width = 1;
        }
        return insertPen(std::move(pen));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle) noexcept {
    if (!plbrush) return invalidPen();
    DWORD type = iPenStyle & PS_TYPE_MASK;
    DWORD lineStyle = iPenStyle & PS_STYLE_MASK;
    DWORD cap = iPenStyle & PS_ENDCAP_MASK, join = iPenStyle & PS_JOIN_MASK;
    constexpr DWORD kKnownBits = PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK | PS_TYPE_MASK;
    if ((iPenStyle & ~kKnownBits) || (type != PS_COSMETIC && type != PS_GEOMETRIC)) return invalidPen();
    // The masks are wider than the values defined in them, so a field can pass the bit test above
    // and still name no style, cap or join.
    if (lineStyle > PS_ALTERNATE || cap > PS_ENDCAP_FLAT || join > PS_JOIN_MITER) return invalidPen();
    // A style count is allowed only with PS_USERSTYLE; for other styles it must be 0 and the
    // pointer is not looked at.
    if (lineStyle == PS_USERSTYLE ? !validUserStyle(cStyle, pstyle) : cStyle != 0) return invalidPen();
    if (type == PS_COSMETIC) {
        // One pixel, one solid colour; inside-frame needs a width.
        if (cWidth != 1 || plbrush->lbStyle != BS_SOLID || lineStyle == PS_INSIDEFRAME) return invalidPen();
    } else if (lineStyle == PS_ALTERNATE) {
        return invalidPen();
    }
    try {
        auto brush = brushCreate(*plbrush);
        // The last error stays as brushCreate left it.
        if (!brush) return nullptr;
        auto pen = std::make_shared<LogicalPen>(true);
        pen->style = iPenStyle;
        pen->width = cWidth;
        pen->brush = std::move(brush);
        // The entries are copied, so the caller's array need not outlive the call.
        if (lineStyle == PS_USERSTYLE) pen->userStyle.assign(pstyle, pstyle + cStyle);
        return insertPen(std::move(pen));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}
