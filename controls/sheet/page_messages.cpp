// Messages pages and triggered dialogs handle alike.
#include "sheet/page_messages.h"

#include "controls/dialog_templates.h"
#include "controls/html_help.h"
#include "controls/html_item.h"
#include "controls/item_engine.h"
#include "controls/module_frame.h"
#include "controls/rtl_layout.h"
#include "items/builtin_types.h"

#include <win/help.h>
#include <win/user_dialogs.h>
#include <win/user_drawing.h>
#include <win/user_input.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Returns the first item of the pass that claims the control, so item order decides when several
// would. Null means the control belongs to no item.
const ItemDescription* ownerOf(HWND page, PageData* d, const PageDescription* description, INT controlId) {
    const ItemSpan items = passItems(page, d, description);
    for (DWORD i = 0; i < items.count; ++i)
        if (itemOwnsControl(&items.items[i], d, controlId)) return &items.items[i];
    return nullptr;
}

// Restoring defaults can leave the focus on a control that is now disabled or hidden, or on none.
// sharedCommand then moves it to the Defaults button so the keyboard keeps working.
bool focusUsable(HWND window) {
    HWND focus = GetFocus();
    return focus && IsWindowEnabled(focus) && IsWindowVisible(focus);
}

ULONG_PTR helpPairs(const PageDescription* description) {
    return reinterpret_cast<ULONG_PTR>(description ? description->helpPairs : nullptr);
}

}  // namespace

// The window's own property is tried first, then that of the top-level window above it. The tag is
// checked in both cases because sheetPageData returns the property unchecked.
PageData* pageDataOf(HWND window) noexcept {
    auto* own = static_cast<PageData*>(GetPropW(window, reinterpret_cast<LPCWSTR>(kPageDataProperty)));
    if (own && own->tag == kPageDataTag) return own;
    PageData* d = sheetPageData(window);
    return d && d->tag == kPageDataTag ? d : nullptr;
}

bool asksConditions(HWND window) noexcept {
    SheetBlockLock block(window);
    return !block || (block->options & kOptionMessages) != 0;
}

// The focused item's context wins, then the page's, then 0. An item with context 0 on a page with
// context 120 therefore asks for 120.
LONG_PTR helpForFocusedItem(PageData* d, HWND page, const PageDescription* description) noexcept {
    if (d == nullptr) return 0;
    HWND focus = GetFocus();
    const ItemDescription* item = focus ? ownerOf(page, d, description, GetDlgCtrlID(focus)) : nullptr;
    LONG context = item ? item->helpContextId : 0;
    if (context == 0 && description) context = description->helpContextId;
    return sheetHelp(d, page, HELP_CONTEXT, static_cast<ULONG_PTR>(context));
}

void routeControlCommand(HWND window, PageData* d, const PageDescription* description, INT id, INT code,
                         INT value) noexcept {
    routeCommand(window, d, id, code, value, description);
}

bool sharedCommand(HWND window, PageData* d, const PageDescription* description, INT id) noexcept {
    switch (id) {
    case kDefaultsButton:
        // The items are reloaded only when restoreDefaults reports success, since otherwise their
        // controls need no new values.
        if (restoreDefaults(window, d, description)) reloadItems(window, d, description);
        if (!focusUsable(window)) SetFocus(GetDlgItem(window, kDefaultsButton));
        return true;
    case kAboutCommand: {
        // Without the template nothing opens.
        TemplateCopy copy;
        LoadTemplateCopy(&copy, d->resourceInstance, u"AboutBox", 0);
        if (copy.dialogTemplate)
            DialogBoxIndirectParamW(d->resourceInstance, copy.dialogTemplate, d->owner, &uiAboutDlgProc,
                                    reinterpret_cast<LPARAM>(d));
        // This also runs when no template was loaded. The box is modal, so by now it has closed
        // and no longer needs the template.
        FreeTemplateCopy(&copy);
        return true;
    }
    case kHelpCommand: helpForFocusedItem(d, window, description); return true;
    default: return false;
    }
}

bool itemPaintMessage(HWND window, PageData* d, const PageDescription* description, UINT message, WPARAM wParam,
                      LPARAM lParam, INT_PTR& result) noexcept {
    switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
        const INT id = static_cast<INT>(wParam);
        const ItemDescription* item = ownerOf(window, d, description, id);
        // The message still counts as handled, but result keeps the value the caller gave it;
        // pageDialogProc starts with 0.
        if (item == nullptr) return true;
        result = message == WM_DRAWITEM
                     ? itemDraw(window, item, d, id, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))
                     : itemMeasure(window, item, d, id, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
        // Colour messages carry the control's window in lParam instead of its id in wParam, so the
        // id is read from the window. A result of 0 leaves the colours to the dialog's default
        // handling.
        const ItemDescription* item = ownerOf(window, d, description, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
        result = item ? reinterpret_cast<INT_PTR>(itemCtlColor(window, item, d, reinterpret_cast<HDC>(wParam), message))
                      : 0;
        return true;
    }
    default: return false;
    }
}

bool helpMessage(HWND window, PageData* d, const PageDescription* description, UINT message, WPARAM wParam,
                 LPARAM lParam, LONG_PTR& answer) noexcept {
    // A nonzero versionQuery selects help by control through the page's help pairs; zero selects
    // the focused item's context. The test for message 0 below keeps an unset helpMessage from
    // matching WM_NULL.
    const bool query = Module().versionQuery != 0;
    // A Browse dialog's Help button asks its owner for the item's context.
    if (message != 0 && message == Module().helpMessage) {
        const DWORD context = browseHelpContext();
        answer = context != 0 ? sheetHelp(d, window, HELP_CONTEXT, context) : 0;
        return true;
    }
    switch (message) {
    case WM_HELP: {
        cancelSheetTooltip(d);
        const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
        // Without a HELPINFO there is no control to look up in the pairs, so the focused item's
        // context is used even when query is set.
        if (query && info)
            answer = sheetHelp(d, static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, helpPairs(description));
        else
            answer = helpForFocusedItem(d, window, description);
        return true;
    }
    // An lParam of -1 marks a menu asked for from the keyboard, and the key states then single out
    // Shift+F10. If no window upward carries a sheet block, the message goes on as an ordinary
    // help request.
    case WM_CONTEXTMENU:
        // Shift+F10 asks the sheet for its popup, as its system command.
        if (lParam == -1 && (GetKeyState(VK_SHIFT) & 0x8000) && (GetKeyState(VK_F10) & 0x8000)) {
            if (HWND holder = sheetBlockHolder(window)) {
                // The sheet takes over on this path, so no help is opened and answer keeps the
                // caller's value.
                SendMessageW(holder, WM_SYSCOMMAND, SC_KEYMENU, 0);
                return true;
            }
        }
        answer = query ? sheetHelp(d, reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, helpPairs(description))
                       : helpForFocusedItem(d, window, description);
        return true;
    case WM_KEYDOWN:
        // With query set, F1 is left to WM_HELP; handling the key here as well would ask for help
        // twice.
        if (query || wParam != VK_F1) return false;
        answer = helpForFocusedItem(d, window, description);
        return true;
    default: return false;
    }
}

// Mirroring comes before the controls are made and happens even without a description. Everything
// after it needs the description's items and template.
void prepareControls(HWND window, PageData* d, const PageDescription* description, bool dialog) noexcept {
    {
        // The inner scope ends the lookup before any control is created.
        RtlLookup lookup(window);
        if (lookup.state()) {
            if (dialog) MirrorDialogFrame(lookup.state(), window);
            else MirrorSheetFrame(lookup.state(), window);
        }
    }
    if (description == nullptr) return;
    // The HTML host library registers the class an HTML item's control is
    // made of: it loads before the first page or dialog holding one makes
    // its controls, and not before.
    for (DWORD i = 0; description->items && i < description->itemCount; ++i)
        if (description->items[i].typeId == kHtmlItemType) {
            // One HTML item is enough to need the library, so the search stops at the first.
            LoadHtmlHost();
            break;
        }
    CreateTemplateControls(window, MAKEINTRESOURCEW(description->templateId & 0xFFFF), d->resourceInstance, d,
                           description);
}

}  // namespace uic
