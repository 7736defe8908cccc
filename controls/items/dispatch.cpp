// One operation per handler of an item type: the handler when the item's
// type has it, else what the engine assumes of a missing handler.
#include "controls/item_engine.h"
#include "controls/item_types.h"
#include "controls/page_data.h"

#include <win/user_windows.h>

namespace uic {
namespace {

// Field is a pointer to a member of ItemTypeRecord, and the return type is deduced as that
// handler's function pointer. Null means either an unknown type or a known type without the
// handler; a caller that must tell these apart, as itemOwnsControl does, has to look up the type
// itself.
template <auto Field>
auto handler(const ItemDescription* item, PageData* data) {
    const ItemTypeRecord* type = FindItemType(item, data);
    return type ? type->*Field : nullptr;
}

}  // namespace

// Ids 0 and 65535 both stand for no tip. The range is checked before data is touched, but with an
// id in range data must not be null.
LPCWSTR itemTipText(PageData* data, LONG id) noexcept {
    if (id < 1 || id > 65534) return nullptr;
    return lookupSheetText(data, data->moduleInstance, data->resourceInstance, static_cast<UINT>(id), 0);
}

// Stops at the first watched setting whose current value differs from its reference value. An item
// with no list, or with a list holding only the end mark, never differs.
BOOL watchListDiffers(const ItemDescription* item, PageData* data) noexcept {
    if (item == nullptr || data == nullptr || item->watchList == nullptr) return FALSE;
    // The list carries no count, so it must end in -1, which therefore cannot be used as a watched
    // code.
    for (const LONG* code = item->watchList; *code != -1; ++code)
        if (getCurrentValue(data, *code) != getReferenceValue(data, *code)) return TRUE;
    return FALSE;
}

INT lockItemControl(HWND page, const ItemDescription* item) noexcept {
    if (item) EnableWindow(GetDlgItem(page, item->controlId), FALSE);
    return 1;
}

INT itemUpdate(HWND page, const ItemDescription* item, PageData* data, INT first) noexcept {
    auto fn = handler<&ItemTypeRecord::update>(item, data);
    return fn ? fn(page, item, data, first) : 0;
}
INT itemRefresh(HWND page, const ItemDescription* item, PageData* data) noexcept {
    auto fn = handler<&ItemTypeRecord::refresh>(item, data);
    return fn ? fn(page, item, data) : 0;
}
INT itemCommand(HWND page, const ItemDescription* item, PageData* data, INT controlId, INT notification,
                INT thumbPosition) noexcept {
    auto fn = handler<&ItemTypeRecord::command>(item, data);
    return fn ? fn(page, item, data, controlId, notification, thumbPosition) : 0;
}
// An unknown type owns nothing; a known one without the handler owns its
// own control.
BOOL itemOwnsControl(const ItemDescription* item, PageData* data, INT controlId) noexcept {
    const ItemTypeRecord* type = FindItemType(item, data);
    if (type == nullptr) return FALSE;
    return type->ownsControl ? type->ownsControl(item, controlId) : controlId == item->controlId;
}
INT itemApply(HWND page, const ItemDescription* item, PageData* data) noexcept {
    auto fn = handler<&ItemTypeRecord::apply>(item, data);
    return fn ? fn(page, item, data) : 0;
}
INT itemSetDefault(HWND page, const ItemDescription* item, PageData* data, INT phase, const void* source) noexcept {
    auto fn = handler<&ItemTypeRecord::setDefault>(item, data);
    // Without a handler phase 0 reports 0, nothing changed, and any other phase reports 1.
    // fileNameSetDefault answers later phases in the same way.
    return fn ? fn(page, item, data, phase, source) : phase != 0;
}
// The handler itself returns nothing, so the 1 says only that the type had one and it ran.
INT itemDestroy(HWND page, const ItemDescription* item, PageData* data) noexcept {
    auto fn = handler<&ItemTypeRecord::destroy>(item, data);
    if (fn == nullptr) return 0;
    fn(page, item, data);
    return 1;
}
INT itemNotify(HWND page, const ItemDescription* item, PageData* data, const NMHDR* header) noexcept {
    auto fn = handler<&ItemTypeRecord::notify>(item, data);
    return fn ? fn(page, item, data, header) : 0;
}
BOOL itemNeedsRefresh(const ItemDescription* item, PageData* data) noexcept {
    auto fn = handler<&ItemTypeRecord::needsRefresh>(item, data);
    // A needsRefresh handler replaces the watch list entirely; the list is compared only for types
    // without one.
    return fn ? fn(item, data) : watchListDiffers(item, data);
}
INT itemMeasure(HWND page, const ItemDescription* item, PageData* data, INT controlId,
                MEASUREITEMSTRUCT* measure) noexcept {
    auto fn = handler<&ItemTypeRecord::measureItem>(item, data);
    return fn ? fn(page, item, data, controlId, measure) : 0;
}
INT itemDraw(HWND page, const ItemDescription* item, PageData* data, INT controlId,
             const DRAWITEMSTRUCT* draw) noexcept {
    auto fn = handler<&ItemTypeRecord::drawItem>(item, data);
    return fn ? fn(page, item, data, controlId, draw) : 0;
}
INT itemLock(HWND page, const ItemDescription* item, PageData* data) noexcept {
    auto fn = handler<&ItemTypeRecord::lock>(item, data);
    // Types without a lock handler get just the control with the item's own id disabled. A type
    // with a second control, such as the file-name item with its button, needs its own handler.
    return fn ? fn(page, item, data) : lockItemControl(page, item);
}
HBRUSH itemCtlColor(HWND page, const ItemDescription* item, PageData* data, HDC dc, UINT message) noexcept {
    auto fn = handler<&ItemTypeRecord::ctlColor>(item, data);
    return fn ? fn(page, item, data, dc, message) : nullptr;
}
// Asks the host first, then the type, then falls back on the item's tipTextId. A host answer of 0
// is the only one that lets the search go on.
LPCWSTR itemGetTipText(HWND page, const ItemDescription* item, PageData* data, INT controlId, POINT cursor) noexcept {
    if (item == nullptr || data == nullptr) return nullptr;
    if (item->eventId > 0) {
        const LONG_PTR answer =
            raiseTipEvent(GetDlgItem(page, item->controlId), data, item->controlId, item->eventId, item, &cursor);
        // No text lies at a negative address here: such an answer, like an
        // id outside 1-65534, means no tip rather than a pointer to follow.
        if (answer < 0) return nullptr;
        // Anything above 65535 is taken as a pointer to the text and anything below as a text id.
        // For example 102 >> 16 is 0, so 102 is looked up, and 65535 also goes to itemTipText,
        // which turns it into no tip.
        if ((answer >> 16) != 0) return reinterpret_cast<LPCWSTR>(answer);
        if (answer != 0) return itemTipText(data, static_cast<LONG>(answer));
    }
    // The type's answer is final: if its handler returns null, the item's tipTextId is not tried.
    if (auto fn = handler<&ItemTypeRecord::getTipText>(item, data)) return fn(page, item, data, controlId, cursor);
    return itemTipText(data, item->tipTextId);
}
INT itemKillActive(HWND page, const ItemDescription* item, PageData* data) noexcept {
    auto fn = handler<&ItemTypeRecord::killActive>(item, data);
    return fn ? fn(page, item, data) : 0;
}
// Runs the type's default for an event by its code: 1 loads the value, 2 stores it, and higher
// codes use the later defaults. The incoming result is handed back unchanged when the code is out
// of range, the type is unknown or the slot is empty.
LONG_PTR itemEventDefault(int code, HWND control, const ItemDescription* item, PageData* data, LONG_PTR value,
                          void* eventData, LONG_PTR result) noexcept {
    if (code < 1 || code > kItemEventDefaults) return result;
    const ItemTypeRecord* type = FindItemType(item, data);
    if (type == nullptr) return result;
    // Storing has its own branch because its handler takes two more arguments, the value and the
    // event data.
    if (code == 2) return type->onStoreValue ? type->onStoreValue(control, item, data, value, eventData, result) : result;
    // Code 3 uses slot 0 of the array. The range check at the top and the branches for 1 and 2
    // keep the index from going negative, and the array needs kItemEventDefaults - 2 slots.
    ItemEventDefaultFn fn = code == 1 ? type->onLoadValue : type->laterEventDefaults[code - 3];
    return fn ? fn(control, item, data, result) : result;
}

}  // namespace uic
