// BUTTON: push buttons, check boxes (two and three states), radio buttons,
// group boxes and owner-drawn buttons. A click is a press and a release
// inside the button (mouse or space bar); auto kinds change their check.
#include "controls.h"

namespace dx::user {
namespace {

struct ButtonState {
    UINT state = 0;  // BST_* bits
    bool tracking = false;
    HANDLE image[2]{};  // IMAGE_BITMAP, IMAGE_ICON
    HFONT font = nullptr;
};

UINT typeOf(HWND hwnd) { return styleOf(hwnd) & BS_TYPEMASK; }

bool checkable(UINT type) {
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON: return true;
    default: return false;
    }
}

bool radio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

void setCheck(HWND hwnd, ButtonState& s, UINT check) {
    UINT type = typeOf(hwnd);
    if (!checkable(type)) return;
    if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
    if ((s.state & 3) != check) InvalidateRect(hwnd, nullptr, FALSE);
    s.state = (s.state & ~3u) | (check & 3);
    // A checked radio button is its group's tab stop.
    if (radio(type)) {
        DWORD style = styleOf(hwnd);
        DWORD wanted = check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        if (wanted != style) SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
    }
}

void setPushed(HWND hwnd, ButtonState& s, bool pushed) {
    UINT next = pushed ? (s.state | BST_PUSHED) : (s.state & ~BST_PUSHED);
    if (next != s.state) InvalidateRect(hwnd, nullptr, FALSE);
    s.state = next;
}

// The other auto radio buttons of the button's group lose their check.
void uncheckGroup(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    HWND first = hwnd;
    while (!(styleOf(first) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev) break;
        first = prev;
    }
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c != first && (styleOf(c) & WS_GROUP)) break;
        if (c != hwnd && typeOf(c) == BS_AUTORADIOBUTTON) SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void click(HWND hwnd, ButtonState& s) {
    switch (typeOf(hwnd)) {
    case BS_AUTOCHECKBOX: setCheck(hwnd, s, (s.state & BST_CHECKED) ? BST_UNCHECKED : BST_CHECKED); break;
    case BS_AUTO3STATE: setCheck(hwnd, s, ((s.state & 3) + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
        setCheck(hwnd, s, BST_CHECKED);
        uncheckGroup(hwnd);
        break;
    default: break;
    }
    notifyParent(hwnd, BN_CLICKED);
}

LRESULT dialogCode(HWND hwnd) {
    switch (typeOf(hwnd)) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_PUSHBOX:
    case BS_OWNERDRAW:
    case BS_USERBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
    }
}

void paint(HWND hwnd, ButtonState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    if (typeOf(hwnd) == BS_OWNERDRAW) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = ((s.state & BST_PUSHED) ? ODS_SELECTED : 0) | ((s.state & BST_FOCUS) ? ODS_FOCUS : 0) |
                         (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
        item.hwndItem = hwnd;
        item.hDC = dc;
        GetClientRect(hwnd, &item.rcItem);
        SendMessageW(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    }
    EndPaint(hwnd, &ps);
}

bool inside(HWND hwnd, LPARAM lParam) {
    RECT client;
    GetClientRect(hwnd, &client);
    POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    return PtInRect(&client, pt) != 0;
}

LRESULT CALLBACK buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = controlState<ButtonState>(hwnd);
    if (!s || message == WM_NCCREATE || message == WM_NCDESTROY) return controlLifetime<ButtonState>(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_GETDLGCODE: return dialogCode(hwnd);
    case WM_NCHITTEST:
        if (typeOf(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (typeOf(hwnd) == BS_GROUPBOX) return 0;
        SetFocus(hwnd);
        SetCapture(hwnd);
        s->tracking = true;
        setPushed(hwnd, *s, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s->tracking) setPushed(hwnd, *s, inside(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP: {
        if (!s->tracking) return 0;
        bool clicked = inside(hwnd, lParam);
        s->tracking = false;
        setPushed(hwnd, *s, false);
        ReleaseCapture();
        if (clicked) click(hwnd, *s);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (s->tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
            s->tracking = false;
            setPushed(hwnd, *s, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && !(lParam & (1 << 30))) setPushed(hwnd, *s, true);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && (s->state & BST_PUSHED) && !s->tracking) {
            setPushed(hwnd, *s, false);
            click(hwnd, *s);
        }
        return 0;
    case WM_CHAR: return 0;
    case WM_SETFOCUS:
        s->state |= BST_FOCUS;
        InvalidateRect(hwnd, nullptr, FALSE);
        if (styleOf(hwnd) & BS_NOTIFY) notifyParent(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->state &= ~BST_FOCUS;
        if ((s->state & BST_PUSHED) && !s->tracking) setPushed(hwnd, *s, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        if (styleOf(hwnd) & BS_NOTIFY) notifyParent(hwnd, BN_KILLFOCUS);
        return 0;
    case BM_GETCHECK: return s->state & 3;
    case BM_SETCHECK: setCheck(hwnd, *s, static_cast<UINT>(wParam)); return 0;
    case BM_GETSTATE: return s->state;
    case BM_SETSTATE: setPushed(hwnd, *s, wParam != 0); return 0;
    case BM_SETSTYLE: {
        DWORD style = (styleOf(hwnd) & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(hwnd)) click(hwnd, *s);
        return 0;
    case BM_SETIMAGE: {
        if (wParam > IMAGE_ICON) return 0;
        HANDLE old = s->image[wParam];
        s->image[wParam] = reinterpret_cast<HANDLE>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: return wParam <= IMAGE_ICON ? reinterpret_cast<LRESULT>(s->image[wParam]) : 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT:
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        break;
    case WM_PAINT: paint(hwnd, *s); return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void registerButtonClass() { registerControlClass(u"Button", buttonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 32512); }

}  // namespace dx::user
