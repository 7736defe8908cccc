// Item types: every control of a page is an item naming its type by number,
// and the type is a record of handlers the item engine calls. A module that
// registers a type hands a record of exactly this layout: the type number
// and 31 pointers. A missing handler means the engine's default.
#pragma once

#include "controls/item_records.h"

#include <win/types.h>
#include <win/user_messages.h>

struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;

namespace uic {

struct PageData;         // the state of a sheet's pages

using ItemUpdateFn = INT (*)(HWND page, const ItemDescription* item, PageData* data, INT first) noexcept;
using ItemPassFn = INT (*)(HWND page, const ItemDescription* item, PageData* data) noexcept;
using ItemCommandFn = INT (*)(HWND page, const ItemDescription* item, PageData* data, INT controlId, INT notification,
                              INT thumbPosition) noexcept;
using ItemOwnsControlFn = BOOL (*)(const ItemDescription* item, INT controlId) noexcept;
using ItemSetDefaultFn = INT (*)(HWND page, const ItemDescription* item, PageData* data, INT phase,
                                 const void* sourceCopy) noexcept;
using ItemDestroyFn = void (*)(HWND page, const ItemDescription* item, PageData* data) noexcept;
using ItemNotifyFn = INT (*)(HWND page, const ItemDescription* item, PageData* data, const NMHDR* header) noexcept;
using ItemNeedsRefreshFn = BOOL (*)(const ItemDescription* item, PageData* data) noexcept;
using ItemMeasureFn = INT (*)(HWND page, const ItemDescription* item, PageData* data, INT controlId,
                              MEASUREITEMSTRUCT* measure) noexcept;
using ItemDrawFn = INT (*)(HWND page, const ItemDescription* item, PageData* data, INT controlId,
                           const DRAWITEMSTRUCT* draw) noexcept;
using ItemCtlColorFn = HBRUSH (*)(HWND page, const ItemDescription* item, PageData* data, HDC dc, UINT message) noexcept;
using ItemClassFn = BOOL (*)(HINSTANCE module, LPCWSTR classPrefix) noexcept;
using ItemTipTextFn = LPCWSTR (*)(HWND page, const ItemDescription* item, PageData* data, INT controlId,
                                  POINT cursor) noexcept;
// Default handlers of ItemEvents: code 1 and codes 3-13 take the current
// result, code 2 (store value) also the event's value and data.
using ItemEventDefaultFn = LONG_PTR (*)(HWND control, const ItemDescription* item, PageData* data,
                                        LONG_PTR result) noexcept;
using ItemStoreValueFn = LONG_PTR (*)(HWND control, const ItemDescription* item, PageData* data, LONG_PTR value,
                                      void* eventData, LONG_PTR result) noexcept;

inline constexpr int kItemEventDefaults = 13;  // codes 1-13

struct ItemTypeRecord {
    INT typeId;  // 0-47 built in, above 1000 registered
    ItemUpdateFn update;
    ItemPassFn refresh;
    ItemCommandFn command;
    ItemOwnsControlFn ownsControl;
    ItemPassFn apply;
    ItemSetDefaultFn setDefault;
    ItemDestroyFn destroy;
    ItemNotifyFn notify;
    ItemNeedsRefreshFn needsRefresh;
    ItemMeasureFn measureItem;
    ItemDrawFn drawItem;
    ItemPassFn lock;
    ItemCtlColorFn ctlColor;
    ItemClassFn registerClass;
    ItemClassFn unregisterClass;
    ItemTipTextFn getTipText;
    void* reserved;  // always null, never called
    ItemPassFn killActive;
    ItemEventDefaultFn onLoadValue;                               // code 1
    ItemStoreValueFn onStoreValue;                                // code 2
    ItemEventDefaultFn laterEventDefaults[kItemEventDefaults - 2];  // codes 3-13
};
static_assert(sizeof(ItemTypeRecord) == 32 * sizeof(void*), "the type number and 31 pointers");

// The built-in types, one row per id 0-47 in ascending order. Each control
// fills its row's handlers as it is built; until then a row carries its id.
inline constexpr int kItemTypeCount = 48;
extern const ItemTypeRecord kItemTypeTable[kItemTypeCount];

// The type of an item: the sheet's last found type when the id matches, a
// registered host type for ids above 1000, else a built-in row; null for an
// unknown id (negative, 48-1000, not registered).
const ItemTypeRecord* FindItemType(const ItemDescription* item, PageData* data) noexcept;

// The host type registry (process attach and detach: the frame's lock).
void InitItemTypeRegistry() noexcept;
void ReleaseItemTypeRegistry() noexcept;

// Dispatch: the type's handler with the same arguments, or the default the
// engine assumes when the type is unknown or the handler absent.
INT itemUpdate(HWND page, const ItemDescription* item, PageData* data, INT first) noexcept;
INT itemRefresh(HWND page, const ItemDescription* item, PageData* data) noexcept;
INT itemCommand(HWND page, const ItemDescription* item, PageData* data, INT controlId, INT notification,
                INT thumbPosition) noexcept;
BOOL itemOwnsControl(const ItemDescription* item, PageData* data, INT controlId) noexcept;
INT itemApply(HWND page, const ItemDescription* item, PageData* data) noexcept;
INT itemSetDefault(HWND page, const ItemDescription* item, PageData* data, INT phase, const void* source) noexcept;
INT itemDestroy(HWND page, const ItemDescription* item, PageData* data) noexcept;
INT itemNotify(HWND page, const ItemDescription* item, PageData* data, const NMHDR* header) noexcept;
BOOL itemNeedsRefresh(const ItemDescription* item, PageData* data) noexcept;
INT itemMeasure(HWND page, const ItemDescription* item, PageData* data, INT controlId,
                MEASUREITEMSTRUCT* measure) noexcept;
INT itemDraw(HWND page, const ItemDescription* item, PageData* data, INT controlId,
             const DRAWITEMSTRUCT* draw) noexcept;
INT itemLock(HWND page, const ItemDescription* item, PageData* data) noexcept;
HBRUSH itemCtlColor(HWND page, const ItemDescription* item, PageData* data, HDC dc, UINT message) noexcept;
// The tip of the item under the cursor: the host's IE_GETTIPTEXT answer
// (above 0xFFFF a text, else a string id), then the type's getTipText, then
// the item's tipTextId; string ids 1-65534 only. Null: no tip.
LPCWSTR itemGetTipText(HWND page, const ItemDescription* item, PageData* data, INT controlId, POINT cursor) noexcept;
INT itemKillActive(HWND page, const ItemDescription* item, PageData* data) noexcept;
// ItemEvent codes 1-13; code 2 takes the event's value and data.
LONG_PTR itemEventDefault(int code, HWND control, const ItemDescription* item, PageData* data, LONG_PTR value,
                          void* eventData, LONG_PTR result) noexcept;

// Text of a tip's string id through the items' lookup; null outside 1-65534.
LPCWSTR itemTipText(PageData* data, LONG id) noexcept;

// The defaults themselves: the watch-list comparison and the lock.
BOOL watchListDiffers(const ItemDescription* item, PageData* data) noexcept;
INT lockItemControl(HWND page, const ItemDescription* item) noexcept;

}  // namespace uic

// UIFuncTable entry 14: a hook procedure for a host's Explorer-style file
// dialog that keeps its default extension with the file type picked.
extern "C" UINT_PTR uiFileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
// UIFuncTable entries 45 and 46: the sheet's multiple-selection buffer of
// a page's or dialog's window; 0 without the sheet's PageData.
extern "C" INT uiAllocMultiSelectBuffer(HWND window) noexcept;
extern "C" INT uiFreeMultiSelectBuffer(HWND window) noexcept;

// UIFuncTable entries 41 and 42.
extern "C" INT uiRegisterItemType(const uic::ItemTypeRecord* record, HINSTANCE module, LPCWSTR classPrefix) noexcept;
extern "C" INT uiUnregisterItemType(const uic::ItemTypeRecord* record, HINSTANCE module, LPCWSTR classPrefix) noexcept;
