// The frame and caption of top-level dialogs with the look: a raised
// one-colour frame and a flat caption with the window's text centred, the
// system menu box and the size boxes as the system bitmaps.
#include "legacy/legacy_parts.h"

#include <win/gdi_blits.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/engraster.h>
#include <win/user_windows.h>

#include <string>

namespace uic::legacy {
namespace {

// Draws the non-client area in window coordinates, where 0,0 is the window's outer corner.
// frameProc answers WM_NCPAINT through paintFrame, which draws the frame and then the caption, and
// WM_NCACTIVATE through paintCaption, which draws the caption alone. Frame and caption take their
// inset from frameWidth and so meet at the same edge. The system colours are read at each paint,
// not taken from the shared set. On WM_DESTROY the look is taken off and the message still goes on
// to the procedure beneath.
DWORD styleOf(HWND w) { return static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)); }

// The first match wins. WS_CAPTION contains WS_DLGFRAME, so a window with a caption gets the
// dialog width even if it also has WS_THICKFRAME. With 0, drawFrame draws nothing.
int frameWidth(HWND window) {
    const DWORD style = styleOf(window), ex = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    if ((ex & WS_EX_DLGMODALFRAME) || (style & DS_MODALFRAME) || (style & WS_DLGFRAME))
        return GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CXBORDER);
    if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
    if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be there; a plain test would
// accept a bare border.
bool hasCaption(HWND window) { return (styleOf(window) & WS_CAPTION) == WS_CAPTION; }

// LineTo leaves out its end point, so callers give an end one past the last pixel wanted. The old
// pen goes back first because a selected pen cannot be deleted.
void penLine(HDC dc, COLORREF colour, int x0, int y0, int x1, int y1) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

SIZE windowSize(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// A system bitmap (or its left half) stretched to the caption's height at
// x; answers the width it took.
int systemBox(HDC dc, UINT id, int x, int top, int height, bool leftHalf, bool atRight) {
    HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(id));
    if (bitmap == nullptr || height <= 0) return 0;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    const int sourceWidth = leftHalf ? info.bmWidth / 2 : info.bmWidth;
    // Keeps the bitmap's proportions: a source 16 by 14 at height 17 becomes 16 * 17 / 14 = 19
    // wide.
    const int width = info.bmHeight > 0 ? sourceWidth * height / info.bmHeight : 0;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const int mode = SetStretchBltMode(dc, COLORONCOLOR);
    // With atRight, x is the box's right edge and the box extends to the left of it.
    StretchBlt(dc, atRight ? x - width : x, top, width, height, memory, 0, 0, sourceWidth, info.bmHeight, SRCCOPY);
    SetStretchBltMode(dc, mode);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return width;
}

std::u16string windowText(HWND window) {
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    const int n = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

int widthOf(HDC dc, const std::u16string& text) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    return extent.cx;
}

// A title wider than its room keeps its start and ends in "...", as the
// system's own caption shows it: centred whole, it would lose both ends.
std::u16string fittedTitle(HDC dc, std::u16string text, int room) {
    // Otherwise units are dropped from the end until the rest and the dots fit. If even the dots
    // are too wide they are returned alone, and drawCaption's clipping cuts them.
    if (widthOf(dc, text) <= room) return text;
    while (!text.empty() && widthOf(dc, text + u"...") > room) text.pop_back();
    return text + u"...";
}

void drawCaption(HWND window, HDC dc, bool active) {
    const DWORD style = styleOf(window);
    const int e = frameWidth(window);
    const SIZE size = windowSize(window);
    // With SM_CYCAPTION 19, SM_CYBORDER 1 and e 4 the bar runs from 4 to 22; the line at its
    // bottom then leaves 17 rows for boxes and title.
    RECT r{e, e, size.cx - e, e + GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER)};
    if (r.right <= r.left || r.bottom <= r.top) return;
    edgeLines(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), kLeftEdge);
    edgeLines(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT), kBottomEdge | kRightEdge);
    r.left += 1;
    r.right -= 1;
    r.bottom -= 1;
    const int height = r.bottom - r.top;
    if (style & WS_SYSMENU) {
        // Each box narrows r by the width it took, so the title is centred in what remains. A
        // bitmap that does not load takes 0.
        r.left += systemBox(dc, OBM_CLOSE, r.left, r.top, height, true, false);
        edgeLines(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, RGB(0, 0, 0), RGB(0, 0, 0), kLeftEdge);
        r.left += 1;
    }
    // The boxes are set from the right end inwards, so the maximise box has to come before the
    // minimise box.
    if (style & WS_MAXIMIZEBOX)
        r.right -= systemBox(dc, IsZoomed(window) ? OBM_RESTORE : OBM_ZOOM, r.right, r.top, height, false, true);
    if (style & WS_MINIMIZEBOX) r.right -= systemBox(dc, OBM_REDUCE, r.right, r.top, height, false, true);
    if (r.right <= r.left) return;
    const std::u16string text = fittedTitle(dc, windowText(window), r.right - r.left);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    const COLORREF oldBack = SetBkColor(dc, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    const int x = r.left + (r.right - r.left - extent.cx) / 2, y = r.top + (height - extent.cy) / 2;
    // ETO_OPAQUE fills the whole of r in the same call, so no separate clearing is needed;
    // ETO_CLIPPED holds a too wide text inside it.
    ExtTextOutW(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &r, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    SetBkColor(dc, oldBack);
}

void drawFrame(HWND window, HDC dc) {
    const int e = frameWidth(window);
    if (e <= 0) return;
    const SIZE s = windowSize(window);
    const int w = s.cx, h = s.cy;
    // The outer right and bottom lines use the pen the DC already has. The last line runs to -1
    // because LineTo stops before its end and column 0 must be drawn.
    MoveToEx(dc, w - 1, 0, nullptr);
    LineTo(dc, w - 1, h - 1);
    LineTo(dc, -1, h - 1);
    penLine(dc, GetSysColor(COLOR_BTNFACE), 0, h - 1, 0, 0);
    penLine(dc, GetSysColor(COLOR_BTNFACE), 0, 0, w - 1, 0);
    if (e > 1) {
        penLine(dc, GetSysColor(COLOR_BTNSHADOW), w - 2, 1, w - 2, h - 1);
        penLine(dc, GetSysColor(COLOR_BTNSHADOW), 1, h - 2, w - 1, h - 2);
        penLine(dc, GetSysColor(COLOR_BTNHIGHLIGHT), 1, 1, 1, h - 2);
        penLine(dc, GetSysColor(COLOR_BTNHIGHLIGHT), 1, 1, w - 2, 1);
    }
    if (e > 2) {
        // One thick pen fills the rest of the frame: PS_INSIDEFRAME keeps it within the rectangle,
        // so with e 4 it covers pixels 2 and 3. The null brush leaves the client area alone.
        HPEN pen = CreatePen(PS_INSIDEFRAME, e - 2, GetSysColor(COLOR_BTNFACE));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 2, 2, w - 2, h - 2);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        if (hasCaption(window)) penLine(dc, GetSysColor(COLOR_BTNSHADOW), e, e - 1, w - e, e - 1);
    }
    // WM_NCPAINT does not tell whether the window is active, so it is asked for here;
    // WM_NCACTIVATE carries it in wParam.
    if (hasCaption(window)) drawCaption(window, dc, GetActiveWindow() == window);
}

}  // namespace

void paintFrame(HWND window) {
    HDC dc = GetWindowDC(window);
    if (dc == nullptr) return;
    drawFrame(window, dc);
    ReleaseDC(window, dc);
}

void paintCaption(HWND window, bool active) {
    if (!hasCaption(window)) return;
    HDC dc = GetWindowDC(window);
    if (dc == nullptr) return;
    drawCaption(window, dc, active);
    ReleaseDC(window, dc);
}

LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
    case WM_NCPAINT:
        // A minimised window has no frame of this shape and is left to the previous procedure.
        if (IsIconic(window)) return passOn(window, message, wParam, lParam);
        paintFrame(window);
        return 0;
    case WM_NCACTIVATE:
        paintCaption(window, wParam != 0);
        // 1 lets the activation change go ahead; 0 would refuse a deactivation. The message is not
        // passed on, because the default handling would draw the system's caption over this one.
        return 1;
    case WM_DESTROY: {
        // Fetched before detaching, which removes the window's record of it.
        WNDPROC previous = previousProc(window);
        auto call = [&] {
            return previous ? CallWindowProcW(previous, window, message, wParam, lParam)
                            : DefWindowProcW(window, message, wParam, lParam);
        };
        // Normally the look comes off first and the message then goes beneath. If detaching is
        // refused, as with a later subclass on top, the message goes first and a second try
        // follows, which can succeed if that subclass has gone by then.
        if (DetachLegacyLook(window)) return call();
        const LRESULT result = call();
        DetachLegacyLook(window);
        return result;
    }
    default: return passOn(window, message, wParam, lParam);
    }
}

}  // namespace uic::legacy
