// The records of item, draw, tip, entry and page events, built on the stack
// and handed to the host through slot 56 with a page-window argument of 0.
#include "controls/item_engine.h"
#include "controls/sheet_services.h"

#include <cstddef>

namespace uic {
namespace {

// Wraps each event in a zeroed record, passes it to the host and hands back the result left there,
// so an item, draw or tip event that gets no answer yields 0. The record kinds agree in size and
// in the place of the result, which lets one handler taking an ItemEvent serve them; the asserts
// hold those layouts together. uiRunItemEventDefault goes the other way: the host hands in a
// record and has the item type's default applied to it.
static_assert(offsetof(DrawEvent, result) == offsetof(ItemEvent, result));
static_assert(offsetof(PageEvent, result) == offsetof(ItemEvent, result));
static_assert(offsetof(TipEvent, item) == offsetof(ItemEvent, item));
static_assert(sizeof(DrawEvent) == sizeof(ItemEvent) && sizeof(PageEvent) == sizeof(ItemEvent));

LONG restrictedWord(const PageData* d) { return d && (d->flags & kRestrictedSheet) ? -1 : 0; }

}  // namespace

LONG_PTR raiseItemEvent(HWND control, PageData* d, LONG controlId, LONG value, LONG eventId, LONG code,
                        const ItemDescription* item, void* data) noexcept {
    ItemEvent e{};
    e.eventId = eventId;
    e.control = control;
    e.controlId = controlId;
    e.code = code;
    e.value = value;
    e.current = d ? currentCopy(d) : nullptr;
    e.restricted = restrictedWord(d);
    e.item = item;
    e.data = data;
    raiseItemEvent(d, &e);
    return e.result;
}

// An item without a positive event id never reaches the host and reads as answered with 0, which
// hostLoadsValue takes as a no. The item must not be null.
LONG_PTR raiseOwnEvent(HWND control, PageData* d, const ItemDescription* item, LONG code, LONG value,
                       void* data) noexcept {
    if (item->eventId <= 0) return 0;
    return raiseItemEvent(control, d, item->controlId, value, item->eventId, code, item, data);
}

// Sends the load request only after a nonzero answer to the query. The result of the load itself
// is dropped, so true means the host took the job on.
bool hostLoadsValue(HWND control, PageData* d, const ItemDescription* item) noexcept {
    if (raiseOwnEvent(control, d, item, IE_QUERYLOAD) == 0) return false;
    raiseOwnEvent(control, d, item, IE_LOADVALUE);
    return true;
}

LONG_PTR raiseDrawEvent(HWND control, PageData* d, LONG controlId, LONG value, LONG eventId, LONG code,
                        const ItemDescription* item, void* structure) noexcept {
    DrawEvent e{};
    e.eventId = eventId;
    e.control = control;
    e.controlId = controlId;
    e.code = code;
    e.value = value;
    e.structure = structure;
    e.item = item;
    raiseItemEvent(d, &e);
    return e.result;
}

LONG_PTR raiseTipEvent(HWND control, PageData* d, LONG controlId, LONG eventId, const ItemDescription* item,
                       void* data) noexcept {
    TipEvent e{};
    e.eventId = eventId;
    e.control = control;
    e.controlId = controlId;
    e.code = IE_GETTIPTEXT;
    e.current = d ? currentCopy(d) : nullptr;
    e.item = item;
    e.data = data;
    raiseItemEvent(d, &e);
    return e.result;
}

// The event id is not tested here, so an item with id 0 is still passed on, unlike in
// raiseOwnEvent.
LONG_PTR raiseEntryEvent(HWND control, const ItemDescription* item, PageData* d, LONG value, void* data) noexcept {
    if (item == nullptr) return 0;
    return raiseItemEvent(control, d, item->controlId, value, item->eventId, IE_GETENTRYTEXT, item, data);
}

LONG_PTR raisePageEvent(HWND page, PageData* d, LONG templateId, LONG pageEventId, LONG code, LONG value,
                        const PageDescription* description) noexcept {
    PageEvent e{};
    e.pageEventId = pageEventId;
    e.page = page;
    e.templateId = templateId;
    e.code = code;
    e.value = value;
    e.current = d ? currentCopy(d) : nullptr;
    e.templateWord = description ? &description->templateId : nullptr;
    // A return of 0 means the host did not take the event, and the caller gets 1. A result of 0
    // therefore counts just when the call returned nonzero.
    return raiseItemEvent(d, &e) != 0 ? e.result : 1;
}

}  // namespace uic

// The item type's default for the record's code, for a host that handles
// an event only in part.
extern "C" LONG uiRunItemEventDefault(uic::ItemEvent* event) noexcept {
    if (event == nullptr) return 0;
    uic::PageData* d = uic::sheetPageData(event->control);
    if (d == nullptr) return 0;
    if (event->item == nullptr) {
        event->result = 1;
        return 0;
    }
    // The present result goes in as the fallback: a record holding 33 keeps 33 when its code has
    // no default.
    event->result = uic::itemEventDefault(event->code, event->control, event->item, d, event->value, event->data,
                                          event->result);
    return 1;
}
