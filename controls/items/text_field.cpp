// Type 8: an edit control over a text setting of `settingWords` words. The
// longest text is told by the digits before the first ";" of entry 0's
// string, and never passes the setting; typing stores at once.
#include "items/builtin_types.h"

#include "controls/item_engine.h"
#include "controls/pool.h"

#include <win/user_dialogs.h>
#include <win/user_windows.h>

#include <algorithm>
#include <cstring>

namespace uic {
namespace {

// Units of the setting, the terminator included.
LONG settingUnits(const ItemDescription* item) { return item->settingWords > 0 ? 2 * item->settingWords : 0; }

// m: the units the edit may hold with its terminator.
LONG maxUnits(const ItemDescription* item, PageData* d) {
    const LONG whole = settingUnits(item);
    // Without an entry there is no length string, and the whole setting is the limit.
    const auto* entries = item->entryCount > 0 ? static_cast<const EntryPair*>(item->entries) : nullptr;
    if (entries == nullptr) return whole;
    LPCWSTR text = lookupSheetText(d, d->moduleInstance, d->resourceInstance, static_cast<UINT>(entries[0].value), 0);
    if (text == nullptr) return whole;
    // Checks the first character before parsing, since a text without digits would otherwise count
    // as a length. The complaint names the string and the field stays usable.
    if (*text < u'0' || *text > u'9') {
        reportBadHostString(static_cast<UINT>(entries[0].value), u"gives no length",
                            u"the field takes the whole setting");
        return whole;
    }
    const DWORD digits = parseNumber(&text, u';');
    // "20;" gives 20 + 1 = 21 units, while in a setting of 22 units "50;" gives 22. Capping the
    // number at 0x7FFFFFFE first keeps the added terminator within a LONG.
    return std::min<LONG>(static_cast<LONG>(std::min<DWORD>(digits, 0x7FFFFFFE)) + 1, whole);
}

// The setting's units in a copy, or null when it passes the copies' end.
WCHAR* textIn(PageData* d, const ItemDescription* item, bool reference) {
    // An item without a setting or without a size has no text to point at; callers take null as
    // nothing to load, store or compare.
    if (item->settingCode == kNoSetting || item->settingWords <= 0) return nullptr;
    const ItemSettingPlace place = itemSettingAddress(d, item, reference ? referenceCopy(d) : nullptr);
    // The cast drops const just to share one return type. The reference text is for comparing and
    // must not be written through this pointer.
    BYTE* at = reference ? const_cast<BYTE*>(place.source) : place.current;
    return reinterpret_cast<WCHAR*>(at);
}

// Length within `units`; an unterminated text counts them all.
LONG boundedLength(const WCHAR* text, LONG units) {
    LONG n = 0;
    while (n < units && text[n] != 0) ++n;
    return n;
}

// Compares up to each side's terminator or bound. Whatever lies behind the terminator does not
// count, so old remains in a setting are no difference.
bool sameText(const WCHAR* a, LONG aUnits, const WCHAR* b, LONG bUnits) {
    const LONG n = boundedLength(a, aUnits);
    return n == boundedLength(b, bUnits) && std::memcmp(a, b, static_cast<size_t>(n) * sizeof(WCHAR)) == 0;
}

// The edit's text, at most m - 1 units and terminated, in a pool buffer.
struct EditText {
    // Stays null when m is 0 or the pool has no memory, and users have to test it before reading.
    // With m = 0 the object reads nothing from the edit and can own a buffer assigned later, as
    // loadText does.
    WCHAR* units = nullptr;
    LONG length = 0;
    EditText(HWND edit, LONG m) {
        if (m <= 0) return;
        units = static_cast<WCHAR*>(PoolAlloc(static_cast<SIZE_T>(m) * sizeof(WCHAR)));
        if (units == nullptr) return;
        units[0] = 0;
        // The count includes the terminator, so m = 21 reads at most 20 characters.
        length = GetWindowTextW(edit, units, m);
    }
    ~EditText() { PoolFree(units); }
    // A copy would free the same pool buffer a second time.
    EditText(const EditText&) = delete;
    EditText& operator=(const EditText&) = delete;
};

// Shows the setting in the edit without storing it again. kLoadingItem is set around the work
// because changing the text makes the edit send EN_UPDATE, which storeText then turns away.
LONG_PTR loadText(HWND edit, const ItemDescription* item, PageData* d, LONG_PTR result) {
    WCHAR* setting = textIn(d, item, false);
    const LONG m = maxUnits(item, d);
    if (edit == nullptr || setting == nullptr || m <= 0) return result;
    // Remembers whether the flag was already set, so a load within another load does not end the
    // outer one's protection.
    const DWORD saved = d->flags & kLoadingItem;
    d->flags |= kLoadingItem;
    // Never 0: that would lift the limit altogether.
    SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(std::max<LONG>(m - 1, 1)), 0);
    const EditText shown(edit, m);
    // Writes just a differing text; setting an equal one again would lose the user's caret and
    // selection.
    if (shown.units != nullptr && !sameText(shown.units, m, setting, m)) {
        EditText wanted(edit, 0);
        wanted.units = static_cast<WCHAR*>(PoolAlloc(static_cast<SIZE_T>(m) * sizeof(WCHAR)));
        if (wanted.units != nullptr) {
            // Stops at m - 1 units, which leaves room for the terminator even when the setting has
            // none.
            wanted.length = boundedLength(setting, m - 1);
            std::memcpy(wanted.units, setting, static_cast<size_t>(wanted.length) * sizeof(WCHAR));
            wanted.units[wanted.length] = 0;
            SetWindowTextW(edit, wanted.units);
            const WCHAR* slash = std::find(wanted.units, wanted.units + wanted.length, u'\\');
            const bool hasSlash = slash != wanted.units + wanted.length;
            // For "lp\office" the selection runs from 2 to the end, as -1 means the end. Without a
            // backslash the caret goes to the start with nothing selected.
            const WPARAM from = hasSlash ? static_cast<WPARAM>(slash - wanted.units) : 0;
            SendMessageW(edit, EM_SETSEL, from, hasSlash ? -1 : 0);
        }
    }
    d->flags = (d->flags & ~kLoadingItem) | saved;
    return result;
}

// Stores what was typed: 1 for a changed setting, 0 for an equal text, and the caller's `result`
// when the call is not a keystroke of this item. It wants EN_UPDATE from the item's own control,
// outside a load.
LONG_PTR storeText(HWND edit, const ItemDescription* item, PageData* d, LONG_PTR code, INT sender,
                   LONG_PTR result) {
    if (code != EN_UPDATE || sender != item->controlId || (d->flags & kLoadingItem) != 0) return result;
    if (edit == nullptr || SendMessageW(edit, EM_GETMODIFY, 0, 0) == 0) return result;
    WCHAR* setting = textIn(d, item, false);
    const LONG m = maxUnits(item, d);
    if (setting == nullptr || m <= 0) return result;
    const EditText typed(edit, m);
    if (typed.units == nullptr) return result;
    // Cleared before the comparison, so an equal text uses up the mark as well and the next
    // EN_UPDATE without an edit is ignored.
    SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
    if (sameText(typed.units, m, setting, m)) return 0;
    // Zeroing first leaves nothing of a longer old text behind a shorter one, and copying at most
    // m - 1 units keeps the last one as terminator.
    std::memset(setting, 0, static_cast<size_t>(m) * sizeof(WCHAR));
    std::memcpy(setting, typed.units, static_cast<size_t>(std::min(typed.length, m - 1)) * sizeof(WCHAR));
    d->flags |= kChangedThisPass;
    return 1;
}

}  // namespace

// The first update has nothing to prepare. Later ones refresh the state and load the text, unless
// the host does that itself.
INT textFieldUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (item == nullptr || d == nullptr || first) return 1;
    RefreshItemState(page, item, d);
    HWND edit = GetDlgItem(page, item->controlId);
    if (!hostLoadsValue(edit, d, item)) loadText(edit, item, d, 0);
    return 1;
}

INT textFieldRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    return textFieldUpdate(page, item, d, 0);
}

INT textFieldCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                     INT thumbPosition) noexcept {
    if (item == nullptr || d == nullptr || controlId != item->controlId) return 0;
    HWND edit = GetDlgItem(page, controlId);
    if (item->eventId <= 0) return static_cast<INT>(storeText(edit, item, d, notification, controlId, 0));
    // The event data is a single LONG with the sender's id, the form in which textFieldStoreValue
    // reads it.
    LONG word = controlId;
    const LONG_PTR answer = raiseOwnEvent(edit, d, item, IE_VALUECHANGED, notification, &word);
    if (answer != 0) d->flags |= kChangedThisPass;
    return static_cast<INT>(answer);
}

// Works in phase 0; other phases return 1 and touch nothing. In phase 0 the answer is 1 just when
// the setting was changed, and an empty default clears a filled setting.
INT textFieldSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept {
    if (phase != 0) return 1;
    if (item == nullptr || d == nullptr || item->settingCode == kNoSetting || item->resetsToDefault == 0) return 0;
    const ItemSettingPlace place = itemSettingAddress(d, item, static_cast<const BYTE*>(source));
    if (place.source == nullptr || place.current == nullptr) return 0;
    const LONG units = settingUnits(item);
    const auto* from = reinterpret_cast<const WCHAR*>(place.source);
    auto* to = reinterpret_cast<WCHAR*>(place.current);
    const LONG fromLength = boundedLength(from, units);
    if (fromLength == 0) {
        if (boundedLength(to, units) == 0) return 0;
        std::memset(to, 0, static_cast<size_t>(units) * sizeof(WCHAR));
        return 1;
    }
    if (sameText(from, units, to, units)) return 0;
    std::memset(to, 0, static_cast<size_t>(units) * sizeof(WCHAR));
    // Uses the whole setting, not the entry's length: of 22 units at most 21 are copied, so the
    // last stays 0.
    std::memcpy(to, from, static_cast<size_t>(std::min(fromLength, units - 1)) * sizeof(WCHAR));
    return 1;
}

// The watched settings are asked first. After that the current text is compared with the reference
// copy, and a setting missing from either copy asks for no refresh.
BOOL textFieldNeedsRefresh(const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr || d == nullptr) return FALSE;
    if (watchListDiffers(item, d)) return TRUE;
    const WCHAR* now = textIn(d, item, false);
    const WCHAR* before = textIn(d, item, true);
    if (now == nullptr || before == nullptr) return FALSE;
    const LONG units = settingUnits(item);
    return sameText(now, units, before, units) ? FALSE : TRUE;
}

LONG_PTR textFieldLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept {
    if (item == nullptr || d == nullptr) return result;
    return loadText(control, item, d, result);
}

LONG_PTR textFieldStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                             LONG_PTR result) noexcept {
    if (item == nullptr || d == nullptr) return result;
    // Without event data the item counts as its own sender, so the check of the id in storeText
    // passes.
    const INT sender = eventData ? *static_cast<const LONG*>(eventData) : item->controlId;
    return storeText(control, item, d, value, sender, result);
}

}  // namespace uic
