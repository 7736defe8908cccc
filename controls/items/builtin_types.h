// The handlers of the built-in item types that the type table's rows name.
#pragma once

#include "controls/item_types.h"

namespace uic {

// Types 0 and 3: a static text that follows the first of its entries whose
// condition holds.
INT conditionalTextUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT conditionalTextRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
void conditionalTextDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept;

// Types 1 and 2: a banner and a conditional icon showing the first entry
// whose condition holds.
INT pictureItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT pictureItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT pictureItemCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                       INT thumbPosition) noexcept;
void pictureItemDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept;

// Type 4: a radio group, one button per entry.
INT radioUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT radioRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT radioCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                 INT thumbPosition) noexcept;
BOOL radioOwnsControl(const ItemDescription* item, INT controlId) noexcept;
LPCWSTR radioTipText(HWND page, const ItemDescription* item, PageData* d, INT controlId, POINT cursor) noexcept;
LONG_PTR radioStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                         LONG_PTR result) noexcept;

// Type 7: a check box.
INT checkBoxUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT checkBoxRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT checkBoxCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                    INT thumbPosition) noexcept;
LONG_PTR checkBoxStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                            LONG_PTR result) noexcept;

// Type 8: an edit over a text setting.
INT textFieldUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT textFieldRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT textFieldCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                     INT thumbPosition) noexcept;
INT textFieldSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept;
BOOL textFieldNeedsRefresh(const ItemDescription* item, PageData* d) noexcept;
LONG_PTR textFieldLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept;
LONG_PTR textFieldStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                             LONG_PTR result) noexcept;

// Types 19, 20 and 24: a caption that follows conditions, and a counter of
// clicks; type 25 over a bitmap push button; type 47 conditions only.
INT captionUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT captionRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT buttonCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                  INT thumbPosition) noexcept;
INT buttonApply(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT buttonSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept;
void buttonDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept;
LONG_PTR incrementStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                             LONG_PTR result) noexcept;
INT ownerButtonItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT ownerButtonItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT ownerButtonItemMeasure(HWND page, const ItemDescription* item, PageData* d, INT controlId,
                           MEASUREITEMSTRUCT* measure) noexcept;
INT ownerButtonItemDraw(HWND page, const ItemDescription* item, PageData* d, INT controlId,
                        const DRAWITEMSTRUCT* draw) noexcept;
INT conditionOnlyUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT conditionOnlyRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;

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

// Type 12: a picture whose zones stand for the values of settings.
INT imageItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT imageItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT imageItemNotify(HWND page, const ItemDescription* item, PageData* d, const NMHDR* header) noexcept;
BOOL imageItemNeedsRefresh(const ItemDescription* item, PageData* d) noexcept;
LPCWSTR imageItemTipText(HWND page, const ItemDescription* item, PageData* d, INT controlId, POINT cursor) noexcept;

// Type 13: a paper control that follows the settings; a click steps the
// paper size (code 1) or the orientation (code 2).
INT paperItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT paperItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT paperItemCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                     INT thumbPosition) noexcept;
BOOL registerPaperControl(HINSTANCE instance, LPCWSTR prefix) noexcept;
BOOL unregisterPaperControl(HINSTANCE instance, LPCWSTR prefix) noexcept;

// Type 23: a page preview that follows the settings.
INT pagePreviewUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT pagePreviewRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;

// The classes of the image control (12), page preview (23) and bitmap push
// button (25).
BOOL registerImageControl(HINSTANCE instance, LPCWSTR prefix) noexcept;
BOOL unregisterImageControl(HINSTANCE instance, LPCWSTR prefix) noexcept;
BOOL registerPagePreview(HINSTANCE instance, LPCWSTR prefix) noexcept;
BOOL unregisterPagePreview(HINSTANCE instance, LPCWSTR prefix) noexcept;
BOOL registerOwnerButton(HINSTANCE instance, LPCWSTR prefix) noexcept;
BOOL unregisterOwnerButton(HINSTANCE instance, LPCWSTR prefix) noexcept;

// Type 38: an animation that plays the segments of the first shown list;
// and its control's class.
INT animationItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT animationItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT animationItemCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                         INT thumbPosition) noexcept;
INT animationItemApply(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT animationItemSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept;
void animationItemDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT animationItemKillActive(HWND page, const ItemDescription* item, PageData* d) noexcept;
LONG_PTR animationItemLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept;
BOOL registerAnimation(HINSTANCE instance, LPCWSTR prefix) noexcept;
BOOL unregisterAnimation(HINSTANCE instance, LPCWSTR prefix) noexcept;

// Types 41-44: the package's modules in a list box or a combo box, the
// printer name, and the About box title.
INT moduleListBoxUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT moduleListBoxRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
LONG_PTR moduleListBoxLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept;
INT moduleComboUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT moduleComboRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
LONG_PTR moduleComboLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept;
INT printerNameUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT printerNameRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT aboutCaptionUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT aboutCaptionRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;

// Type 46: a hyperlink configured from the item's texts that opens its
// target when clicked; and its control's class.
INT hyperlinkItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT hyperlinkItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT hyperlinkItemNotify(HWND page, const ItemDescription* item, PageData* d, const NMHDR* header) noexcept;
BOOL registerHyperlink(HINSTANCE instance, LPCWSTR prefix) noexcept;
BOOL unregisterHyperlink(HINSTANCE instance, LPCWSTR prefix) noexcept;

// Type 37: the tooltip's window class.
BOOL tooltipRegisterClass(HINSTANCE module, LPCWSTR classPrefix) noexcept;
BOOL tooltipUnregisterClass(HINSTANCE module, LPCWSTR classPrefix) noexcept;

// Type 45: the HTML item's host library is loaded at the first use, and
// freed at detach.
BOOL htmlItemRegisterClass(HINSTANCE module, LPCWSTR classPrefix) noexcept;
INT htmlItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT htmlItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT htmlItemSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept;
void htmlItemDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT htmlItemNotify(HWND page, const ItemDescription* item, PageData* d, const NMHDR* header) noexcept;
BOOL htmlItemNeedsRefresh(const ItemDescription* item, PageData* d) noexcept;
INT htmlItemKillActive(HWND page, const ItemDescription* item, PageData* d) noexcept;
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

// Type 35: settings as the nodes of a tree view, the item's setting the
// selected node's id, showing the nodes' child sets.
INT optionTreeUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT optionTreeRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT optionTreeNotify(HWND page, const ItemDescription* item, PageData* d, const NMHDR* header) noexcept;
BOOL optionTreeNeedsRefresh(const ItemDescription* item, PageData* d) noexcept;
INT optionTreeApply(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT optionTreeSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept;
void optionTreeDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept;
LONG_PTR optionTreeLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept;
LONG_PTR optionTreeStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                              LONG_PTR result) noexcept;

// Type 36: a row of tabs (the standard tab control or the core's tab strip)
// whose selected tab's number is the setting, showing the tabs' child sets.
INT tabItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT tabItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT tabItemCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                   INT thumbPosition) noexcept;
INT tabItemNotify(HWND page, const ItemDescription* item, PageData* d, const NMHDR* header) noexcept;
INT tabItemApply(HWND page, const ItemDescription* item, PageData* d) noexcept;
INT tabItemSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept;
void tabItemDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept;
LONG_PTR tabItemLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept;
LONG_PTR tabItemStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                           LONG_PTR result) noexcept;

}  // namespace uic
