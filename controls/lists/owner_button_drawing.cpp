// Type 25's measuring and drawing: the host's, else the bitmap push button
// is drawn as a picture list's line is.
#include "items/builtin_types.h"
#include "lists/list_lines.h"

#include "controls/item_engine.h"

#include <win/user_windows.h>

namespace uic {

// Passes a button's measuring and drawing to the host as events when the item has an event id.
// Measuring answers 0 without one, while drawing falls back to drawPictureLine. The window and the
// event use the item's own controlId, not the controlId parameter.
INT ownerButtonItemMeasure(HWND page, const ItemDescription* item, PageData* d, INT controlId,
                           MEASUREITEMSTRUCT* measure) noexcept {
    if (item == nullptr || d == nullptr || item->eventId <= 0) return 0;
    HWND button = GetDlgItem(page, item->controlId);
    return static_cast<INT>(
        raiseDrawEvent(button, d, item->controlId, 0, item->eventId, IE_MEASUREITEM, item, measure));
}

INT ownerButtonItemDraw(HWND page, const ItemDescription* item, PageData* d, INT controlId,
                        const DRAWITEMSTRUCT* draw) noexcept {
    if (item == nullptr || d == nullptr) return 0;
    if (item->eventId > 0) {
        HWND button = GetDlgItem(page, item->controlId);
        const LONG_PTR answer = raiseDrawEvent(button, d, item->controlId, 0, item->eventId, IE_DRAWITEM, item,
                                               const_cast<DRAWITEMSTRUCT*>(draw));
        // An answer of 0 means the host left the drawing to the code below.
        if (answer != 0) return static_cast<INT>(answer);
    }
    // Draws nothing when the button carries no picture data.
    return drawPictureLine(page, item, d, draw);
}

}  // namespace uic
