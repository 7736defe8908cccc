#include "sheet_layout_checks.h"

#include <dx/text.h>
#include <win/gdi.h>
#include <win/user.h>

#include <algorithm>

namespace dorvax::e2e {
namespace {

RECT screenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}
bool contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Two controls may share place when one is a group box holding the other
// whole: the frame is drawn around what it groups.
bool placedTogether(HWND a, HWND b) {
    const RECT ra = screenRect(a), rb = screenRect(b);
    return (isGroupBox(a) && contains(ra, rb)) || (isGroupBox(b) && contains(rb, ra));
}

// The room a control's label has inside its client area, and how its
// window procedure lays the label out (as the system controls draw them).
struct LabelRoom {
    RECT room;
    UINT format;
};

bool labelRoom(HWND control, LabelRoom& out) {
    RECT client{};
    GetClientRect(control, &client);
    const DWORD style = styleOf(control);
    const std::string cls = className(control);
    if (cls == "Button") {
        const UINT type = buttonType(control);
        const UINT lines = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
        if (type == BS_OWNERDRAW || (style & (BS_ICON | BS_BITMAP))) return false;
        if (type == BS_GROUPBOX) {
            out = {{client.left + 8, client.top, client.right - 8, client.bottom}, DT_SINGLELINE};
        } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE)) {
            out = {{client.left + 3, client.top + 3, client.right - 3, client.bottom - 3}, lines};
        } else if (style & BS_LEFTTEXT) {
            out = {{client.left, client.top, client.right - 17, client.bottom}, lines};
        } else {
            out = {{client.left + 17, client.top, client.right, client.bottom}, lines};
        }
        return true;
    }
    if (cls == "Static") {
        const UINT kind = style & SS_TYPEMASK;
        if (style & SS_ELLIPSISMASK) return false;
        if (kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT) out = {client, DT_WORDBREAK | DT_EXPANDTABS};
        else if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP) out = {client, DT_SINGLELINE | DT_EXPANDTABS};
        else return false;
        if (style & SS_NOPREFIX) out.format |= DT_NOPREFIX;
        return true;
    }
    return false;
}

// The label's extent in the control's own font, laid out in the room's
// width; a cut label is wider or taller than its room.
bool labelCut(HWND control, std::string& why) {
    LabelRoom room{};
    const std::string label = windowText(control);
    if (label.empty() || !labelRoom(control, room)) return false;
    const std::u16string text = dx::utf8ToUtf16(label);
    HDC dc = GetDC(control);
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    RECT measured = room.room;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, room.format | DT_CALCRECT);
    if (old) SelectObject(dc, old);
    ReleaseDC(control, dc);
    const LONG needW = measured.right - measured.left, needH = measured.bottom - measured.top;
    const LONG haveW = room.room.right - room.room.left, haveH = room.room.bottom - room.room.top;
    if (needW <= haveW && needH <= haveH) return false;
    why = describe(control) + " needs " + std::to_string(needW) + "x" + std::to_string(needH) + ", has " +
          std::to_string(haveW) + "x" + std::to_string(haveH);
    return true;
}

}  // namespace

std::string windowText(HWND window) {
    WCHAR text[512] = {};
    const int n = GetWindowTextW(window, text, 512);
    return dx::utf16ToUtf8(std::u16string_view(text, static_cast<size_t>(std::max(n, 0))));
}

std::string className(HWND window) {
    WCHAR name[128] = {};
    const int n = GetClassNameW(window, name, 128);
    return dx::utf16ToUtf8(std::u16string_view(name, static_cast<size_t>(std::max(n, 0))));
}

std::string describe(HWND control) {
    return "control " + std::to_string(GetDlgCtrlID(control)) + " (" + className(control) + " \"" +
           windowText(control) + "\")";
}

DWORD styleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }
bool isButton(HWND window) { return className(window) == "Button"; }
UINT buttonType(HWND window) { return styleOf(window) & BS_TYPEMASK; }
bool isGroupBox(HWND window) { return isButton(window) && buttonType(window) == BS_GROUPBOX; }
bool isRadio(HWND window) {
    return isButton(window) && (buttonType(window) == BS_RADIOBUTTON || buttonType(window) == BS_AUTORADIOBUTTON);
}

bool isShown(HWND control) {
    const RECT r = screenRect(control);
    return IsWindowVisible(control) && r.right > r.left && r.bottom > r.top;
}

bool isWorkedByKeys(HWND control) {
    const std::string cls = className(control);
    if (cls == "Edit" || cls == "ComboBox" || cls == "ListBox") return true;
    return isButton(control) && !isGroupBox(control);
}

std::vector<HWND> shownControls(HWND page) {
    std::vector<HWND> controls;
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (isShown(child)) controls.push_back(child);
    return controls;
}

std::vector<std::string> layoutFaults(HWND page) {
    std::vector<std::string> faults;
    const RECT pageRect = screenRect(page);
    const std::vector<HWND> controls = shownControls(page);
    for (size_t i = 0; i < controls.size(); ++i) {
        const RECT r = screenRect(controls[i]);
        if (!contains(pageRect, r)) faults.push_back(describe(controls[i]) + " lies outside the page");
        for (size_t j = i + 1; j < controls.size(); ++j) {
            RECT both{};
            const RECT other = screenRect(controls[j]);
            if (IntersectRect(&both, &r, &other) && !placedTogether(controls[i], controls[j]))
                faults.push_back(describe(controls[i]) + " overlaps " + describe(controls[j]));
        }
        std::string why;
        if (labelCut(controls[i], why)) faults.push_back(why);
    }
    return faults;
}

}  // namespace dorvax::e2e

namespace dorvax::e2e {

// The field's text room is its client area inside the sunken edge, the
// selection band and the text margin, less the drop-down button. An
// owner-drawn list draws its entries its own way and is not measured.
std::string chosenEntryCut(HWND combo) {
    const LRESULT chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (chosen < 0 || (styleOf(combo) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) return {};
    WCHAR text[256] = {};
    if (SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0) >= 256) return {};
    const int n = static_cast<int>(
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text)));
    RECT client{};
    GetClientRect(combo, &client);
    const LONG room = client.right - client.left - 10 - GetSystemMetrics(SM_CXVSCROLL);
    HDC dc = GetDC(combo);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(combo, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text, n, &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(combo, dc);
    if (r.right - r.left <= room) return {};
    return std::to_string(GetDlgCtrlID(combo)) + " \"" +
           dx::utf16ToUtf8(std::u16string_view(text, static_cast<size_t>(n))) + "\" needs " +
           std::to_string(r.right - r.left) + ", has " + std::to_string(room);
}

}  // namespace dorvax::e2e
