// The item engine: shows, hides, enables and disables a page's items from
// the host's conditions, tells the host what happens to them through item
// events, settles the settings after each change, runs the host's triggered
// dialogs and condition messages, and restores defaults. The page and dialog
// procedures call its passes.
#pragma once

#include "controls/item_types.h"
#include "controls/page_data.h"
#include "controls/sheet_overrides.h"

#include <settings/dialog_triggers.h>

namespace uic {

// A refresh loop that still changes settings after this many passes is two
// rules undoing each other: it settles instead of spinning forever.
inline constexpr int kRefreshPassLimit = 64;

inline constexpr UINT kSettingsChangedMessage = WM_USER + 1003;
inline constexpr UINT kUpdateChangedMessage = WM_USER + 1000;
inline constexpr INT kDefaultsButton = 300;

// --- Conditions -------------------------------------------------------------
// 0 and -1 hold at once; any other word is a rule on the current and the
// reference copy. Callers where 0 means "no condition" test it first.
BOOL evalItemCondition(ConditionWord condition, PageData* d) noexcept;
// A page's show test on the host's working copy; 0 without services.
BOOL evalWorkingCondition(const ds::DriverServicesTable* services, void* session,
                          const ds::RuleProgram* program) noexcept;

// --- The show, hide, enable and disable step of one item --------------------
void RefreshItemState(HWND page, const ItemDescription* item, PageData* d) noexcept;

// --- Item events (slot 56) --------------------------------------------------
LONG_PTR raiseItemEvent(HWND control, PageData* d, LONG controlId, LONG value, LONG eventId, LONG code,
                        const ItemDescription* item, void* data) noexcept;
// An item's own event: on its control, with its id and event id; 0, and
// nothing raised, for an item without an event.
LONG_PTR raiseOwnEvent(HWND control, PageData* d, const ItemDescription* item, LONG code, LONG value = 0,
                       void* data = nullptr) noexcept;
// Asks the host whether it loads the item's value (IE_QUERYLOAD) and, when it
// does, has it load (IE_LOADVALUE); false leaves the load to the item.
bool hostLoadsValue(HWND control, PageData* d, const ItemDescription* item) noexcept;
LONG_PTR raiseDrawEvent(HWND control, PageData* d, LONG controlId, LONG value, LONG eventId, LONG code,
                        const ItemDescription* item, void* structure) noexcept;
LONG_PTR raiseTipEvent(HWND control, PageData* d, LONG controlId, LONG eventId, const ItemDescription* item,
                       void* data) noexcept;
LONG_PTR raiseEntryEvent(HWND control, const ItemDescription* item, PageData* d, LONG value, void* data) noexcept;
// 1 when the host is silent (slot 56 answers 0).
LONG_PTR raisePageEvent(HWND page, PageData* d, LONG templateId, LONG pageEventId, LONG code, LONG value,
                        const PageDescription* description) noexcept;

// --- The locked controls of a restricted sheet ------------------------------
// Only ids 0-65535 enter the set; an item with another id is locked without it.
BOOL isControlLocked(const PageData* d, LONG controlId) noexcept;
void addLockedControl(PageData* d, LONG controlId) noexcept;
void freeLockedSet(PageData* d) noexcept;

// --- Page passes over a page's items ----------------------------------------
// The items the passes walk: the page's override list, else its own,
// followed by the items of the window's shown child item sets.
ItemSpan passItems(HWND window, PageData* d, const PageDescription* page) noexcept;

void createItems(HWND page, PageData* d, const PageDescription* description) noexcept;
void updateChangedItems(HWND page, PageData* d, const PageDescription* description) noexcept;
void reloadItems(HWND page, PageData* d, const PageDescription* description) noexcept;
void updateItems(HWND page, PageData* d, const PageDescription* description, BOOL force) noexcept;
void refreshItems(HWND page, PageData* d, const PageDescription* description, HWND excluded) noexcept;
void refreshLoop(HWND page, PageData* d, const PageDescription* description) noexcept;
void applyItems(HWND page, PageData* d, const PageDescription* description) noexcept;
void killActiveItems(HWND page, PageData* d, const PageDescription* description) noexcept;
void destroyItems(HWND page, PageData* d, const PageDescription* description, LONG closeCode) noexcept;
// value: 0 for WM_COMMAND, the signed thumb position for a scroll message.
LONG routeCommand(HWND page, PageData* d, INT controlId, INT notification, INT value,
                  const PageDescription* description) noexcept;
LONG routeNotify(HWND page, PageData* d, const NMHDR* header, const PageDescription* description) noexcept;
LONG restoreDefaults(HWND page, PageData* d, const PageDescription* description) noexcept;

// WM_USER+1003 to the sheet's listener windows, the excluded one left out:
// wParam `which`, lParam the current settings copy.
void broadcastSettings(HWND page, PageData* d, WPARAM which, HWND excluded) noexcept;

// --- Triggered dialogs and condition messages -------------------------------
// Loads a dialog's template from the sheet's resources, prepared for the
// sheet; the template is freed with freeTemplate.
struct DialogRunner {
    const DLGTEMPLATE* (*loadTemplate)(PageData* d, LONG templateId) noexcept;
    void (*freeTemplate)(const DLGTEMPLATE* prepared) noexcept;
    DLGPROC dialogProc;
};
// The runner triggered dialogs use until the sheet installs its own.
void setDialogRunner(const DialogRunner& runner) noexcept;
const DialogRunner& dialogRunner() noexcept;

void runTriggeredDialog(PageData* d) noexcept;
// list 1-3; the pressed button, or the list's default for the flag.
INT conditionMessage(PageData* d, int list, int flag) noexcept;

}  // namespace uic

// UIFuncTable entries 13 and 20.
extern "C" LONG uiRunItemEventDefault(uic::ItemEvent* event) noexcept;
extern "C" LONG uiRunTriggeredDialog(HWND window) noexcept;
