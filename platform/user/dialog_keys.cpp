// The keyboard interface of dialogs (IsDialogMessageW): Tab and Shift+Tab
// between tab stops, arrows within a group, Enter for the default button,
// Esc for Cancel, and mnemonics (the letter after '&' in a control's text).
#include "dialog_state.h"

#include "dx/text.h"

#include <algorithm>

namespace dx::user {
namespace {

bool down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

void command(HWND dialog, HWND control, WORD id) {
    SendMessageW(dialog, WM_COMMAND, MAKELONG(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void focusTo(HWND dialog, HWND control) {
    if (control) SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

// Enter presses the push button that has the focus, else the default one.
// The focused button tells the dialog it belongs to, which is the page of a
// property sheet when the button stands on one.
bool enter(HWND dialog, HWND focus) {
    LRESULT code = focus ? SendMessageW(focus, WM_GETDLGCODE, 0, 0) : 0;
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        if (IsWindowEnabled(focus)) command(GetParent(focus), focus, static_cast<WORD>(GetDlgCtrlID(focus)));
        return true;
    }
    LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    WORD id = HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : WORD{IDOK};
    HWND button = GetDlgItem(dialog, id);
    if (!button || IsWindowEnabled(button)) command(dialog, button, id);
    return true;
}

bool arrows(HWND dialog, HWND focus, WPARAM vk) {
    HWND next = GetNextDlgGroupItem(dialog, focus, vk == VK_LEFT || vk == VK_UP);
    if (!next || next == focus) return true;
    focusTo(dialog, next);
    // A radio button takes the check as it takes the focus.
    if ((SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
        (static_cast<DWORD>(GetWindowLongW(next, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessageW(next, BM_CLICK, 0, 0);
    return true;
}

WCHAR mnemonicOf(HWND control) {
    WCHAR text[256];
    if (GetWindowTextW(control, text, 256) <= 0) return 0;
    std::u16string_view t = dx::wideView(text);
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != u'&') continue;
        if (t[i + 1] == u'&') {
            ++i;
            continue;
        }
        return dx::foldUpper(t[i + 1]);
    }
    return 0;
}

// The control whose mnemonic is the character, searched from after the focus.
bool mnemonic(HWND dialog, HWND focus, WCHAR c) {
    std::vector<HWND> order = tabOrder(dialog);
    if (order.empty()) return false;
    auto at = std::find(order.begin(), order.end(), focus);
    size_t start = at == order.end() ? order.size() - 1 : static_cast<size_t>(at - order.begin());
    WCHAR wanted = dx::foldUpper(c);
    for (size_t i = 1; i <= order.size(); ++i) {
        HWND control = order[(start + i) % order.size()];
        if (!IsWindowVisible(control) || !IsWindowEnabled(control) || mnemonicOf(control) != wanted) continue;
        LRESULT code = SendMessageW(control, WM_GETDLGCODE, 0, 0);
        DWORD type = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & BS_TYPEMASK;
        if ((code & DLGC_STATIC) || ((code & DLGC_BUTTON) && type == BS_GROUPBOX)) {
            // A label names the control after it.
            focusTo(dialog, GetNextDlgTabItem(dialog, control, FALSE));
        } else if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            SendMessageW(control, BM_CLICK, 0, 0);
        } else if (code & DLGC_BUTTON) {
            focusTo(dialog, control);
            SendMessageW(control, BM_CLICK, 0, 0);
        } else {
            focusTo(dialog, control);
        }
        return true;
    }
    return false;
}

}  // namespace
}  // namespace dx::user

using namespace dx::user;

DX_API BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg) noexcept {
    if (!lpMsg || !IsWindow(hDlg)) return FALSE;
    if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)) return FALSE;
    HWND focus = GetFocus();
    if (focus && focus != hDlg && !IsChild(hDlg, focus)) focus = nullptr;
    LRESULT code = lpMsg->hwnd ? SendMessageW(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg)) : 0;
    switch (lpMsg->message) {
    case WM_KEYDOWN:
        if (code & DLGC_WANTALLKEYS) break;
        switch (lpMsg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) break;
            focusTo(hDlg, GetNextDlgTabItem(hDlg, focus, down(VK_SHIFT)));
            return TRUE;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS) break;
            return arrows(hDlg, focus, lpMsg->wParam);
        case VK_RETURN: return enter(hDlg, focus);
        case VK_ESCAPE: {
            HWND cancel = GetDlgItem(hDlg, IDCANCEL);
            if (!cancel || IsWindowEnabled(cancel)) command(hDlg, cancel, IDCANCEL);
            return TRUE;
        }
        default: break;
        }
        break;
    case WM_CHAR:
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
        if (lpMsg->wParam == u'\t' || lpMsg->wParam == u'\r' || lpMsg->wParam == 27) return TRUE;  // their keys did it
        if (mnemonic(hDlg, focus, static_cast<WCHAR>(lpMsg->wParam))) return TRUE;
        break;
    case WM_SYSCHAR:
        if (mnemonic(hDlg, focus, static_cast<WCHAR>(lpMsg->wParam))) return TRUE;
        break;
    default: break;
    }
    TranslateMessage(lpMsg);
    DispatchMessageW(lpMsg);
    return TRUE;
}
