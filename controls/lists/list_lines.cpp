// The lines of a list box or a combo box, whichever the list type uses.
#include "lists/list_lines.h"

#include <win/user_controls.h>
#include <win/user_windows.h>

namespace uic {

// Turns a type id into the kind of control behind it and sends each line operation as that
// control's own message. Lines holds a window handle and the listBox flag alone; the flag must
// match the window's class, since LB_ and CB_ messages have different numbers. The lines and their
// item data live in the control. Searches by value go through findListEntryByData, whose answer
// find and placeFor read in two different ways.
ListKind listKind(LONG typeId) noexcept {
    return ListKind{typeId == 6 || typeId == 26 || typeId == 28, typeId == 26 || typeId == 27,
                    typeId == 28 || typeId == 29};
}

bool isListType(LONG typeId) noexcept { return typeId == 5 || typeId == 6 || (typeId >= 26 && typeId <= 29); }

LONG Lines::count() const noexcept {
    const LRESULT n = SendMessageW(control, listBox ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    // LB_ERR and CB_ERR are -1, so a failed query counts as an empty list.
    return n > 0 ? static_cast<LONG>(n) : 0;
}
DWORD Lines::data(LONG line) const noexcept {
    return static_cast<DWORD>(SendMessageW(control, listBox ? LB_GETITEMDATA : CB_GETITEMDATA, line, 0));
}
void Lines::setData(LONG line, DWORD value) const noexcept {
    SendMessageW(control, listBox ? LB_SETITEMDATA : CB_SETITEMDATA, line, static_cast<LPARAM>(value));
}
LONG Lines::insert(LONG at, LPCWSTR text, DWORD value) const noexcept {
    const auto line = static_cast<LONG>(SendMessageW(control, listBox ? LB_INSERTSTRING : CB_INSERTSTRING,
                                                     static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text)));
    // A negative result means that no line was made, so there is nothing to attach the value to.
    if (line >= 0) setData(line, value);
    return line;
}
void Lines::remove(LONG line) const noexcept {
    SendMessageW(control, listBox ? LB_DELETESTRING : CB_DELETESTRING, static_cast<WPARAM>(line), 0);
}
LONG Lines::selection() const noexcept {
    return static_cast<LONG>(SendMessageW(control, listBox ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
}
void Lines::select(LONG line) const noexcept {
    SendMessageW(control, listBox ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(line), 0);
}
bool Lines::text(LONG line, WCHAR* to) const noexcept {
    to[0] = 0;
    const LRESULT length = SendMessageW(control, listBox ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, line, 0);
    // The length leaves out the closing null, so a text of exactly kTextBufferLength characters is
    // already too long.
    if (length < 0 || length >= kTextBufferLength) return false;
    return SendMessageW(control, listBox ? LB_GETTEXT : CB_GETLBTEXT, line, reinterpret_cast<LPARAM>(to)) >= 0;
}
LONG Lines::find(LONG value) const noexcept {
    const LONG at = findListEntryByData(listBox ? 1 : 0, control, value);
    return at >= 0 ? at : -1;
}
LONG Lines::placeFor(LONG value) const noexcept {
    const LONG at = findListEntryByData(listBox ? 1 : 0, control, value);
    if (at == -1) return count();
    return at >= 0 ? at : at + 32767;
}

}  // namespace uic
