// COMBOBOX: a selection field over a list. CBS_SIMPLE shows the list always
// under an edit control; CBS_DROPDOWN (an edit control, id 1001) and
// CBS_DROPDOWNLIST (a field that shows the selected item) drop the list as
// a "ComboLBox" popup on a click on the button, F4 or Alt+Down. The items
// live in the list; the combo box passes the CB_ messages on to it as their
// LB_ twins and tells its parent what the user did (CBN_*).
#include "controls.h"
#include "list_box.h"
#include "paint_tools.h"

#include "dx/text.h"
#include "win/commctrl.h"
#include "win/gdi_drawing.h"
#include "win/gdi_text.h"

#include <algorithm>
#include <string>

namespace dx::user {
namespace {

constexpr int kEditId = 1001;
constexpr int kListId = 1000;

struct ComboState {
    HWND list = nullptr;
    HWND edit = nullptr;
    HFONT font = nullptr;
    int fieldHeight = 21;  // the selection field: the combo box's own height unless CBS_SIMPLE
    int listHeight = 100;  // what the template gave the list beneath the field
    int droppedWidth = 0;  // 0: the combo box's width
    bool dropped = false;
    int selectionAtDrop = -1;
    bool focused = false;
    bool extendedUI = false;
    bool settingEdit = false;  // the combo box writes its edit control: no CBN_EDIT* then
    DWORD bars = 0;            // WS_VSCROLL / WS_HSCROLL asked for: the list's, not the combo box's
};

UINT kind(HWND hwnd) { return styleOf(hwnd) & 3; }
bool ownerDrawn(HWND hwnd) { return (styleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
bool hasStrings(HWND hwnd) { return !ownerDrawn(hwnd) || (styleOf(hwnd) & CBS_HASSTRINGS); }
int buttonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

LRESULT toList(const ComboState& s, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return s.list ? SendMessageW(s.list, message, wParam, lParam) : CB_ERR;
}
int selection(const ComboState& s) { return static_cast<int>(toList(s, LB_GETCURSEL)); }

std::u16string itemText(const ComboState& s, int index) {
    LRESULT length = toList(s, LB_GETTEXTLEN, static_cast<WPARAM>(index));
    if (length < 0) return {};
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    toList(s, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

RECT clientOf(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
}

// The field's parts: inside its sunken edge, the text and, for the dropping kinds, the button.
RECT fieldRect(HWND hwnd, const ComboState& s) {
    RECT r = clientOf(hwnd);
    r.bottom = std::min(r.bottom, static_cast<LONG>(s.fieldHeight));
    return r;
}
// WS_EX_LEFTSCROLLBAR puts the button at the field's left end, as a
// right-to-left layout wants it.
bool buttonOnLeft(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0; }
RECT buttonRect(HWND hwnd, const ComboState& s) {
    RECT f = fieldRect(hwnd, s);
    InflateRect(&f, -2, -2);
    if (kind(hwnd) == CBS_SIMPLE) return RECT{f.right, f.top, f.right, f.bottom};
    if (buttonOnLeft(hwnd)) return RECT{f.left, f.top, f.left + buttonWidth(), f.bottom};
    return RECT{f.right - buttonWidth(), f.top, f.right, f.bottom};
}
RECT textRect(HWND hwnd, const ComboState& s) {
    RECT f = fieldRect(hwnd, s);
    InflateRect(&f, -2, -2);
    if (kind(hwnd) != CBS_SIMPLE && buttonOnLeft(hwnd)) f.left = buttonRect(hwnd, s).right;
    else f.right = buttonRect(hwnd, s).left;
    return f;
}

void notify(HWND hwnd, WORD code) { notifyParent(hwnd, code); }

// The field follows the selection: the edit control's text or the field's picture.
void showSelection(HWND hwnd, ComboState& s) {
    if (s.edit) {
        int index = selection(s);
        std::u16string text = index >= 0 && hasStrings(hwnd) ? itemText(s, index) : std::u16string();
        s.settingEdit = true;
        SetWindowTextW(s.edit, text.c_str());
        SendMessageW(s.edit, EM_SETSEL, 0, -1);
        s.settingEdit = false;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

// --- The dropped list ---

// Where a dropped list may stand: on the screen and within the window that
// holds its field (the sheet or dialog), for this window system shows no
// desktop beyond its windows and a picture of a window holds what is shown
// over it.
RECT dropBounds(HWND hwnd) {
    RECT bounds{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HWND root = GetAncestor(hwnd, GA_ROOT);
    RECT window{};
    if (root && root != hwnd && GetWindowRect(root, &window)) {
        RECT both{};
        if (IntersectRect(&both, &bounds, &window)) bounds = both;
    }
    return bounds;
}

// The dropped list's place: under the field, or over it where there is more
// room there, as high as the list wants within the bounds (whole lines,
// unless the combo box asks otherwise); a list cut short scrolls.
RECT droppedRect(HWND hwnd, const ComboState& s) {
    RECT r;
    GetWindowRect(hwnd, &r);
    int items = std::max(1, static_cast<int>(toList(s, LB_GETCOUNT)));
    int itemHeight = std::max(1, static_cast<int>(toList(s, LB_GETITEMHEIGHT)));
    int height = std::min(s.listHeight, items * itemHeight + 2);
    const RECT bounds = dropBounds(hwnd);
    const int below = static_cast<int>(bounds.bottom - r.bottom), above = static_cast<int>(r.top - bounds.top);
    const bool up = height > below && above > below;
    height = std::min(height, std::max(up ? above : below, itemHeight + 2));
    // Whole lines only, unless the combo box asks otherwise: a line cut at
    // the list's foot reads as the list's end.
    if (!(styleOf(hwnd) & CBS_NOINTEGRALHEIGHT)) height = (height - 2) / itemHeight * itemHeight + 2;
    height = std::max(height, itemHeight + 2);
    int width = std::max(s.droppedWidth, static_cast<int>(r.right - r.left));
    const LONG top = up ? r.top - height : r.bottom;
    // A mirrored field's list stands from its right end.
    if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) return RECT{r.right - width, top, r.right, top + height};
    return RECT{r.left, top, r.left + width, top + height};
}

// A list shorter than its entries gets the scroll bar to reach them, whether
// or not the combo box asked for one; one that shows them all keeps what was
// asked.
void fitScrollBar(const ComboState& s, const RECT& dropped) {
    const LONG items = static_cast<LONG>(toList(s, LB_GETCOUNT));
    const LONG itemHeight = std::max<LONG>(1, static_cast<LONG>(toList(s, LB_GETITEMHEIGHT)));
    const bool cut = items * itemHeight > dropped.bottom - dropped.top - 2;
    const LONG style = GetWindowLongW(s.list, GWL_STYLE);
    const LONG wanted = cut || (s.bars & WS_VSCROLL) ? (style | WS_VSCROLL) : (style & ~WS_VSCROLL);
    if (wanted == style) return;
    SetWindowLongW(s.list, GWL_STYLE, wanted);
    SetWindowPos(s.list, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void drop(HWND hwnd, ComboState& s) {
    if (s.dropped || kind(hwnd) == CBS_SIMPLE || !s.list) return;
    notify(hwnd, CBN_DROPDOWN);
    if (!IsWindow(hwnd)) return;
    s.dropped = true;
    s.selectionAtDrop = selection(s);
    RECT r = droppedRect(hwnd, s);
    // The list is a popup of its own: it is mirrored as its field is.
    const LONG fieldEx = GetWindowLongW(hwnd, GWL_EXSTYLE), listEx = GetWindowLongW(s.list, GWL_EXSTYLE);
    if ((fieldEx ^ listEx) & WS_EX_LAYOUTRTL) {
        SetWindowLongW(s.list, GWL_EXSTYLE, listEx ^ WS_EX_LAYOUTRTL);
        SetWindowPos(s.list, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    fitScrollBar(s, r);
    SetWindowPos(s.list, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (s.selectionAtDrop >= 0) toList(s, LB_SETTOPINDEX, static_cast<WPARAM>(s.selectionAtDrop));
    SendMessageW(s.list, kListSetHover, TRUE, 0);
    SetCapture(s.list);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Closes the list: `accepted` keeps the selection it shows (CBN_SELENDOK),
// otherwise the one from before it dropped comes back (CBN_SELENDCANCEL).
void closeUp(HWND hwnd, ComboState& s, bool accepted) {
    if (!s.dropped) return;
    s.dropped = false;
    SendMessageW(s.list, kListSetHover, FALSE, 0);
    if (GetCapture() == s.list) ReleaseCapture();
    ShowWindow(s.list, SW_HIDE);
    int now = selection(s);
    if (!accepted && now != s.selectionAtDrop) toList(s, LB_SETCURSEL, static_cast<WPARAM>(s.selectionAtDrop));
    notify(hwnd, accepted ? CBN_SELENDOK : CBN_SELENDCANCEL);
    notify(hwnd, CBN_CLOSEUP);
    bool changed = accepted && now != s.selectionAtDrop;
    if (changed || !accepted) showSelection(hwnd, s);
    if (changed) notify(hwnd, CBN_SELCHANGE);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// --- Keys ---

// A key that moves the selection, as a list box moves it; the field and the parent follow.
void moveSelection(HWND hwnd, ComboState& s, WPARAM vk) {
    int before = selection(s);
    int n = static_cast<int>(toList(s, LB_GETCOUNT));
    if (n <= 0) return;
    int page = std::max(1, s.listHeight / std::max(1, static_cast<int>(toList(s, LB_GETITEMHEIGHT))) - 1);
    int next = before;
    switch (vk) {
    case VK_UP: next = before < 0 ? 0 : before - 1; break;
    case VK_DOWN: next = before + 1; break;
    case VK_PRIOR: next = before - page; break;
    case VK_NEXT: next = before + page; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = n - 1; break;
    default: return;
    }
    next = std::clamp(next, 0, n - 1);
    if (next == before) return;
    toList(s, LB_SETCURSEL, static_cast<WPARAM>(next));
    if (s.dropped) s.selectionAtDrop = next;  // a key's choice stands even if the list is then cancelled
    showSelection(hwnd, s);
    notify(hwnd, CBN_SELCHANGE);
}

bool toggleKey(UINT message, WPARAM vk) {
    return (message == WM_KEYDOWN && vk == VK_F4) || (message == WM_SYSKEYDOWN && (vk == VK_DOWN || vk == VK_UP));
}

// Keys the combo box handles, whether they reach it or its edit control; true when handled.
bool comboKey(HWND hwnd, ComboState& s, UINT message, WPARAM vk) {
    if (toggleKey(message, vk)) {
        if (s.dropped) closeUp(hwnd, s, true);
        else drop(hwnd, s);
        return true;
    }
    if (message != WM_KEYDOWN) return false;
    if (s.dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        closeUp(hwnd, s, vk == VK_RETURN);
        return true;
    }
    if (s.extendedUI && !s.dropped && vk == VK_DOWN) {
        drop(hwnd, s);
        return true;
    }
    bool moving = vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT;
    if (!s.edit) moving = moving || vk == VK_HOME || vk == VK_END;
    if (!moving) return false;
    moveSelection(hwnd, s, vk);
    return true;
}

void typed(HWND hwnd, ComboState& s, WCHAR c) {
    if (s.edit || c < 0x20 || !hasStrings(hwnd)) return;
    std::u16string prefix(1, c);
    LRESULT found = toList(s, LB_FINDSTRING, static_cast<WPARAM>(selection(s)), reinterpret_cast<LPARAM>(prefix.c_str()));
    if (found < 0 || found == selection(s)) return;
    toList(s, LB_SETCURSEL, static_cast<WPARAM>(found));
    if (s.dropped) s.selectionAtDrop = static_cast<int>(found);
    showSelection(hwnd, s);
    notify(hwnd, CBN_SELCHANGE);
}

// The edit control's keys that belong to the combo box come to it.
LRESULT CALLBACK editSubclass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto combo = reinterpret_cast<HWND>(data);
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && IsWindow(combo)) {
        auto* s = controlState<ComboState>(combo);
        if (s && comboKey(combo, *s, message, wParam)) return 0;
    }
    if (message == WM_GETDLGCODE && IsWindow(combo)) {
        auto* s = controlState<ComboState>(combo);
        LRESULT code = DefSubclassProc(edit, message, wParam, lParam);
        return s && s->dropped ? code | DLGC_WANTALLKEYS : code;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

// --- Painting ---

void paintField(HWND hwnd, ComboState& s, const ControlPaint& paint) {
    HDC dc = paint.dc();
    RECT field = fieldRect(hwnd, s);
    RECT edge = field;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    if (kind(hwnd) != CBS_SIMPLE) {
        RECT button = buttonRect(hwnd, s);
        DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (s.dropped ? DFCS_PUSHED | DFCS_FLAT : 0) | (paint.enabled() ? 0 : DFCS_INACTIVE));
    }
    if (s.edit) return;  // the edit control paints the text
    RECT text = textRect(hwnd, s);
    bool highlighted = s.focused && !s.dropped;
    int index = selection(s);
    if (ownerDrawn(hwnd)) {
        fillSysColour(dc, text, paint.enabled() ? COLOR_WINDOW : COLOR_BTNFACE);
        DRAWITEMSTRUCT d{};
        d.CtlType = ODT_COMBOBOX;
        d.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        d.itemID = static_cast<UINT>(index);
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = ODS_COMBOBOXEDIT | (highlighted ? ODS_SELECTED | ODS_FOCUS : 0) | (paint.enabled() ? 0 : ODS_DISABLED);
        d.hwndItem = hwnd;
        d.hDC = dc;
        d.rcItem = text;
        d.itemData = index >= 0 ? static_cast<ULONG_PTR>(toList(s, LB_GETITEMDATA, static_cast<WPARAM>(index))) : 0;
        SendMessageW(GetParent(hwnd), WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
        return;
    }
    fillSysColour(dc, text, paint.enabled() ? COLOR_WINDOW : COLOR_BTNFACE);
    RECT band = text;
    InflateRect(&band, -1, -1);
    if (highlighted) fillSysColour(dc, band, COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor(!paint.enabled() ? COLOR_GRAYTEXT : highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    if (index >= 0) {
        std::u16string label = itemText(s, index);
        RECT inside = band;
        InflateRect(&inside, -2, 0);
        const bool right = (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_RIGHT) != 0;
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &inside,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (right ? DT_RIGHT : DT_LEFT));
    }
    if (highlighted) DrawFocusRect(dc, &band);
}

void paint(HWND hwnd, ComboState& s) {
    bool readOnly = kind(hwnd) == CBS_DROPDOWNLIST;
    ControlPaint paint(hwnd, s.font, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    if (!paint.dc()) return;
    RECT client = paint.client();
    if (kind(hwnd) == CBS_SIMPLE) {
        RECT below{client.left, s.fieldHeight, client.right, client.bottom};
        fillSysColour(paint.dc(), below, COLOR_BTNFACE);
    }
    paintField(hwnd, s, paint);
}

// --- Creation and layout ---

DWORD listStyleFor(HWND hwnd, DWORD bars) {
    DWORD style = styleOf(hwnd) | bars;
    // The scroll bars the combo box was made with are its list's.
    DWORD list = WS_BORDER | LBS_NOTIFY | LBS_COMBOBOX | bars;
    if (style & CBS_SORT) list |= LBS_SORT;
    if (style & CBS_HASSTRINGS) list |= LBS_HASSTRINGS;
    if (style & CBS_OWNERDRAWFIXED) list |= LBS_OWNERDRAWFIXED;
    if (style & CBS_OWNERDRAWVARIABLE) list |= LBS_OWNERDRAWVARIABLE;
    if (style & CBS_DISABLENOSCROLL) list |= LBS_DISABLENOSCROLL;
    if (style & CBS_NOINTEGRALHEIGHT) list |= LBS_NOINTEGRALHEIGHT;
    return list;
}

void placeChildren(HWND hwnd, ComboState& s) {
    RECT client = clientOf(hwnd);
    if (s.edit) {
        RECT t = textRect(hwnd, s);
        SetWindowPos(s.edit, nullptr, t.left + 1, t.top + 1, std::max(0, static_cast<int>(t.right - t.left) - 2),
                     std::max(0, static_cast<int>(t.bottom - t.top) - 2), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (kind(hwnd) == CBS_SIMPLE && s.list)
        SetWindowPos(s.list, nullptr, 0, s.fieldHeight, client.right, std::max(0, static_cast<int>(client.bottom) - s.fieldHeight), SWP_NOZORDER | SWP_NOACTIVATE);
}

// The field's height: the font's and the edges', or what the owner measures for item -1.
int measureField(HWND hwnd, const ComboState& s) {
    int height = fontHeight(s.font) + 2;
    if (ownerDrawn(hwnd)) {
        MEASUREITEMSTRUCT m{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), static_cast<UINT>(-1), 0, static_cast<UINT>(height), 0};
        SendMessageW(GetParent(hwnd), WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
        if (m.itemHeight > 0 && m.itemHeight < 256) height = static_cast<int>(m.itemHeight);
    }
    return height + 6;
}

void resizeField(HWND hwnd, ComboState& s) {
    if (kind(hwnd) != CBS_SIMPLE) {
        RECT r;
        GetWindowRect(hwnd, &r);
        SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, s.fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    placeChildren(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

bool create(HWND hwnd, ComboState& s, const CREATESTRUCTW& cs) {
    s.font = reinterpret_cast<HFONT>(SendMessageW(GetParent(hwnd), WM_GETFONT, 0, 0));
    s.fieldHeight = measureField(hwnd, s);
    s.listHeight = std::max(cs.cy - s.fieldHeight, fontHeight(s.font) + 2);
    HINSTANCE instance = cs.hInstance;
    bool simple = kind(hwnd) == CBS_SIMPLE;
    DWORD listStyle = listStyleFor(hwnd, s.bars) | (simple ? WS_CHILD | WS_VISIBLE : WS_POPUP);
    s.list = CreateWindowExW(simple ? WS_EX_CLIENTEDGE : 0, kComboListClass, nullptr, listStyle & ~(simple ? WS_BORDER : 0u), 0, 0, cs.cx, s.listHeight,
                             hwnd, simple ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kListId)) : nullptr, instance, hwnd);
    if (!s.list) return false;
    if (kind(hwnd) != CBS_DROPDOWNLIST) {
        DWORD editStyle = WS_CHILD | WS_VISIBLE | ((styleOf(hwnd) & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
        if (styleOf(hwnd) & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
        if (styleOf(hwnd) & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
        s.edit = CreateWindowExW(0, u"Edit", nullptr, editStyle, 0, 0, 10, 10, hwnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)), instance, nullptr);
        if (!s.edit) return false;
        SetWindowSubclass(s.edit, editSubclass, 0, reinterpret_cast<DWORD_PTR>(hwnd));
        if (s.font) SendMessageW(s.edit, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
    }
    if (s.font) SendMessageW(s.list, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
    resizeField(hwnd, s);
    return true;
}

// Child notifications: the edit control's changes become CBN_EDITUPDATE and CBN_EDITCHANGE.
void childCommand(HWND hwnd, ComboState& s, WPARAM wParam) {
    if (LOWORD(wParam) != kEditId || s.settingEdit) return;
    switch (HIWORD(wParam)) {
    case EN_UPDATE: notify(hwnd, CBN_EDITUPDATE); break;
    case EN_CHANGE: notify(hwnd, CBN_EDITCHANGE); break;
    case EN_SETFOCUS:
        if (!s.focused) {
            s.focused = true;
            notify(hwnd, CBN_SETFOCUS);
        }
        break;
    case EN_KILLFOCUS: {
        HWND now = GetFocus();
        if (now == hwnd || now == s.list) break;
        if (s.dropped) closeUp(hwnd, s, false);
        s.focused = false;
        notify(hwnd, CBN_KILLFOCUS);
        break;
    }
    default: break;
    }
}

// The list's report of a user's change.
void listNotify(HWND hwnd, ComboState& s, WPARAM code) {
    if (code == LBN_DBLCLK) {
        notify(hwnd, CBN_DBLCLK);
        return;
    }
    if (s.dropped) return;  // a dropped list's choice counts when it closes
    showSelection(hwnd, s);
    notify(hwnd, CBN_SELCHANGE);
}

// --- Messages ---

LRESULT setText(HWND hwnd, ComboState& s, LPCWSTR text) {
    if (s.edit) return SendMessageW(s.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    LRESULT found = toList(s, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    if (found < 0) return CB_ERR;
    toList(s, LB_SETCURSEL, static_cast<WPARAM>(found));
    showSelection(hwnd, s);
    return TRUE;
}

LRESULT getText(HWND hwnd, ComboState& s, WPARAM capacity, LPWSTR out) {
    if (s.edit) return SendMessageW(s.edit, WM_GETTEXT, capacity, reinterpret_cast<LPARAM>(out));
    if (!out || capacity == 0) return 0;
    int index = selection(s);
    std::u16string text = index >= 0 && hasStrings(hwnd) ? itemText(s, index) : std::u16string();
    size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::copy_n(text.begin(), n, out);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT comboMessage(HWND hwnd, ComboState& s, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case CB_ADDSTRING: return toList(s, LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING: return toList(s, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        bool wasSelected = static_cast<int>(wParam) == selection(s);
        LRESULT r = toList(s, LB_DELETESTRING, wParam);
        if (wasSelected && r >= 0) showSelection(hwnd, s);
        return r;
    }
    case CB_RESETCONTENT:
        toList(s, LB_RESETCONTENT);
        showSelection(hwnd, s);
        return CB_OKAY;
    case CB_GETCOUNT: return toList(s, LB_GETCOUNT);
    case CB_GETCURSEL: return toList(s, LB_GETCURSEL);
    case CB_SETCURSEL: {
        LRESULT r = toList(s, LB_SETCURSEL, wParam);
        if (s.dropped) s.selectionAtDrop = selection(s);
        showSelection(hwnd, s);
        return r;
    }
    case CB_SELECTSTRING: {
        LRESULT r = toList(s, LB_SELECTSTRING, wParam, lParam);
        if (r >= 0) showSelection(hwnd, s);
        return r;
    }
    case CB_GETLBTEXT: return toList(s, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return toList(s, LB_GETTEXTLEN, wParam);
    case CB_FINDSTRING: return toList(s, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return toList(s, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETITEMDATA: return toList(s, LB_GETITEMDATA, wParam);
    case CB_SETITEMDATA: return toList(s, LB_SETITEMDATA, wParam, lParam);
    case CB_GETTOPINDEX: return toList(s, LB_GETTOPINDEX);
    case CB_SETTOPINDEX: return toList(s, LB_SETTOPINDEX, wParam);
    case CB_INITSTORAGE: return toList(s, LB_INITSTORAGE, wParam, lParam);
    case CB_SETLOCALE: return toList(s, LB_SETLOCALE, wParam);
    case CB_GETLOCALE: return toList(s, LB_GETLOCALE);
    case CB_SETHORIZONTALEXTENT: toList(s, LB_SETHORIZONTALEXTENT, wParam); return 0;
    case CB_GETHORIZONTALEXTENT: return toList(s, LB_GETHORIZONTALEXTENT);
    case CB_SHOWDROPDOWN:
        if (wParam) drop(hwnd, s);
        else closeUp(hwnd, s, false);
        return TRUE;
    case CB_GETDROPPEDSTATE: return s.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!out) return CB_ERR;
        if (kind(hwnd) == CBS_SIMPLE) {
            GetWindowRect(s.list, out);
            return TRUE;
        }
        RECT r;
        GetWindowRect(hwnd, &r);
        const int width = std::max(s.droppedWidth, static_cast<int>(r.right - r.left));
        *out = (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) ? RECT{r.right - width, r.top, r.right, r.bottom + s.listHeight}
                                                                      : RECT{r.left, r.top, r.left + width, r.bottom + s.listHeight};
        return TRUE;
    }
    case CB_SETITEMHEIGHT: {
        if (lParam <= 0 || lParam > 255) return CB_ERR;
        if (static_cast<int>(wParam) == -1) {
            s.fieldHeight = static_cast<int>(lParam) + 6;
            resizeField(hwnd, s);
            return CB_OKAY;
        }
        return toList(s, LB_SETITEMHEIGHT, wParam, lParam);
    }
    case CB_GETITEMHEIGHT:
        if (static_cast<int>(wParam) == -1) return s.fieldHeight - 6;
        return toList(s, LB_GETITEMHEIGHT, wParam);
    case CB_SETEXTENDEDUI: s.extendedUI = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return s.extendedUI ? TRUE : FALSE;
    case CB_GETDROPPEDWIDTH: {
        RECT r;
        GetWindowRect(hwnd, &r);
        return std::max(s.droppedWidth, static_cast<int>(r.right - r.left));
    }
    case CB_SETDROPPEDWIDTH:
        s.droppedWidth = static_cast<int>(wParam);
        return comboMessage(hwnd, s, CB_GETDROPPEDWIDTH, 0, 0);
    case CB_LIMITTEXT:
        if (!s.edit) return CB_ERR;
        SendMessageW(s.edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        if (!s.edit) return CB_ERR;
        return SendMessageW(s.edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
        if (!s.edit) return CB_ERR;
        SendMessageW(s.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))), static_cast<SHORT>(HIWORD(lParam)));
        return TRUE;
    default: return CB_ERR;  // CB_DIR: no file lists
    }
}

LRESULT CALLBACK comboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = controlState<ComboState>(hwnd);
    if (message == WM_NCCREATE) {
        LRESULT made = controlLifetime<ComboState>(hwnd, message, wParam, lParam);
        // The scroll bars asked for are the list's: the combo box shows none of its own.
        DWORD style = styleOf(hwnd);
        if (auto* state = controlState<ComboState>(hwnd)) state->bars = style & (WS_VSCROLL | WS_HSCROLL);
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style & ~(WS_VSCROLL | WS_HSCROLL)));
        return made;
    }
    if (!s || message == WM_NCDESTROY) return controlLifetime<ComboState>(hwnd, message, wParam, lParam);
    if (message >= CB_GETEDITSEL && message <= CB_INITSTORAGE) return comboMessage(hwnd, *s, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: return create(hwnd, *s, *reinterpret_cast<const CREATESTRUCTW*>(lParam)) ? 0 : -1;
    case WM_DESTROY:
        // The popup list is no child: it goes with its combo box.
        if (s->list && kind(hwnd) != CBS_SIMPLE) DestroyWindow(s->list);
        s->list = nullptr;
        return 0;
    case WM_WINDOWPOSCHANGING: {
        // A height given to a dropping combo box beyond its field is the list's.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (pos && !(pos->flags & SWP_NOSIZE) && kind(hwnd) != CBS_SIMPLE && pos->cy != s->fieldHeight) {
            if (pos->cy > s->fieldHeight) s->listHeight = pos->cy - s->fieldHeight;
            pos->cy = s->fieldHeight;
        }
        return 0;
    }
    case WM_SIZE: placeChildren(hwnd, *s); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETTEXT: return setText(hwnd, *s, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT: return getText(hwnd, *s, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: {
        if (s->edit) return SendMessageW(s->edit, WM_GETTEXTLENGTH, 0, 0);
        int index = selection(*s);
        return index >= 0 && hasStrings(hwnd) ? static_cast<LRESULT>(itemText(*s, index).size()) : 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (comboKey(hwnd, *s, message, wParam)) return 0;
        break;
    case WM_CHAR:
        if (s->edit) return SendMessageW(s->edit, message, wParam, lParam);
        typed(hwnd, *s, static_cast<WCHAR>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        RECT button = buttonRect(hwnd, *s), field = fieldRect(hwnd, *s);
        SetFocus(s->edit ? s->edit : hwnd);
        bool onButton = kind(hwnd) == CBS_DROPDOWNLIST ? PtInRect(&field, pt) : PtInRect(&button, pt);
        if (onButton) {
            if (s->dropped) closeUp(hwnd, *s, false);
            else drop(hwnd, *s);
        }
        return 0;
    }
    case WM_COMMAND: childCommand(hwnd, *s, wParam); return 0;
    case kComboListDone: closeUp(hwnd, *s, wParam != 0); return 0;
    case kComboListNotify: listNotify(hwnd, *s, wParam); return 0;
    case WM_SETFOCUS:
        if (s->edit) {
            SetFocus(s->edit);
            return 0;
        }
        if (!s->focused) {
            s->focused = true;
            notify(hwnd, CBN_SETFOCUS);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS: {
        if (s->edit) return 0;  // the edit control's own leaving counts
        if (s->dropped) closeUp(hwnd, *s, false);
        s->focused = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        notify(hwnd, CBN_KILLFOCUS);
        return 0;
    }
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (s->edit) SendMessageW(s->edit, WM_SETFONT, wParam, FALSE);
        if (s->list) SendMessageW(s->list, WM_SETFONT, wParam, FALSE);
        if (!ownerDrawn(hwnd)) s->fieldHeight = measureField(hwnd, *s);
        resizeField(hwnd, *s);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
        if (s->edit) EnableWindow(s->edit, wParam != 0);
        if (s->list) EnableWindow(s->list, wParam != 0);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(hwnd, *s); return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void registerComboBoxClass() { registerControlClass(u"ComboBox", comboProc, CS_DBLCLKS | CS_PARENTDC | CS_VREDRAW | CS_HREDRAW, 32512); }

}  // namespace dx::user
