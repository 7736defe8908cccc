// An item event as the control core raises it at a model item: what the
// model layer's event tests hand the handlers.
#pragma once

#include <controls/item_records.h>
#include <win/user.h>

namespace ps::test {

inline uic::ItemEvent itemEvent(LONG id, LONG code, LONG value, HWND control, BYTE* current) {
    uic::ItemEvent e{};
    e.eventId = id;
    e.control = control;
    e.controlId = control ? GetDlgCtrlID(control) : 0;
    e.code = code;
    e.value = value;
    e.current = current;
    return e;
}

}  // namespace ps::test
