// What both buddy subclasses share: the link to the spinner's record through
// the buddy's property, passing messages on to the edit, the buddy's line
// and the sign toggle.
#include "spinner/spinner_data.h"

#include <win/user_windows.h>

namespace uic {

// Ties a buddy edit to its spinner by a record pointer kept as a property of the edit's window.
// linkMessage stores or removes that pointer, attachedSpinner fetches it, and buddyDestroyed
// clears it at the end. Without a record, passToEdit falls back to DefWindowProcW. Text is written
// beneath the subclass through passToEdit, while reads and selection changes go through
// SendMessageW.
SpinnerData* attachedSpinner(HWND edit) noexcept {
    return static_cast<SpinnerData*>(GetPropW(edit, kEditControlProperty));
}

bool linkMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, SpinnerData* s) noexcept {
    // Before attachment there is no record to hold the message number, so it is looked up by name;
    // a failed lookup gives 0, which the next line must reject or WM_NULL would match.
    const UINT link = s ? s->editMessage : RegisterWindowMessageW(kEditSubclassMessage);
    if (message != link || link == 0) return false;
    if (wParam == kEditAttach && lParam != 0) {
        SetPropW(edit, kEditControlProperty, reinterpret_cast<HANDLE>(lParam));
        return true;
    }
    if (wParam == kEditDetach) {
        RemovePropW(edit, kEditControlProperty);
        return true;
    }
    return false;
}

LRESULT passToEdit(SpinnerData* s, HWND edit, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (s == nullptr || s->buddyOldProc == nullptr) return DefWindowProcW(edit, message, wParam, lParam);
    return CallWindowProcW(s->buddyOldProc, edit, message, wParam, lParam);
}

void readBuddyLine(HWND edit, WCHAR* out, int most) noexcept {
    // EM_GETLINE takes the capacity from the buffer's first unit and adds no terminator, so out
    // must have room for most + 1 units.
    out[0] = static_cast<WCHAR>(most);
    LRESULT n = SendMessageW(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(out));
    if (n < 0) n = 0;
    if (n > most) n = most;
    out[n] = 0;
}

void setEditText(HWND edit, SpinnerData* s, LPCWSTR text) noexcept {
    passToEdit(s, edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void toggleSign(SpinnerData* s, HWND edit) noexcept {
    constexpr int kLine = 39;
    WCHAR line[kLine + 1];
    readBuddyLine(edit, line, kLine);
    const DecimalSeparator separator = currentDecimalSeparator();
    const LONG v = readSignedNumber(line, s->decimals, separator);
    WCHAR text[kNumberTextLength];
    formatSignedNumber(v == LONG{-2147483647} - 1 ? 2147483647 : -v, s->decimals, separator, text);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // A sign gained or lost moves the digits by one, so the selection read before the rewrite
    // moves with them: a caret after "5" goes from 1 to 2 in "-5".
    const bool had = line[0] == u'-', has = text[0] == u'-';
    setEditText(edit, s, text);
    auto shift = [&](DWORD at) -> DWORD {
        if (has && !had) return at + 1;
        if (had && !has) return at > 0 ? at - 1 : 0;
        return at;
    };
    SendMessageW(edit, EM_SETSEL, shift(start), shift(end));
}

bool isArrowOrPageKey(WPARAM key) noexcept { return key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN; }

// The buddy's own end: the link goes, the edit's procedure comes back, and
// the spinner forgets the window.
LRESULT buddyDestroyed(SpinnerData* s, HWND edit, WPARAM wParam, LPARAM lParam) noexcept {
    RemovePropW(edit, kEditControlProperty);
    if (s == nullptr) return DefWindowProcW(edit, WM_DESTROY, wParam, lParam);
    const WNDPROC old = s->buddyOldProc;
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    // The record may already name another buddy, which must stay.
    if (s->buddy == edit) s->buddy = nullptr;
    return old ? CallWindowProcW(old, edit, WM_DESTROY, wParam, lParam) : DefWindowProcW(edit, WM_DESTROY, wParam, lParam);
}

}  // namespace uic
