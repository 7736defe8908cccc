// The handlers of the built-in item types that the type table's rows name.
#pragma once

#include "controls/item_types.h"

namespace uic {

// Types 0 and 3: a static text that follows the first of its entries whose
// condition holds.
INT conditionalTextUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT conditionalTextRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
void conditionalTextDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept;

// Types 5, 6 and 26-29: lists that store the value of the chosen line.
INT listUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT listRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT listCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                INT thumbPosition) noexcept;
INT listApply(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT listSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept;
void listDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT listMeasureItem(HWND page, const ItemDescription* item, PageData* d, INT controlId,
                    MEASUREITEMSTRUCT* measure) noexcept;
INT listDrawItem(HWND page, const ItemDescription* item, PageData* d, INT controlId,
                 const DRAWITEMSTRUCT* draw) noexcept;
HBRUSH listCtlColor(HWND page, const ItemDescription* item, PageData* d, HDC dc, UINT message) noexcept;
LPCWSTR listTipText(HWND page, const ItemDescription* item, PageData* d, INT controlId, POINT cursor) noexcept;
LONG_PTR listLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept;
LONG_PTR listStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                        LONG_PTR result) noexcept;

// Type 37: the tooltip's window class.
BOOL tooltipRegisterClass(HINSTANCE module, LPCWSTR classPrefix) noexcept;
BOOL tooltipUnregisterClass(HINSTANCE module, LPCWSTR classPrefix) noexcept;

// Type 45: the HTML item's host library is loaded at the first use, and
// freed at detach.
BOOL htmlItemRegisterClass(HINSTANCE module, LPCWSTR classPrefix) noexcept;
BOOL htmlItemUnregisterClass(HINSTANCE module, LPCWSTR classPrefix) noexcept;

// Types 9, 31 and 33: an edit with a spinner at the next id and an optional
// up-down control two ids further; 31 and 33 show the custom paper height and
// width in the user's unit.
INT numericUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT numericRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT numericCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                   INT thumbPosition) noexcept;
INT numericNotify(HWND page, const ItemDescription* item, PageData* d, const NMHDR* header) noexcept;
BOOL numericOwnsControl(const ItemDescription* item, INT controlId) noexcept;
INT numericSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept;
INT numericLock(HWND page, const ItemDescription* item, PageData* d) noexcept;
LONG_PTR numericLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept;
LONG_PTR numericStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                           LONG_PTR result) noexcept;

// Types 32 and 30: the custom paper width's or height's limits, shown.
INT paperRangeUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT paperRangeRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT paperRangeLock(HWND page, const ItemDescription* item, PageData* d) noexcept;

// Type 21: a setting written into a spinner as its integer text.
INT spinnerItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT spinnerItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT spinnerItemCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                       INT thumbPosition) noexcept;

}  // namespace uic
