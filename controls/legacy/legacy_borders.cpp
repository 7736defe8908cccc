// The two-pixel sunken border of list boxes, edit fields and combo boxes,
// drawn on the parent around the control after the control painted, and
// taken away again when the control moves, shrinks or hides.
#include "legacy/legacy_parts.h"

#include <win/gdi_drawing.h>
#include <win/user_controls.h>
#include <win/user_windows.h>

namespace uic::legacy {
namespace {

// Draws a two-ring border around a control on its parent's device context, since the rings reach
// beyond the control's own window. The window procedures hand messages to the previous procedure
// and add the border work: drawing after a paint, invalidating the old area before a position
// change and, for edit fields and combo boxes, filling it after a hide. Nothing is stored per
// control; the place and style are read afresh each time. The last function draws the same two
// rings for a spinner, on a context the caller supplies.
DWORD styleOf(HWND w) { return static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)); }

// The control's window rectangle in its parent's client coordinates.
RECT inParent(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

enum class Kind { List, Edit, Combo };

void drawBorder(HWND control, Kind kind) {
    const DWORD style = styleOf(control);
    if (!(style & WS_VISIBLE)) return;
    // The low two bits hold the combo type, so they are compared as a number and not tested as
    // flags.
    if (kind == Kind::Combo && (style & 3) == CBS_SIMPLE) return;
    HWND parent = GetParent(control);
    HDC dc = parent ? GetDC(parent) : nullptr;
    if (dc == nullptr) return;
    // HideCaret fails when the control does not own the caret. Hides add up, so ShowCaret below
    // runs only after a hide that succeeded.
    const bool caret = kind != Kind::List && HideCaret(control);
    const RECT r = inParent(control);
    const bool vscroll = (style & WS_VSCROLL) != 0;
    // With a vertical scroll bar the right edge is left out of both rings and replaced by the two
    // separate lines below.
    const UINT mask = vscroll ? (kLeftEdge | kTopEdge | kBottomEdge) : kAllEdges;
    edgeLines(dc, r, LegacyColour(7), LegacyColour(9), mask);
    RECT outer = r;
    InflateRect(&outer, 1, 1);
    edgeLines(dc, outer, LegacyColour(10), LegacyColour(11), mask);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    if (vscroll) {
        edgeLines(dc, RECT{r.right, outer.top, r.right + 1, outer.bottom}, LegacyColour(11), LegacyColour(11), kLeftEdge);
        edgeLines(dc, RECT{r.right - bar, r.top, r.right, r.bottom}, LegacyColour(7), LegacyColour(7), kBottomEdge);
    }
    if (kind == Kind::Combo && (style & 3) == CBS_DROPDOWNLIST)
        edgeLines(dc, RECT{r.right - bar, r.top, r.right, r.bottom}, LegacyColour(7), LegacyColour(7),
                  kRightEdge | kBottomEdge);
    if (caret) ShowCaret(control);
    ReleaseDC(parent, dc);
}

void invalidateBorder(HWND control, const WINDOWPOS* change) {
    if (!(styleOf(control) & WS_VISIBLE)) return;
    RECT r{};
    GetWindowRect(control, &r);
    // When only the height shrinks, just the strip below the new bottom is invalidated. A control
    // from 50 to 130 going to a height of 60 gets top 111, and 110 to 131 after the inflation. The
    // window still has its old size here.
    if (change && (change->flags & SWP_NOMOVE) && !(change->flags & SWP_NOSIZE) && change->cx == r.right - r.left &&
        change->cy <= r.bottom - r.top)
        r.top += change->cy + 1;
    InflateRect(&r, 1, 1);
    HWND parent = GetParent(control);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    // Takes in one more column on the right, where a control with a scroll bar has its line drawn
    // separately.
    if (styleOf(control) & WS_VSCROLL) r.right += 1;
    InvalidateRect(parent, &r, FALSE);
}

void eraseBorder(HWND control) {
    HWND parent = GetParent(control);
    HDC dc = parent ? GetDC(parent) : nullptr;
    if (dc == nullptr) return;
    RECT r = inParent(control);
    InflateRect(&r, 1, 1);
    // Fills the control's whole rectangle along with the rings, which suits a control that is
    // already hidden. Without the brush nothing is filled.
    if (LegacyBrush(3)) FillRect(dc, &r, LegacyBrush(3));
    ReleaseDC(parent, dc);
}

LRESULT afterPrevious(HWND control, UINT message, WPARAM wParam, LPARAM lParam, Kind kind) {
    // The previous procedure goes first, so the border lands on top of a finished paint and any
    // change it makes to the WINDOWPOS is seen below.
    const LRESULT result = passOn(control, message, wParam, lParam);
    // Points to a WINDOWPOS only for the two position messages; for others it must not be
    // followed.
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    switch (message) {
    case WM_PAINT: drawBorder(control, kind); break;
    case WM_WINDOWPOSCHANGING:
        invalidateBorder(control, pos);
        // Makes the parent repaint at once, while the combo box is still in its old place.
        if (kind == Kind::Combo) UpdateWindow(GetParent(control));
        break;
    case WM_WINDOWPOSCHANGED:
        if (pos && (pos->flags & SWP_HIDEWINDOW)) eraseBorder(control);
        break;
    default: break;
    }
    return result;
}

}  // namespace

LRESULT CALLBACK listProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_PAINT) {
        const LRESULT result = passOn(control, message, wParam, lParam);
        drawBorder(control, Kind::List);
        return result;
    }
    // Unlike the edit and combo path, this invalidates before the previous procedure has seen the
    // change.
    if (message == WM_WINDOWPOSCHANGING) invalidateBorder(control, reinterpret_cast<const WINDOWPOS*>(lParam));
    return passOn(control, message, wParam, lParam);
}

LRESULT CALLBACK editProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    return afterPrevious(control, message, wParam, lParam, Kind::Edit);
}

LRESULT CALLBACK comboProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    return afterPrevious(control, message, wParam, lParam, Kind::Combo);
}

}  // namespace uic::legacy

namespace uic {

// Beside a buddy the left edge is left out of both rings. The rectangle is a copy, so inflating it
// does not reach the caller.
void DrawSpinnerBorder(HDC dc, RECT r, bool besideBuddy) noexcept {
    const UINT mask = besideBuddy ? (legacy::kTopEdge | legacy::kRightEdge | legacy::kBottomEdge) : legacy::kAllEdges;
    legacy::edgeLines(dc, r, GetSysColor(COLOR_WINDOWFRAME), RGB(192, 192, 192), mask);
    InflateRect(&r, 1, 1);
    legacy::edgeLines(dc, r, RGB(128, 128, 128), RGB(255, 255, 255), mask);
}

}  // namespace uic
