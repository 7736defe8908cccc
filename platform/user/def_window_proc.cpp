// What a window does with a message its procedure leaves to the system.
#include "menu_state.h"
#include "menu_tracking.h"
#include "nonclient_paint.h"
#include "scroll_bars.h"
#include "window_state.h"

#include "dx/text.h"
#include "win/gdi_drawing.h"

#include <algorithm>
#include <cstring>

namespace dx::user {

// The heaviest of the three frame styles sets the edge width, and the sunken edges add to it. Only
// `top` holds the caption, so `left` doubles as the bare border width: a frame of 4 and a caption
// of 19 give {4, 23, 4, 4}. WM_NCCALCSIZE and hitTest both measure with this, which keeps the
// client area and the caption hit zone in step.
RECT frameInsets(DWORD style, DWORD exStyle) {
    int edge = 0;
    if (style & WS_THICKFRAME) edge = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) edge = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER) edge = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be present; a plain
    // nonzero test would give every bordered window a caption.
    int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
    return RECT{edge, edge + caption, edge, edge};
}

namespace {

LRESULT setText(HWND hwnd, LPCWSTR text) {
    Lock lock(state().mutex);
    auto window = windowOf(hwnd);
    if (!window) return FALSE;
    window->text = text ? std::u16string(dx::wideView(text)) : std::u16string();
    return TRUE;
}

// `capacity` counts the terminating null. "Paper" read with a capacity of 4 gives "Pap" and
// answers 3. A capacity of 0 is turned away first, because `capacity - 1` would wrap to a huge
// length.
LRESULT getText(HWND hwnd, WPARAM capacity, LPWSTR out) {
    Lock lock(state().mutex);
    auto window = windowOf(hwnd);
    if (!window || !out || capacity == 0) return 0;
    size_t n = std::min(window->text.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(out, window->text.data(), n * sizeof(WCHAR));
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

// HTVSCROLL or HTHSCROLL over the window's own bars, else 0.
LRESULT scrollBarHit(HWND hwnd, POINT screen) {
    Lock lock(state().mutex);
    auto window = windowOf(hwnd);
    if (!window) return 0;
    RECT frame = screenRectOf(*window);
    // The bar rectangles are compared relative to the window's top left corner, not the screen or
    // the client area.
    POINT pt{screen.x - frame.left, screen.y - frame.top};
    RECT vertical = windowBarRect(*window, SB_VERT), horizontal = windowBarRect(*window, SB_HORZ);
    if (PtInRect(&vertical, pt)) return HTVSCROLL;
    if (PtInRect(&horizontal, pt)) return HTHSCROLL;
    return 0;
}

// The order of the tests decides the answer: outside, client area, scroll bars, menu bar, caption,
// and the border for whatever is left. Both helpers answer 0 for a miss, so the first nonzero
// answer wins.
LRESULT hitTest(HWND hwnd, LPARAM lParam) {
    // The words are signed, since screen coordinates go negative left of or above the primary
    // monitor: 0xFFF6 must read as -10, not 65526.
    POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    RECT window, client;
    GetWindowRect(hwnd, &window);
    if (!PtInRect(&window, pt)) return HTNOWHERE;
    GetClientRect(hwnd, &client);
    POINT local = pt;
    ScreenToClient(hwnd, &local);
    if (PtInRect(&client, local)) return HTCLIENT;
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    if (LRESULT bar = scrollBarHit(hwnd, pt)) return bar;
    if (LRESULT menu = menuBarHit(hwnd, pt)) return menu;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        RECT insets = frameInsets(style, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
        // The caption band starts below the top border. With insets {4, 23, 4, 4} and a window top
        // of 100, rows 104 to 122 are caption and 100 to 103 stay border.
        if (pt.y >= window.top + insets.left && pt.y < window.top + insets.top) return HTCAPTION;
    }
    return HTBORDER;
}

LRESULT eraseBackground(HWND hwnd, HDC hdc) {
    auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND));
    // Without a class brush nothing is painted, and 0 tells the sender that the background is
    // still not erased.
    if (!brush) return 0;
    // A class background below 32 names a system colour plus one.
    if (reinterpret_cast<UINT_PTR>(brush) <= 31) brush = GetSysColorBrush(static_cast<int>(reinterpret_cast<UINT_PTR>(brush)) - 1);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(hdc, &client, brush);
    return 1;
}

// A caption shown is drawn again at once when its title or activation changes.
void redrawCaption(HWND hwnd, bool active) {
    {
        // The lock covers only this check and ends with the block, so the painting below runs
        // without it.
        Lock lock(state().mutex);
        auto window = windowOf(hwnd);
        if (!window || !isVisible(*window) || (window->style & WS_CAPTION) != WS_CAPTION) return;
    }
    paintNonClient(hwnd, active);
}

// The text background colour and the returned brush come from the same system colour, so the cells
// behind the letters match the rest of the control.
LRESULT controlColour(UINT message, HDC hdc) {
    bool edit = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(edit ? COLOR_WINDOW : COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(edit ? COLOR_WINDOW : COLOR_BTNFACE));
}

// WM_HELP and WM_CONTEXTMENU that a window leaves to the system go up: a
// child's to its parent, a top-level window's help to its owner.
LRESULT passUp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool child = (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) != 0;
    // The receiver may leave the message to the system too, so it climbs one level per call until
    // a window handles it. A top-level window's WM_CONTEXTMENU has nowhere to go and ends with 0.
    HWND to = child ? GetParent(hwnd) : message == WM_HELP ? GetWindow(hwnd, GW_OWNER) : nullptr;
    return to ? SendMessageW(to, message, wParam, lParam) : 0;
}

// F1: the focus window (this one) hears WM_HELP about itself.
LRESULT helpKey(HWND hwnd) {
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = GetDlgCtrlID(hwnd);
    info.hItemHandle = hwnd;
    GetCursorPos(&info.MousePos);
    // `info` lives on this stack frame, which is enough because SendMessageW returns only after
    // the message was handled.
    SendMessageW(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return 0;
}

bool shiftOnly() {
    return (GetKeyState(VK_SHIFT) & 0x8000) && !(GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000);
}

LRESULT rightButtonUp(HWND hwnd, UINT message, LPARAM lParam) {
    POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    // WM_RBUTTONUP carries client coordinates and WM_NCRBUTTONUP screen ones; WM_CONTEXTMENU is
    // defined in screen coordinates, so only the first is converted.
    if (message == WM_RBUTTONUP) ClientToScreen(hwnd, &at);
    SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELONG(at.x, at.y));
    return 0;
}

}  // namespace
}  // namespace dx::user

using namespace dx::user;

// Menu handling sees each message first, and when it claims one its result is final. Otherwise the
// switch decides, and a message with no case here answers 0 unless it asks for control colours.
DX_API LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept {
    if (LRESULT menu = 0; menuDefault(hWnd, Msg, wParam, lParam, menu)) return menu;
    switch (Msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // A name starting with 0xFFFF is a resource ordinal, not text, and must not become the
        // title.
        if (cs && cs->lpszName && !(cs->lpszName[0] == 0xFFFF)) setText(hWnd, cs->lpszName);
        return TRUE;
    }
    // Shrinks the proposed window rectangle in place to the client rectangle. With insets {4, 23,
    // 4, 4}, no menu and a vertical bar 17 wide on the right, {100, 100, 400, 300} becomes {104,
    // 123, 379, 296}.
    case WM_NCCALCSIZE: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect) return 0;
        RECT insets = frameInsets(static_cast<DWORD>(GetWindowLongW(hWnd, GWL_STYLE)),
                                  static_cast<DWORD>(GetWindowLongW(hWnd, GWL_EXSTYLE)));
        SIZE bars = windowBarInsets(static_cast<DWORD>(GetWindowLongW(hWnd, GWL_STYLE)));
        // WS_EX_LEFTSCROLLBAR: a right-to-left window's vertical bar stands at its left.
        const bool barOnLeft = (GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
        rect->left += insets.left + (barOnLeft ? bars.cx : 0);
        rect->top += insets.top + menuBarHeight(hWnd);
        // A window smaller than its frame gets an empty client area, not an inverted one: a width
        // of 6 with borders of 4 gives left 4 and right 4 instead of 2. `left` and `top` must be
        // final before these two lines.
        rect->right = std::max(rect->left, rect->right - insets.right - (barOnLeft ? 0 : bars.cx));
        rect->bottom = std::max(rect->top, rect->bottom - insets.bottom - bars.cy);
        return 0;
    }
    case WM_NCHITTEST: return hitTest(hWnd, lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            startScrollTracking(hWnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        return 0;
    case WM_SETTEXT: {
        // The text is stored before the redraw, so the caption is painted with the new title.
        LRESULT done = setText(hWnd, reinterpret_cast<LPCWSTR>(lParam));
        redrawCaption(hWnd, GetActiveWindow() == hWnd);
        return done;
    }
    case WM_SETICON: {
        HICON before = nullptr;
        {
            Lock lock(state().mutex);
            auto window = windowOf(hWnd);
            if (!window) return 0;
            // Any `wParam` other than ICON_BIG sets the small icon. The exchange happens under the
            // lock, and the sender gets the previous handle back.
            HICON& slot = wParam == ICON_BIG ? window->bigIcon : window->smallIcon;
            before = slot;
            slot = reinterpret_cast<HICON>(lParam);
        }
        redrawCaption(hWnd, GetActiveWindow() == hWnd);
        return reinterpret_cast<LRESULT>(before);
    }
    case WM_GETICON: {
        Lock lock(state().mutex);
        auto window = windowOf(hWnd);
        if (!window) return 0;
        if (wParam == ICON_BIG) return reinterpret_cast<LRESULT>(window->bigIcon);
        // ICON_SMALL2: the small icon, else the one the system would draw.
        HICON small = window->smallIcon;
        if (!small && wParam == ICON_SMALL2) small = window->bigIcon;
        return reinterpret_cast<LRESULT>(small);
    }
    case WM_NCPAINT: paintNonClient(hWnd, GetActiveWindow() == hWnd); return 0;
    case WM_GETTEXT: return getText(hWnd, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: {
        Lock lock(state().mutex);
        auto window = windowOf(hWnd);
        // The length leaves out the terminating null, so a WM_GETTEXT buffer needs one unit more.
        return window ? static_cast<LRESULT>(window->text.size()) : 0;
    }
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_QUERYOPEN: return TRUE;  // a minimised window may be restored
    case WM_SYSCOMMAND:
        // The low four bits of `wParam` are reserved for the system and are masked off. Closing
        // goes through WM_CLOSE so that the window's own procedure can still refuse it.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hWnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint validates the update region even though nothing is drawn; without it WM_PAINT
        // would be generated again and again.
        if (BeginPaint(hWnd, &ps)) EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return eraseBackground(hWnd, reinterpret_cast<HDC>(wParam));
    case WM_PRINTCLIENT: return 0;
    // WM_SIZE and WM_MOVE are derived here, so a procedure that keeps WM_WINDOWPOSCHANGED to
    // itself does not get them from this code.
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos) return 0;
        RECT client;
        GetClientRect(hWnd, &client);
        if (!(pos->flags & SWP_NOSIZE)) SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED, MAKELONG(client.right, client.bottom));
        if (!(pos->flags & SWP_NOMOVE)) {
            POINT origin{0, 0};
            // A child's position is relative to its parent's client area, any other window's to
            // the screen. WS_CHILD is tested as well because GetParent answers the owner for a
            // popup.
            MapWindowPoints(hWnd, GetParent(hWnd) && (GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) ? GetParent(hWnd) : nullptr, &origin, 1);
            SendMessageW(hWnd, WM_MOVE, 0, MAKELONG(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) SetFocus(hWnd);
        return 0;
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    case WM_CANCELMODE:
        if (GetCapture() == hWnd) ReleaseCapture();
        return 0;
    // The state to draw comes from the message, not from GetActiveWindow. TRUE lets the change of
    // activation go on.
    case WM_NCACTIVATE: redrawCaption(hWnd, wParam != 0); return TRUE;
    case WM_KEYDOWN:
        if (wParam == VK_F1 && !(GetKeyState(VK_CONTROL) & 0x8000)) return helpKey(hWnd);
        if (wParam == VK_F10 && shiftOnly()) return SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), -1);
        return 0;
    case WM_SYSKEYDOWN:
        // Shift+F10 is the keyboard's right click: lParam -1 says so.
        if (wParam == VK_F10 && shiftOnly()) return SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), -1);
        return 0;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: return rightButtonUp(hWnd, Msg, lParam);
    case WM_HELP:
    case WM_CONTEXTMENU: return passUp(hWnd, Msg, wParam, lParam);
    default: return isControlColour(Msg) ? controlColour(Msg, reinterpret_cast<HDC>(wParam)) : 0;
    }
}
