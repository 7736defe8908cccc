// BUTTON: push buttons, check boxes (two and three states), radio buttons,
// group boxes and owner-drawn buttons. A click is a press and a release
// inside the button (mouse or space bar); auto kinds change their check.
#include "controls.h"

#include "win/gdi_drawing.h"
#include "win/gdi_text.h"

#include <algorithm>
#include <string>

namespace dx::user {
namespace {

struct ButtonState {
    // The low two bits hold the check (0, 1 or 2); the pushed and focus bits lie above them, so
    // each part is changed under its own mask.
    UINT state = 0;  // BST_* bits
    // True from a mouse press until its release or the loss of the capture; it tells a press by
    // mouse from one by the space bar.
    bool tracking = false;
    // Indexed by the IMAGE_ constant itself. The handles are only kept and handed back, not
    // destroyed here.
    HANDLE image[2]{};  // IMAGE_BITMAP, IMAGE_ICON
    HFONT font = nullptr;
};

// The kind is read from the window style at each call, so a change by BM_SETSTYLE counts at once.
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
    // A kind with two states has no third one to show, so indeterminate becomes checked.
    if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
    // Compared before the state is written, so that setting the same check again causes no
    // repaint.
    if ((s.state & 3) != check) InvalidateRect(hwnd, nullptr, FALSE);
    // Only the check is replaced: a pushed and focused button (4 + 8) that gets check 1 ends as
    // 13.
    s.state = (s.state & ~3u) | (check & 3);
    // A checked radio button is its group's tab stop.
    if (radio(type)) {
        DWORD style = styleOf(hwnd);
        DWORD wanted = check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        if (wanted != style) SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
    }
}

// Mouse moves call this again and again during a press; the comparison limits repaints to the
// moves that cross the button's edge.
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
    // Walks back to the sibling that starts the group, or to the first sibling if none has
    // WS_GROUP. With A (WS_GROUP), B, C and D (WS_GROUP), a click on C goes back to A, clears A
    // and B and stops at D.
    while (!(styleOf(first) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev) break;
        first = prev;
    }
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c != first && (styleOf(c) & WS_GROUP)) break;
        // Each button keeps its own state, so it is asked by message; BM_SETCHECK also takes away
        // its tab stop and does not come back into this function.
        if (c != hwnd && typeOf(c) == BS_AUTORADIOBUTTON) SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void click(HWND hwnd, ButtonState& s) {
    switch (typeOf(hwnd)) {
    case BS_AUTOCHECKBOX: setCheck(hwnd, s, (s.state & BST_CHECKED) ? BST_UNCHECKED : BST_CHECKED); break;
    // Cycles unchecked 0, checked 1, indeterminate 2 and back to 0.
    case BS_AUTO3STATE: setCheck(hwnd, s, ((s.state & 3) + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
        setCheck(hwnd, s, BST_CHECKED);
        uncheckGroup(hwnd);
        break;
    default: break;
    }
    // Sent after the check has changed, so a parent that asks BM_GETCHECK in its handler gets the
    // new value. It is also the last step: the handler may destroy the button, and neither this
    // function nor its callers touch the state afterwards.
    notifyParent(hwnd, BN_CLICKED);
}

// The dialog manager goes by these codes, for instance to move the default button's frame and to
// treat radio buttons as a group. A group box answers as static, so it is not taken for a button.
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

void ownerDraw(HWND hwnd, const ButtonState& s, const ControlPaint& paint) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    // The parent is asked for the whole button at every paint, since a change of focus or press
    // arrives here as an ordinary repaint.
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = ((s.state & BST_PUSHED) ? ODS_SELECTED : 0) | ((s.state & BST_FOCUS) ? ODS_FOCUS : 0) |
                     (paint.enabled() ? 0 : ODS_DISABLED);
    item.hwndItem = hwnd;
    item.hDC = paint.dc();
    item.rcItem = paint.client();
    // SendMessageW returns only when the parent has drawn, so the structure on the stack and the
    // device context stay valid for the handler.
    SendMessageW(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

// The label's place: BS_LEFT, BS_RIGHT, BS_TOP, BS_BOTTOM, else as the kind has it.
UINT textFormat(DWORD style, bool push) {
    UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves as the mask and as a case of its
    // own; with neither bit set, the kind decides. BS_VCENTER below combines BS_TOP and BS_BOTTOM
    // in the same way.
    switch (style & BS_CENTER) {
    case BS_LEFT: format |= DT_LEFT; break;
    case BS_RIGHT: format |= DT_RIGHT; break;
    case BS_CENTER: format |= DT_CENTER; break;
    default: format |= push ? DT_CENTER : DT_LEFT; break;
    }
    switch (style & BS_VCENTER) {
    case BS_TOP: format |= DT_TOP; break;
    case BS_BOTTOM: format |= DT_BOTTOM; break;
    default: format |= DT_VCENTER; break;
    }
    return format;
}

// An image instead of a label (BS_ICON, BS_BITMAP), centred; false when there is none.
bool paintImage(HWND hwnd, const ButtonState& s, HDC dc, RECT r) {
    DWORD style = styleOf(hwnd);
    // Both the style bit and a handle are needed; with one missing, the caller falls back to the
    // text label.
    if ((style & BS_ICON) && s.image[IMAGE_ICON]) {
        auto icon = static_cast<HICON>(s.image[IMAGE_ICON]);
        // DI_DEFAULTSIZE with zero sizes draws at the system icon size, so the same metric has to
        // be used for centring: 32 wide in a space from 0 to 100 starts at 34.
        int size = GetSystemMetrics(SM_CXICON);
        DrawIconEx(dc, (r.left + r.right - size) / 2, (r.top + r.bottom - size) / 2, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
        return true;
    }
    if ((style & BS_BITMAP) && s.image[IMAGE_BITMAP]) {
        auto bitmap = static_cast<HBITMAP>(s.image[IMAGE_BITMAP]);
        SIZE size = bitmapSize(bitmap);
        drawBitmap(dc, bitmap, (r.left + r.right - size.cx) / 2, (r.top + r.bottom - size.cy) / 2);
        return true;
    }
    return false;
}

// A push button (or a BS_PUSHLIKE check box): a black frame when it is the
// default or has the focus, the face pushed in while pressed or checked,
// the label moved with it, the focus rectangle inside.
void paintPush(HWND hwnd, const ButtonState& s, const ControlPaint& paint) {
    HDC dc = paint.dc();
    RECT r = paint.client();
    // The kind is asked as well because BM_SETSTYLE can make a push button of a checked box and
    // leaves the check bits standing.
    bool pushed = (s.state & BST_PUSHED) != 0, checked = (s.state & 3) != 0 && checkable(typeOf(hwnd));
    bool framed = typeOf(hwnd) == BS_DEFPUSHBUTTON || (s.state & BST_FOCUS);
    if (framed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        // The face moves inside the frame, or DrawFrameControl would paint over it.
        InflateRect(&r, -1, -1);
    }
    UINT state = DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0) | (checked ? DFCS_CHECKED : 0) | ((styleOf(hwnd) & BS_FLAT) ? DFCS_FLAT : 0);
    DrawFrameControl(dc, &r, DFC_BUTTON, state);
    RECT label = r;
    InflateRect(&label, -2, -2);
    if (pushed || checked) OffsetRect(&label, 1, 1);
    if (!paintImage(hwnd, s, dc, label)) {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        paint.text(windowText(hwnd), label, textFormat(styleOf(hwnd), true));
    }
    if (s.state & BST_FOCUS) {
        RECT focus = r;
        // Measured from the face and not from the label, so the focus rectangle stays in place
        // when a press shifts the label.
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}

// A check box or radio button: the box beside its label (on the right with
// BS_LEFTTEXT), the focus rectangle around the label.
void paintCheck(HWND hwnd, const ButtonState& s, const ControlPaint& paint) {
    HDC dc = paint.dc();
    RECT r = paint.client();
    if (paint.background()) FillRect(dc, &r, paint.background());
    DWORD style = styleOf(hwnd);
    UINT type = typeOf(hwnd);
    constexpr int kBox = 13, kGap = 4;
    bool right = (style & BS_LEFTTEXT) != 0;
    // By default the box is centred in height: in a client area 20 high it starts at (20 - 13) / 2
    // = 3 and ends at 16.
    int boxTop = (style & BS_VCENTER) == BS_TOP ? r.top : (style & BS_VCENTER) == BS_BOTTOM ? r.bottom - kBox : (r.top + r.bottom - kBox) / 2;
    RECT box = right ? RECT{r.right - kBox, boxTop, r.right, boxTop + kBox} : RECT{r.left, boxTop, r.left + kBox, boxTop + kBox};
    UINT part = radio(type) ? DFCS_BUTTONRADIO : ((type == BS_3STATE || type == BS_AUTO3STATE) ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK);
    UINT state = part | ((s.state & 3) ? DFCS_CHECKED : 0) | ((s.state & BST_PUSHED) ? DFCS_PUSHED : 0) |
                 (paint.enabled() ? 0 : DFCS_INACTIVE) | ((style & BS_FLAT) ? DFCS_FLAT : 0);
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
    // In a client area 100 wide the label runs from 17 to 100, or from 0 to 83 when BS_LEFTTEXT
    // puts the box at 87.
    RECT label = right ? RECT{r.left, r.top, box.left - kGap, r.bottom} : RECT{box.right + kGap, r.top, r.right, r.bottom};
    if (paintImage(hwnd, s, dc, label)) return;
    std::u16string text = windowText(hwnd);
    UINT format = textFormat(style, false);
    paint.text(text, label, format);
    if (!(s.state & BST_FOCUS) || text.empty()) return;
    RECT measured = label;
    // DT_CALCRECT draws nothing and shrinks the rectangle to the text, so the focus rectangle fits
    // the words and not the whole label area.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    int height = measured.bottom - measured.top;
    // The measured rectangle is moved down to where centred text stands: text 14 high in a label
    // 20 high moves by 3.
    if (format & DT_VCENTER) OffsetRect(&measured, 0, (label.bottom - label.top - height) / 2);
    RECT focus{measured.left - 1, measured.top, std::min(measured.right + 1, r.right), measured.bottom + 1};
    IntersectRect(&focus, &focus, &r);
    DrawFocusRect(dc, &focus);
}

// A group box: an etched frame from the middle of its label's line down,
// the label over the frame on the background; the inside is left to what
// lies beneath.
void paintGroup(HWND hwnd, const ControlPaint& paint) {
    HDC dc = paint.dc();
    RECT r = paint.client();
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // Half a text line down, so that the top edge runs through the middle of the label: a height
    // of 16 puts it 8 below the top.
    RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    std::u16string text = windowText(hwnd);
    if (text.empty()) return;
    RECT label{r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE | DT_LEFT | DT_CALCRECT);
    // BS_RIGHT alone puts the label at the frame's right end.
    if ((styleOf(hwnd) & BS_CENTER) == BS_RIGHT) OffsetRect(&label, r.right - 8 - label.right, 0);
    // The filled patch is wider than the text, to leave a gap in the frame. A label from 8 to 50
    // is filled from 6 to 54, and the InflateRect below brings the left edge back to 8 for the
    // text.
    label.right = std::min(label.right + 4, r.right - 4);
    label.left -= 2;
    // Has to come after DrawEdge and before the text: it wipes out the piece of frame behind the
    // label.
    if (paint.background()) FillRect(dc, &label, paint.background());
    InflateRect(&label, -2, 0);
    paint.text(text, label, DT_SINGLELINE | DT_LEFT);
}

void paint(HWND hwnd, ButtonState& s) {
    UINT type = typeOf(hwnd);
    bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX || type == BS_USERBUTTON ||
                (checkable(type) && (styleOf(hwnd) & BS_PUSHLIKE));
    // The message chosen here is the WM_CTLCOLOR kind for the control: check boxes, radio buttons
    // and group boxes count as static unless BS_PUSHLIKE makes them push buttons.
    ControlPaint paint(hwnd, s.font, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
    if (!paint.dc()) return;
    if (type == BS_OWNERDRAW) ownerDraw(hwnd, s, paint);
    else if (type == BS_GROUPBOX) paintGroup(hwnd, paint);
    else if (push) paintPush(hwnd, s, paint);
    else paintCheck(hwnd, s, paint);
}

bool inside(HWND hwnd, LPARAM lParam) {
    RECT client;
    GetClientRect(hwnd, &client);
    // The casts keep the sign: under capture the mouse can be left of or above the button, and
    // 0xFFFB must be read as -5, not 65531.
    POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    return PtInRect(&client, pt) != 0;
}

LRESULT CALLBACK buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = controlState<ButtonState>(hwnd);
    // Creation and destruction go to controlLifetime even when a state exists, as does any message
    // that comes while there is none; below this line s is not null.
    if (!s || message == WM_NCCREATE || message == WM_NCDESTROY) return controlLifetime<ButtonState>(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_GETDLGCODE: return dialogCode(hwnd);
    case WM_NCHITTEST:
        // Lets the mouse through to the sibling windows that a group box surrounds.
        if (typeOf(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
        break;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second of two quick presses arrives as a double click; it has to count
    // as a press, or fast clicking would lose every other click.
    case WM_LBUTTONDBLCLK:
        if (typeOf(hwnd) == BS_GROUPBOX) return 0;
        SetFocus(hwnd);
        // With the capture, the release reaches this button even when the mouse has left it.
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
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED: that case then finds no
        // press left to cancel.
        s->tracking = false;
        setPushed(hwnd, *s, false);
        ReleaseCapture();
        if (clicked) click(hwnd, *s);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture during a press: the button comes up and no click is
        // reported.
        if (s->tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
            s->tracking = false;
            setPushed(hwnd, *s, false);
        }
        return 0;
    case WM_KEYDOWN:
        // Bit 30 is set when the key was already down, so auto-repeat does not push the button
        // again.
        if (wParam == VK_SPACE && !(lParam & (1 << 30))) setPushed(hwnd, *s, true);
        return 0;
    case WM_KEYUP:
        // Space clicks on release, and only if the button is still pushed; a press held by the
        // mouse is left to WM_LBUTTONUP.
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
        // Losing the focus while space is held cancels the press, so the later key release makes
        // no click. A mouse press goes on, as it depends on the capture.
        if ((s->state & BST_PUSHED) && !s->tracking) setPushed(hwnd, *s, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        if (styleOf(hwnd) & BS_NOTIFY) notifyParent(hwnd, BN_KILLFOCUS);
        return 0;
    case BM_GETCHECK: return s->state & 3;
    // Sets this button alone: unlike a click, it neither clears the rest of the group nor notifies
    // the parent.
    case BM_SETCHECK: setCheck(hwnd, *s, static_cast<UINT>(wParam)); return 0;
    case BM_GETSTATE: return s->state;
    case BM_SETSTATE: setPushed(hwnd, *s, wParam != 0); return 0;
    case BM_SETSTYLE: {
        // Only the type bits are taken from wParam; alignment, visibility and the other style bits
        // stay.
        DWORD style = (styleOf(hwnd) & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(hwnd)) click(hwnd, *s);
        return 0;
    case BM_SETIMAGE: {
        // wParam is unsigned, so this one test keeps the index at 0 or 1.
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
        // This only marks the window for painting; DefWindowProcW still has to handle the message,
        // so the case breaks instead of returning.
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
