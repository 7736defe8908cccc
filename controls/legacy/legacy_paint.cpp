// The drawing every legacy painter shares: one-pixel edge lines filled with
// the DC's background colour, and the brush a control's parent gives it.
#include "legacy/legacy_parts.h"

#include <win/gdi_text.h>
#include <win/user_windows.h>

namespace uic::legacy {
namespace {

// Draws edges as opaque ExtTextOutW rectangles without text, which need only a background colour,
// no pen or brush. edgeLines puts that colour back after its fillLine calls, while controlBrush
// leaves its brush and colours set in the DC.
void fillLine(HDC dc, COLORREF colour, RECT line) {
    if (line.right <= line.left || line.bottom <= line.top) return;
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
}

}  // namespace

void edgeLines(HDC dc, RECT r, COLORREF a, COLORREF b, UINT mask) {
    const COLORREF old = GetBkColor(dc);
    if (mask & kTopEdge) fillLine(dc, a, RECT{r.left, r.top, r.right, r.top + 1});
    if (mask & kLeftEdge) fillLine(dc, a, RECT{r.left, r.top, r.left + 1, r.bottom});
    if (mask & kRightEdge) fillLine(dc, b, RECT{r.right - 1, r.top, r.right, r.bottom});
    // Drawn after the left edge, so colour b takes the bottom-left corner. With kShortBottom and
    // r.right = 10, the line stops after column 7.
    if (mask & kBottomEdge)
        fillLine(dc, b, RECT{r.left, r.bottom - 1, (mask & kShortBottom) ? r.right - 2 : r.right, r.bottom});
    SetBkColor(dc, old);
}

HBRUSH controlBrush(HWND control, HDC dc, UINT colourMessage) {
    HWND parent = GetParent(control);
    auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, colourMessage, reinterpret_cast<WPARAM>(dc),
                                                                 reinterpret_cast<LPARAM>(control)))
                        : nullptr;
    // A parent that returns a brush has had the DC to set its own colours, so they are replaced
    // only here.
    if (brush == nullptr) {
        brush = LegacyBrush(1) ? LegacyBrush(1) : GetSysColorBrush(COLOR_BTNFACE);
        SetBkColor(dc, LegacyColour(1));
        SetTextColor(dc, LegacyColour(3));
    }
    SelectObject(dc, brush);
    return brush;
}

}  // namespace uic::legacy
