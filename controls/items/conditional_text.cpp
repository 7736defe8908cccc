// Types 0 and 3: a static control whose text is that of the first entry
// whose condition holds. A control whose template text was empty carries a
// mark for its life and goes empty again whenever no entry holds; any other
// keeps the text it showed last, so a template text stays until a condition
// first picks another.
#include "items/builtin_types.h"

#include "controls/item_engine.h"

#include <win/user_windows.h>

#include <string_view>

namespace uic {
namespace {

constexpr char16_t kNoDefaultText[] = u"QX_NO_DF";
constexpr int kCompareLength = kTextBufferLength;

LPCWSTR noDefaultName() { return reinterpret_cast<LPCWSTR>(kNoDefaultText); }

bool hasEntries(const ItemDescription* item) { return item->entries != nullptr && item->entryCount > 0; }

void showIfDifferent(HWND control, LPCWSTR text) {
    WCHAR now[kCompareLength] = {};
    GetWindowTextW(control, now, kCompareLength);
    if (std::u16string_view(now) != std::u16string_view(text)) SetWindowTextW(control, text);
}

void followEntries(HWND control, const ItemDescription* item, PageData* d) {
    const auto* entries = static_cast<const EntryPair*>(item->entries);
    for (DWORD i = 0; hasEntries(item) && i < item->entryCount; ++i) {
        if (!evalItemCondition(entries[i].condition, d)) continue;
        LPCWSTR text =
            lookupSheetText(d, d->moduleInstance, d->resourceInstance, static_cast<UINT>(entries[i].value), 0);
        if (text) showIfDifferent(control, text);
        return;
    }
    if (GetPropW(control, noDefaultName()) != nullptr) SetWindowTextW(control, u"");
}

}  // namespace

INT conditionalTextUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (item == nullptr || d == nullptr) return 1;
    HWND control = GetDlgItem(page, item->controlId);
    if (first) {
        expandHashText(control, d);
        if (control && GetWindowTextLengthW(control) == 0 && hasEntries(item))
            SetPropW(control, noDefaultName(), reinterpret_cast<HANDLE>(1));
        return 1;
    }
    RefreshItemState(page, item, d);
    if (control) followEntries(control, item, d);
    return 1;
}

INT conditionalTextRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr) return 1;
    if (item->disableCondition != nullptr || item->hideCondition != nullptr || hasEntries(item))
        conditionalTextUpdate(page, item, d, 0);
    return 1;
}

void conditionalTextDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item) RemovePropW(GetDlgItem(page, item->controlId), noDefaultName());
}

}  // namespace uic
