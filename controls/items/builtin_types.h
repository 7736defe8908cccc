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

// Types 11, 22 (scroll bars) and 39, 40 (trackbars): a setting is the bar's
// position; 22 and 40 show it in a companion and carry their companions.
INT barUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT barRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT barCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT code, INT position) noexcept;
void barDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT barLock(HWND page, const ItemDescription* item, PageData* d) noexcept;
LONG_PTR barLoadValue(HWND bar, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept;
LONG_PTR barStoreValue(HWND bar, const ItemDescription* item, PageData* d, LONG_PTR code, void* eventData,
                       LONG_PTR result) noexcept;
BOOL trackbarRegisterClass(HINSTANCE module, LPCWSTR classPrefix) noexcept;
BOOL trackbarUnregisterClass(HINSTANCE module, LPCWSTR classPrefix) noexcept;

// Type 10: a file name in an edit with a Browse button beside it.
INT fileNameUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT fileNameRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT fileNameCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT code, INT extra) noexcept;
BOOL fileNameOwnsControl(const ItemDescription* item, INT controlId) noexcept;
INT fileNameSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept;
INT fileNameLock(HWND page, const ItemDescription* item, PageData* d) noexcept;
LONG_PTR fileNameLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept;
// The help context of the Browse dialog while it runs, else 0.
DWORD browseHelpContext() noexcept;
LONG_PTR fileNameStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR code, void* eventData,
                            LONG_PTR result) noexcept;

// Type 14: the values of the entries selected in a multiple-selection list
// the host fills.
INT multiSelectUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT multiSelectRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT multiSelectCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT code,
                       INT extra) noexcept;
INT multiSelectSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept;

}  // namespace uic
