// The frame around a window's client area in the classic look: the border
// its styles give it, the caption bar with its title and buttons, and the
// client edges.
#include "menu_drawing.h"
#include "nonclient_paint.h"
#include "paint_tools.h"
#include "scroll_bars.h"
#include "window_state.h"

#include "win/gdi_drawing.h"
#include "win/gdi_text.h"

#include <string>

namespace dx::user {
namespace {

// `rings` one-pixel frames of the face colour inside the rectangle, which shrinks by them.
void faceRings(HDC dc, RECT& r, int rings) {
    // The emptiness check ends the rings early on a window smaller than its border, and a count of
    // zero or less draws nothing.
    for (int i = 0; i < rings && !IsRectEmpty(&r); ++i) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        InflateRect(&r, -1, -1);
    }
}

// Draws one border at most and leaves r as the area inside it, which the caption and client edges
// then use. The sizing frame is tested first, so it wins over the other styles. WS_CAPTION
// contains both WS_DLGFRAME and WS_BORDER, so a captioned window without a sizing frame takes the
// dialog branch.
void border(HDC dc, RECT& r, DWORD style, DWORD exStyle) {
    if (style & WS_THICKFRAME) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // The raised edge is two pixels wide and BF_ADJUST has already moved r inside it, so the
        // rings make up the rest. A metric of 4 gives two rings.
        faceRings(dc, r, GetSystemMetrics(SM_CXFRAME) - 2);
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        faceRings(dc, r, GetSystemMetrics(SM_CXDLGFRAME) - 2);
    } else if (style & WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
}

// The caption's buttons from the right: close, then help or maximise and minimise.
int captionButtons(HDC dc, const RECT& bar, DWORD style, DWORD exStyle) {
    // The result is the right limit for the title; without a system menu there are no buttons and
    // the whole bar is left to it.
    if (!(style & WS_SYSMENU)) return bar.right;
    // With a size metric of 18 the button is 14 high, and in a bar of 18 rows it starts two rows
    // down.
    int width = GetSystemMetrics(SM_CXSIZE) - 2, height = GetSystemMetrics(SM_CYSIZE) - 4;
    int top = bar.top + (bar.bottom - bar.top - height) / 2;
    int right = bar.right - 2;
    // Works leftwards through the captured right, which ends up gap pixels left of the button just
    // drawn.
    auto place = [&](UINT part, int gap) {
        RECT button{right - width, top, right, top + height};
        DrawFrameControl(dc, &button, DFC_CAPTION, part);
        right = button.left - gap;
    };
    place(DFCS_CAPTIONCLOSE, 2);
    if (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
        // Either box style brings both buttons, and the gap of 0 makes them touch.
        place((style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX, 0);
        place(DFCS_CAPTIONMIN, 2);
    } else if (exStyle & WS_EX_CONTEXTHELP) {
        place(DFCS_CAPTIONHELP, 2);
    }
    return right;
}

// The title as the window keeps it: drawing the frame sends the window nothing.
std::u16string titleOf(HWND hwnd) {
    // The text is copied out under the lock, so the drawing that follows does not hold the mutex.
    Lock lock(state().mutex);
    auto window = windowOf(hwnd);
    return window ? window->text : std::u16string();
}

// The icon the caption shows: the small one set, else the large one.
HICON captionIcon(HWND hwnd) {
    Lock lock(state().mutex);
    auto window = windowOf(hwnd);
    if (!window) return nullptr;
    return window->smallIcon ? window->smallIcon : window->bigIcon;
}

// Takes its strip off the top of r. With a height of 19 the bar fills 18 rows, one row of face
// colour follows, and r.top moves down by 19. The buttons come before the title because they
// decide where it must end.
void caption(HDC dc, HWND hwnd, RECT& r, DWORD style, DWORD exStyle, bool active) {
    int height = GetSystemMetrics(SM_CYCAPTION);
    RECT bar{r.left, r.top, r.right, r.top + height - 1};
    fillSysColour(dc, bar, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    fillSysColour(dc, RECT{r.left, bar.bottom, r.right, bar.bottom + 1}, COLOR_BTNFACE);
    int textRight = captionButtons(dc, bar, style, exStyle);
    std::u16string title = titleOf(hwnd);
    int textLeft = bar.left + 3;
    if (HICON icon = (style & WS_SYSMENU) ? captionIcon(hwnd) : nullptr) {
        const int size = GetSystemMetrics(SM_CXSMICON);
        DrawIconEx(dc, bar.left + 2, bar.top + (bar.bottom - bar.top - size) / 2, icon, size, size, 0, nullptr, DI_NORMAL);
        // Two pixels lie before the icon and two after it, so a 16-pixel icon starts the text at
        // 20.
        textLeft = bar.left + 4 + size;
    }
    const UINT reading = (exStyle & WS_EX_RTLREADING) ? DT_RTLREADING : 0;
    HGDIOBJ oldFont = SelectObject(dc, captionFont());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT text{textLeft, bar.top, textRight - 2, bar.bottom};
    // DT_NOPREFIX keeps an ampersand in the title as a character instead of turning it into an
    // underline.
    DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | reading);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (oldFont) SelectObject(dc, oldFont);
    r.top += height;
}

}  // namespace

// Works from the outside in: each step draws at the edge of r, so the order of the calls decides
// the layout. The window DC has its origin at the window's corner, not the client's, which is why
// r starts at 0,0.
void paintNonClient(HWND hwnd, bool active) {
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    DWORD exStyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    RECT window;
    if (!GetWindowRect(hwnd, &window)) return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    RECT r{0, 0, window.right - window.left, window.bottom - window.top};
    border(dc, r, style, exStyle);
    // WS_CAPTION is two bits, so both must be present; a plain test would give a caption to a
    // window with just WS_BORDER.
    if ((style & WS_CAPTION) == WS_CAPTION) caption(dc, hwnd, r, style, exStyle, active);
    paintMenuBar(hwnd, dc, r);
    if (exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    paintWindowBars(hwnd, dc);
    ReleaseDC(hwnd, dc);
}

}  // namespace dx::user
