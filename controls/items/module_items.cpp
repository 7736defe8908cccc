// Types 41 and 42 list the package's modules in a list box or a combo box;
// type 43 shows the printer name and type 44 the About box title, on its
// control or, without a text control, as the page's own title.
#include "items/builtin_types.h"
#include "items/module_lists.h"

#include "controls/item_engine.h"
#include "controls/pool.h"
#include "controls/sheet_services.h"

#include <win/strings.h>
#include <win/user_controls.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Fills controls of the page with texts about the driver package, from scratch on each refresh.
// The refresh handlers bring the item's state up to date, find its control, normally ask
// hostLoadsValue whether the host takes over the contents, and write them here when it does not.
// The update handlers pass to the same code except on the first pass, where they just return a
// fixed result. The list load handlers skip the question to the host and fill the control at once.
constexpr int kTitleLength = 512;
constexpr int kClassLength = 32;

void buildList(HWND control, PageData* d, ModuleListKind kind) {
    // Emptying comes first, so a second fill does not double the lines and a host without modules
    // leaves the control empty.
    SendMessageW(control, kind == ModuleListKind::comboBox ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    LONG count = 0;
    ModuleListEntry* entries = buildModuleEntries(d, &count);
    if (entries == nullptr) return;
    listModules(d, entries, count, control, kind);
    PoolFree(entries);
}

INT fillModuleList(HWND page, const ItemDescription* item, PageData* d, ModuleListKind kind) {
    if (item == nullptr || d == nullptr) return 1;
    RefreshItemState(page, item, d);
    HWND control = GetDlgItem(page, item->controlId);
    if (control == nullptr) return 1;
    // Redraw stays off while lines are added and must come back on whichever side did the loading.
    SendMessageW(control, WM_SETREDRAW, FALSE, 0);
    if (!hostLoadsValue(control, d, item)) buildList(control, d, kind);
    SendMessageW(control, WM_SETREDRAW, TRUE, 0);
    return 1;
}

// A static shows a text only with one of the text styles; pictures and
// frames do not.
bool isTextControl(HWND control) {
    WCHAR name[kClassLength] = {};
    GetClassNameW(control, name, kClassLength);
    if (lstrcmpiW(name, u"static") != 0) return true;
    // The low five bits hold the static's type, the rest are flags: 0x0102 (SS_RIGHT with
    // SS_NOTIFY) gives 2, a text, while SS_BLACKFRAME gives 4, which is none.
    const DWORD kind = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & 0x1F;
    return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP;
}

}  // namespace

INT moduleListBoxUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    return first ? 0 : fillModuleList(page, item, d, ModuleListKind::listBox);
}
INT moduleListBoxRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    return fillModuleList(page, item, d, ModuleListKind::listBox);
}
LONG_PTR moduleListBoxLoadValue(HWND control, const ItemDescription*, PageData* d, LONG_PTR) noexcept {
    if (control && d) buildList(control, d, ModuleListKind::listBox);
    return 1;
}

INT moduleComboUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    // The first pass answers 1 here, but 0 for the list box of type 41; the tests check both.
    return first ? 1 : fillModuleList(page, item, d, ModuleListKind::comboBox);
}
INT moduleComboRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    return fillModuleList(page, item, d, ModuleListKind::comboBox);
}
LONG_PTR moduleComboLoadValue(HWND control, const ItemDescription*, PageData* d, LONG_PTR) noexcept {
    if (control && d) buildList(control, d, ModuleListKind::comboBox);
    return 1;
}

INT printerNameRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr || d == nullptr) return 1;
    RefreshItemState(page, item, d);
    HWND control = GetDlgItem(page, item->controlId);
    if (control == nullptr) return 1;
    if (!hostLoadsValue(control, d, item)) {
        LPCWSTR name = printerName(d);
        // A null name clears the text rather than leaving the old one.
        SetWindowTextW(control, name ? name : u"");
    }
    return 1;
}
INT printerNameUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    return first ? 0 : printerNameRefresh(page, item, d);
}

INT aboutCaptionRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr || d == nullptr) return 1;
    HWND control = item->controlId != -1 ? GetDlgItem(page, item->controlId) : nullptr;
    if (control) RefreshItemState(page, item, d);
    auto* text = static_cast<WCHAR*>(PoolAlloc(sizeof(WCHAR) * kTitleLength));
    // Without memory the result is 0 and both titles stay as they were.
    if (text == nullptr) return 0;
    LPCWSTR title = secondCaption(d);
    int n = 0;
    // Copies at most 511 units to leave room for the NUL; a null title gives an empty text.
    for (; title && n < kTitleLength - 1 && title[n]; ++n) text[n] = title[n];
    text[n] = 0;
    if (control && isTextControl(control)) {
        if (!hostLoadsValue(control, d, item)) SetWindowTextW(control, text);
    } else {
        // Reached for id -1, a missing control, or a picture or frame; the host is not asked here.
        SetWindowTextW(page, text);
    }
    PoolFree(text);
    return 1;
}
INT aboutCaptionUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    return first ? 0 : aboutCaptionRefresh(page, item, d);
}

}  // namespace uic
