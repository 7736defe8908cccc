// The dialog procedure of every model page: it joins the page to its
// sheet's PageData and sheet block, answers the property sheet's
// notifications and routes the page's control messages to its items.
#include "sheet/page_messages.h"

#include "controls/item_engine.h"
#include "controls/module_frame.h"
#include "controls/sheet_services.h"

#include <win/help.h>
#include <win/prsht.h>
#include <win/user_dialogs.h>
#include <win/user_windows.h>

#include <cstring>

namespace uic {
namespace {

constexpr DWORD kHoldsCapture = 0x20;
constexpr LONG kTabControlType = 36;

// Pages of the dialog kind, and a missing description, answer false. Their notifications go
// straight to the items instead of through sheetNotification.
bool ownSheetPage(const PageDescription* description) {
    return description && (description->kindFlags & kPageKindMask) != kDialogPageKind;
}

// A dialog procedure's return value only says whether a WM_NOTIFY was handled. The real answer has
// to be stored in DWLP_MSGRESULT before TRUE is returned.
void result(HWND page, LONG_PTR value) { SetWindowLongPtrW(page, DWLP_MSGRESULT, value); }

// Joins the page to the sheet in a fixed order: PageData, sheet block, tooltip, page properties,
// controls, then items. The record comes in the page's lParam and must outlive the page, because
// DWLP_USER keeps its address.
BOOL initPage(HWND page, const PROPSHEETPAGEW* sheetPage) {
    const auto* record = sheetPage ? reinterpret_cast<const PageRecord*>(sheetPage->lParam) : nullptr;
    HWND sheet = GetParent(page);
    if (record == nullptr) return FALSE;
    // Takes this page's share of the sheet data, which destroyPage gives back. On failure the item
    // table property is never set, so pageDialogProc ignores the page's later messages.
    PageData* d = attachPageData(sheet, record);
    if (d == nullptr) return FALSE;
    attachSheetBlock(sheet, d, record);
    // The tooltip after the sheet block: at its creation it reads the
    // block's right-to-left layout.
    if (d->tooltip == nullptr) createSheetTooltip(d, sheet);
    const PageDescription* description = descriptionOfWord(record->description);
    // pszTitle may be a resource id instead of a string, and such a value must not be read as
    // text.
    if ((sheetPage->dwFlags & PSP_USETITLE) && sheetPage->pszTitle && !IS_INTRESOURCE(sheetPage->pszTitle))
        SetWindowTextW(page, sheetPage->pszTitle);
    // pageDialogProc needs this property for everything but creation and destruction. It is set
    // before prepareControls so that messages from new controls can reach their items.
    SetPropW(page, reinterpret_cast<LPCWSTR>(kItemTableProperty), const_cast<LONG*>(record->description));
    // The page's own dialog data: the record it was made from.
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
    // Counts the page's openings in the current copy only: a stored 4 becomes 5. Being an ordinary
    // edit, the new count goes to the host with an apply.
    if (description && description->openCounter != kNoSetting && decodeSetting(d, description->openCounter) >= 0)
        setCurrentValue(d, description->openCounter, getCurrentValue(d, description->openCounter) + 1);
    if (description && (description->kindFlags & kHoldsCapture)) ReleaseCapture();
    prepareControls(page, d, description, false);
    // The page event comes after the controls exist and before createItems, so its handler can
    // find the controls but runs ahead of the items' own setup.
    if (description && description->pageEventId > 0)
        raisePageEvent(page, d, description->templateId, description->pageEventId, IE_CREATED, 0, description);
    createItems(page, d, description);
    uiAttachLegacyLook(page, WM_INITDIALOG, 0);
    // Posted instead of sent, so it is handled after this creation call returns and clears a
    // changed mark that filling the controls may have set.
    PostMessageW(d->owner, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
    return TRUE;
}

void destroyPage(HWND page) {
    HWND sheet = GetParent(page);
    // Both are fetched first because the steps below remove the property and may free d.
    PageData* d = pageDataOf(page);
    const PageDescription* description = windowDescription(page);
    detachSheetBlock(sheet);
    if (d == nullptr) return;
    cancelSheetTooltip(d);
    uiAttachLegacyLook(page, WM_DESTROY, 0);
    // The items go while the description and the sheet data are still attached to the page.
    destroyItems(page, d, description, 0);
    RemovePropW(page, reinterpret_cast<LPCWSTR>(kItemTableProperty));
    // Must stay last: for the sheet's final page this frees d.
    detachPageData(sheet, d);
}

// Condition list 2 is asked on leaving a page and list 3 on applying. An answer of 1 keeps the
// user on the page; a sheet that does not ask conditions never holds it.
bool keepsPage(HWND page, PageData* d, int list) {
    return asksConditions(page) && conditionMessage(d, list, 1) == 1;
}

// Moves the current copy into the host's working settings and marks the sheet result as 1. With a
// ComPropSheet, unchanged settings return early, so neither the result nor endSheet is touched;
// without one, the copy is made every time.
void copyToHost(PageData* d) {
    BYTE* working = workingSettings(d);
    if (working == nullptr) return;
    if (hasComPropSheet(d)) {
        if (std::memcmp(currentCopy(d), working, d->settingsLength) == 0) return;
        std::memcpy(working, currentCopy(d), d->settingsLength);
        setSheetResult(d, 1);
        endSheet(d, working, 0);
        if (isDocumentSheet(d)) callComPropSheet(d, 9, 0, 1);
        return;
    }
    std::memcpy(working, currentCopy(d), d->settingsLength);
    setSheetResult(d, 1);
}

// Checks the conditions before anything is written, so a refused apply leaves the host's settings
// alone. applyItems must precede copyToHost, since items may still put their values into the
// current copy.
LONG_PTR applyPage(HWND page, PageData* d, const PageDescription* description) {
    cancelSheetTooltip(d);
    if (keepsPage(page, d, 3)) {
        d->currentWindow = page;
        return PSNRET_INVALID_NOCHANGEPAGE;
    }
    applyItems(page, d, description);
    copyToHost(d);
    // Once settings have been applied they can no longer be cancelled, so the Cancel button is
    // turned into Close.
    if (Module().versionQuery == 0 && sheetVariant(d) == 0) SendMessageW(d->owner, PSM_CANCELTOCLOSE, 0, 0);
    // The applied values become the new reference, so a later revertCopies returns to this apply
    // and not to the state at opening.
    std::memcpy(referenceCopy(d), currentCopy(d), d->settingsLength);
    PostMessageW(d->owner, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
    return PSNRET_NOERROR;
}

LONG_PTR sheetNotification(HWND page, PageData* d, const PageDescription* description, const NMHDR* header) {
    switch (header->code) {
    case PSN_SETACTIVE:
        // Stores the address of the templateId word, the form descriptionOfWord turns back into a
        // description.
        d->pageItems = &description->templateId;
        d->currentWindow = page;
        cancelSheetTooltip(d);
        refreshItems(page, d, description, nullptr);
        return 0;
    case PSN_KILLACTIVE:
        cancelSheetTooltip(d);
        killActiveItems(page, d, description);
        // TRUE tells the property sheet to keep the page active, and currentWindow then stays set.
        // killActiveItems has already run by this point, even when leaving is refused.
        if (keepsPage(page, d, 2)) return TRUE;
        d->currentWindow = nullptr;
        return FALSE;
    case PSN_APPLY: return applyPage(page, d, description);
    case PSN_RESET:
    // Nothing is written back on cancel, because it is applyPage that carries the edits to the
    // host.
    case PSN_QUERYCANCEL: cancelSheetTooltip(d); return 0;
    case PSN_HELP:
        cancelSheetTooltip(d);
        sheetHelp(d, Module().versionQuery ? header->hwndFrom : page, HELP_CONTEXT,
                  static_cast<ULONG_PTR>(description->helpContextId));
        return 0;
    default: return routeNotify(page, d, header, description);
    }
}

// OK, Cancel and Apply of a page on a single-page sheet press the sheet's
// buttons; on any other page they do nothing.
void pressSheetButton(HWND page, WPARAM button) {
    PageData* d = pageDataOf(page);
    const ds::PageList* pages = d ? pageList(d) : nullptr;
    if (Module().versionQuery && pages && pages->singlePage) SendMessageW(GetParent(page), PSM_PRESSBUTTON, button, 0);
}

void pageCommand(HWND page, PageData* d, const PageDescription* description, INT id, INT code, INT value) {
    cancelSheetTooltip(d);
    // OK and Cancel end here even when pressSheetButton does nothing, so an item with one of these
    // ids is not sent the command.
    if (id == IDOK || id == IDCANCEL) {
        pressSheetButton(page, id == IDOK ? PSBTN_OK : PSBTN_CANCEL);
        return;
    }
    if (id == kApplyCommand) {
        // Here an answer of 1 lets the apply go ahead. That is the reverse of keepsPage, which
        // passes 1 as the last argument and takes 1 as a refusal.
        if (!asksConditions(page) || conditionMessage(d, 3, 0) == 1) pressSheetButton(page, PSBTN_APPLYNOW);
        return;
    }
    if (sharedCommand(page, d, description, id)) return;
    routeControlCommand(page, d, description, id, code, value);
}

// The first pass looks for a tab control item, and without one nothing is repainted. The second
// invalidates the visible controls of two item types, erasing their background.
void repaintTabItems(HWND page, PageData* d, const PageDescription* description) {
    const ItemSpan items = passItems(page, d, description);
    bool hasTab = false;
    for (DWORD i = 0; i < items.count; ++i) hasTab = hasTab || items.items[i].typeId == kTabControlType;
    if (!hasTab) return;
    for (DWORD i = 0; i < items.count; ++i) {
        if (items.items[i].typeId != 39 && items.items[i].typeId != 2) continue;
        HWND control = GetDlgItem(page, items.items[i].controlId);
        if (control && IsWindowVisible(control)) InvalidateRect(control, nullptr, TRUE);
    }
}

}  // namespace

// Creation and destruction come first because they set up and release the data the other messages
// rely on. Paint answers, such as a brush, are returned directly; notification answers go through
// DWLP_MSGRESULT.
INT_PTR CALLBACK pageDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_INITDIALOG) return initPage(page, reinterpret_cast<const PROPSHEETPAGEW*>(lParam));
    if (message == WM_DESTROY) {
        destroyPage(page);
        return 0;
    }
    PageData* d = pageDataOf(page);
    const PageDescription* description = windowDescription(page);
    if (d == nullptr || description == nullptr) return 0;
    INT_PTR painted = 0;
    if (itemPaintMessage(page, d, description, message, wParam, lParam, painted)) return painted;
    LONG_PTR helped = 0;
    // The help call's own answer is dropped: the page only reports that the message was handled.
    if (helpMessage(page, d, description, message, wParam, lParam, helped)) return TRUE;
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header == nullptr) return 0;
        if (!ownSheetPage(description)) {
            result(page, routeNotify(page, d, header, description));
            return TRUE;
        }
        result(page, sheetNotification(page, d, description, header));
        return TRUE;
    }
    case WM_COMMAND:
        pageCommand(page, d, description, LOWORD(wParam), HIWORD(wParam), 0);
        return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        cancelSheetTooltip(d);
        auto bar = reinterpret_cast<HWND>(lParam);
        // A window's standard scroll bar sends no handle, which gives id 0. The position is read
        // as signed, so a high word of 0xFFFB arrives as -5.
        routeControlCommand(page, d, description, bar ? GetDlgCtrlID(bar) : 0, LOWORD(wParam),
                            static_cast<SHORT>(HIWORD(wParam)));
        return TRUE;
    }
    case WM_USER + 1: repaintTabItems(page, d, description); return TRUE;
    default: return 0;
    }
}

}  // namespace uic
