// 3-D edges, frames and focus rectangles in the classic look: an edge is two
// borders one pixel wide, each lit from the top left.
#include "paint_tools.h"

#include "win/errors.h"
#include "win/gdi_drawing.h"

namespace dx::user {
namespace {

struct BorderColours {
    int topLeft;
    int bottomRight;
};

// The colours of one border; outer is the border outside, inner the one inside it.
BorderColours borderColours(UINT edge, UINT flags, bool outer) {
    if (flags & BF_MONO) return outer ? BorderColours{COLOR_WINDOWFRAME, COLOR_WINDOWFRAME} : BorderColours{COLOR_WINDOW, COLOR_WINDOW};
    if (flags & BF_FLAT) return outer ? BorderColours{COLOR_BTNSHADOW, COLOR_BTNSHADOW} : BorderColours{COLOR_BTNFACE, COLOR_BTNFACE};
    bool soft = (flags & BF_SOFT) != 0;
    if (outer) {
        if (edge & BDR_RAISEDOUTER) return {soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
        return {soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
    }
    if (edge & BDR_RAISEDINNER) return {soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
    return {soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
}

// One border on the sides asked; the bottom and right lines run the full
// length, over the corners the top and left lines reach.
void drawBorder(HDC dc, RECT& r, BorderColours colours, UINT sides) {
    if (sides & BF_TOP) fillSysColour(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, colours.topLeft);
    if (sides & BF_LEFT) fillSysColour(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, colours.topLeft);
    if (sides & BF_BOTTOM) fillSysColour(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, colours.bottomRight);
    if (sides & BF_RIGHT) fillSysColour(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, colours.bottomRight);
    if (sides & BF_LEFT) r.left++;
    if (sides & BF_TOP) r.top++;
    if (sides & BF_RIGHT) r.right--;
    if (sides & BF_BOTTOM) r.bottom--;
}

// A diagonal border: a line between two corners of the rectangle, one pixel
// per step of its longer side. A '/' line (ending top right or bottom left)
// is lit as a top or left border is, a '\' line shaded as a bottom or right
// border; each border below the one before (the inner one a pixel lower).
void drawDiagonal(HDC dc, const RECT& r, BorderColours colours, UINT sides, int shift) {
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return;
    const bool rising = (sides & (BF_TOP | BF_RIGHT)) == (BF_TOP | BF_RIGHT) || (sides & (BF_BOTTOM | BF_LEFT)) == (BF_BOTTOM | BF_LEFT);
    const int colour = rising ? colours.topLeft : colours.bottomRight;
    const LONG steps = width > height ? width : height;
    for (LONG i = 0; i < steps; ++i) {
        const LONG x = r.left + (steps == 1 ? 0 : (i * (width - 1) + (steps - 1) / 2) / (steps - 1));
        const LONG along = steps == 1 ? 0 : (i * (height - 1) + (steps - 1) / 2) / (steps - 1);
        const LONG y = (rising ? r.bottom - 1 - along : r.top + along) + shift;
        if (y < r.top || y >= r.bottom) continue;
        fillSysColour(dc, RECT{x, y, x + 1, y + 1}, colour);
    }
}

HBRUSH focusPattern() {
    // Every other pixel white: with PATINVERT the white ones invert.
    static const WORD rows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    static HBRUSH brush = [] {
        HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, rows);
        HBRUSH made = CreatePatternBrush(bitmap);
        DeleteObject(bitmap);
        return made;
    }();
    return brush;
}

}  // namespace
}  // namespace dx::user

using namespace dx::user;

DX_API BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) noexcept {
    if (!hdc || !qrc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT r = *qrc;
    UINT sides = grfFlags & BF_RECT;
    if (grfFlags & BF_DIAGONAL) {
        // Two opposite sides name no corner: there is no line to draw.
        const bool oneCorner = ((sides & BF_TOP) != 0) != ((sides & BF_BOTTOM) != 0) &&
                               ((sides & BF_LEFT) != 0) != ((sides & BF_RIGHT) != 0);
        if (!oneCorner) return TRUE;
        if (edge & BDR_OUTER) drawDiagonal(hdc, r, borderColours(edge, grfFlags, true), sides, 0);
        if (edge & BDR_INNER) drawDiagonal(hdc, r, borderColours(edge, grfFlags, false), sides, 1);
        return TRUE;
    }
    if (edge & BDR_OUTER) drawBorder(hdc, r, borderColours(edge, grfFlags, true), sides);
    if (edge & BDR_INNER) drawBorder(hdc, r, borderColours(edge, grfFlags, false), sides);
    if ((grfFlags & BF_MIDDLE) && !IsRectEmpty(&r)) fillSysColour(hdc, r, (grfFlags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    if (grfFlags & BF_ADJUST) *qrc = r;
    return TRUE;
}

DX_API int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) noexcept {
    if (!hDC || !lprc || IsRectEmpty(lprc)) return 0;
    const RECT& r = *lprc;
    RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                     {r.left, r.bottom - 1, r.right, r.bottom},
                     {r.left, r.top, r.left + 1, r.bottom},
                     {r.right - 1, r.top, r.right, r.bottom}};
    for (const RECT& side : sides)
        if (!FillRect(hDC, &side, hbr)) return 0;
    return 1;
}

DX_API BOOL DrawFocusRect(HDC hDC, const RECT* lprc) noexcept {
    if (!hDC || !lprc) return FALSE;
    if (IsRectEmpty(lprc)) return TRUE;
    const RECT& r = *lprc;
    HGDIOBJ old = SelectObject(hDC, focusPattern());
    if (!old) return FALSE;
    COLORREF text = SetTextColor(hDC, RGB(0, 0, 0)), back = SetBkColor(hDC, RGB(255, 255, 255));
    int width = r.right - r.left, height = r.bottom - r.top;
    bool ok = PatBlt(hDC, r.left, r.top, width, 1, PATINVERT) && (height < 2 || PatBlt(hDC, r.left, r.bottom - 1, width, 1, PATINVERT)) &&
              (height < 3 || (PatBlt(hDC, r.left, r.top + 1, 1, height - 2, PATINVERT) &&
                              (width < 2 || PatBlt(hDC, r.right - 1, r.top + 1, 1, height - 2, PATINVERT))));
    SetTextColor(hDC, text);
    SetBkColor(hDC, back);
    SelectObject(hDC, old);
    return ok ? TRUE : FALSE;
}
