// Type 46: a hyperlink whose colours, underlining and target come from the
// host's item description; a click reported by the control opens it.
#include "items/builtin_types.h"

#include "controls/control_frame.h"
#include "controls/hyperlink.h"
#include "controls/item_engine.h"
#include "controls/module_frame.h"

#include <win/user_windows.h>

namespace uic {
namespace {

// Connects a hyperlink control to its item description on a page. The first update expands the
// control's text and reads colours, hover settings and target into the control's data; later ones
// only refresh its state, or disable it when Module().versionQuery is not set. NM_CLICK from the
// control comes back through hyperlinkItemNotify, which opens the link. The class must be
// registered before the page's controls are created.
const EntryPair* entriesOf(const ItemDescription* item) {
    return item->entries && item->entryCount > 0 ? static_cast<const EntryPair*>(item->entries) : nullptr;
}

// "normal,visited,hover,hoverEnabled,underlineMode;" in the host's texts.
void configure(HWND control, HyperlinkData* c, const ItemDescription* item, PageData* d) {
    const EntryPair* e = entriesOf(item);
    if (e == nullptr) return;
    LPCWSTR at = loadSheetText(d, d->moduleInstance, static_cast<UINT>(e[0].value), 0);
    // The calls share one position in the text, so their order is the order of the fields.
    // "9,112,113,1,2;" gives normal 9, visited 112, hover 113, hover enabled and underline mode 2.
    c->normalColor = static_cast<INT>(parseNumber(&at, u','));
    c->visitedColor = static_cast<INT>(parseNumber(&at, u','));
    c->hoverColor = static_cast<INT>(parseNumber(&at, u','));
    c->hoverEnabled = static_cast<INT>(parseNumber(&at, u','));
    c->underlineMode = static_cast<INT>(parseNumber(&at, u';'));
    // The second entry is optional; without it the target set when the control was created stays.
    if (item->entryCount >= 2) {
        LPCWSTR target = lookupSheetText(d, d->moduleInstance, d->resourceInstance, static_cast<UINT>(e[1].value), 0);
        setLinkString(&c->target, target);
    }
    InvalidateRect(control, nullptr, FALSE);
}

}  // namespace

INT hyperlinkItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (item == nullptr || d == nullptr) return 0;
    HWND control = GetDlgItem(page, item->controlId);
    HyperlinkData* c = control ? hyperlinkData(control) : nullptr;
    // Returns 0 when the page has no such control or the control carries no hyperlink data, for
    // instance because it is of another class.
    if (c == nullptr) return 0;
    if (first) {
        expandHashText(control, d);
        configure(control, c, item, d);
    } else if (Module().versionQuery) {
        RefreshItemState(page, item, d);
    } else {
        // Matches the window procedure, which ignores pointer and keys in this state.
        EnableWindow(control, FALSE);
    }
    return 1;
}

INT hyperlinkItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    return hyperlinkItemUpdate(page, item, d, 0);
}

INT hyperlinkItemNotify(HWND page, const ItemDescription* item, PageData*, const NMHDR* header) noexcept {
    // Other notifications are left alone, and the result is 1 in either case.
    if (header != nullptr && header->code == static_cast<UINT>(NM_CLICK) && item != nullptr) {
        HWND control = GetDlgItem(page, item->controlId);
        if (control) openHyperlink(control);
    }
    return 1;
}

BOOL registerHyperlink(HINSTANCE instance, LPCWSTR prefix) noexcept {
    // The result of the registration is not passed on: this returns 1 either way, so callers
    // cannot read success from it.
    registerControlClass(instance, prefix, kHyperlinkSuffix, &hyperlinkProc);
    return 1;
}
BOOL unregisterHyperlink(HINSTANCE instance, LPCWSTR prefix) noexcept {
    unregisterControlClass(instance, prefix, kHyperlinkSuffix);
    return 1;
}

}  // namespace uic
