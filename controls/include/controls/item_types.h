// Item types: every control of a page is an item naming its type by number,
// and the type is a record of handlers the item engine calls. A module that
// registers a type hands a record of exactly this layout: the type number
// and 31 pointers. A missing handler means the engine's default.
#pragma once

#include <win/types.h>
#include <win/user_messages.h>

struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;

namespace uic {

struct ItemDescription;  // an item of a page, as the host describes it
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

}  // namespace uic
