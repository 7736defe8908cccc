// The file-name item (type 10): a text setting shown in an edit, with a
// Browse button beside it that runs the system's Open or Save As dialog
// configured from the item's four entry texts; and the hook a host may give
// its own file dialogs so the default extension follows the chosen type.
#include "items/builtin_types.h"

#include "controls/item_engine.h"
#include "controls/legacy_look.h"
#include "controls/module_frame.h"

#include <win/commdlg.h>
#include <win/help.h>
#include <win/memory.h>
#include <win/strings.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace uic {
namespace {

constexpr LONG kDefaultCapacity = 260;
// Counts the terminator, so a path from the dialog has at most 255 characters even where the
// setting has room for more.
constexpr LONG kBrowseFileChars = 256;
// The text limit the edit gets when it is about to be hidden or disabled. A load later in the same
// update replaces it with the item's own limit.
constexpr WPARAM kHiddenLimit = 259;
constexpr DWORD kBrowseFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_PATHMUSTEXIST;
constexpr int kFileTypeList = 1136;
constexpr size_t kMaxFilterChars = 32768;  // a filter list never runs longer
constexpr char16_t kDialogDataProperty[] = u"TLVXOFN";
constexpr char16_t kExtensionProperty[] = u"TLVXOFNEXT";
// Includes the terminator; a longer extension is cut to 63 characters.
constexpr size_t kExtensionChars = 64;

// Kept with a hooked dialog: the extension the hook set, and the caller's
// own, put back when the dialog goes so no pointer outlives it.
struct HookedExtension {
    // Borrowed from the caller's OPENFILENAMEW and never freed here.
    LPCWSTR original;
    WCHAR text[kExtensionChars];
};

// The help context of the Browse dialog that is open, 0 none.
DWORD browseHelpId = 0;

LPCWSTR prop(const char16_t* name) { return reinterpret_cast<LPCWSTR>(name); }

const EntryPair* entryList(const ItemDescription* item) { return static_cast<const EntryPair*>(item->entries); }

// Capacity in characters with the terminator, two for each setting word: 130 words give 260
// characters, or 520 bytes. A count of 0 or 1 selects the default.
LONG capacityOf(const ItemDescription* item) { return item->settingWords < 2 ? kDefaultCapacity : 2 * item->settingWords; }

LPCWSTR entryText(PageData* d, const ItemDescription* item, DWORD entry, int slot) {
    if (item->entries == nullptr || item->entryCount <= entry) return nullptr;
    return lookupSheetText(d, d->moduleInstance, d->resourceInstance, static_cast<UINT>(entryList(item)[entry].value),
                           slot);
}

// The most characters (with the terminator) of the edit and the setting.
LONG maximumLength(PageData* d, const ItemDescription* item) {
    const LONG capacity = capacityOf(item);
    // The first entry's text starts with the longest length allowed, ended by a semicolon. Without
    // that text the capacity alone is the limit.
    LPCWSTR text = entryText(d, item, 0, 0);
    if (text == nullptr) return capacity;
    const DWORD digits = parseNumber(&text, u';');
    // One is added for the terminator, in 64 bits so that the largest DWORD does not wrap to 0. A
    // length of 100 gives 101, while 500 with a capacity of 260 gives 260, so the result never
    // exceeds what settingText has checked.
    return static_cast<LONG>(std::min<unsigned long long>(static_cast<unsigned long long>(digits) + 1, capacity));
}

// The setting's text in a copy, only when the whole capacity lies inside.
WCHAR* settingText(PageData* d, const ItemDescription* item, const BYTE* source = nullptr, bool fromSource = false) {
    // Returns a pointer straight into the settings block and not a duplicate, so writing through
    // it changes the setting. With fromSource it gives the item's place in the source block, held
    // to the same length.
    const ItemSettingPlace at = itemSettingAddress(d, item, source);
    if (at.offset < 0) return nullptr;
    // Worked out in bytes and in 64 bits. An offset of 40 with 260 characters ends at 560, so a
    // block of 560 bytes passes and one of 559 is refused.
    const unsigned long long end = static_cast<unsigned long long>(at.offset) + 2ull * capacityOf(item);
    if (end > d->settingsLength) return nullptr;
    BYTE* base = fromSource ? const_cast<BYTE*>(at.source) : at.current;
    return reinterpret_cast<WCHAR*>(base);
}

// Stops at limit when there is no terminator, so a completely filled setting is not read past its
// end. The limit must not be negative, as the cast would make it huge.
size_t textLength(const WCHAR* s, LONG limit) {
    size_t n = 0;
    while (n < static_cast<size_t>(limit) && s[n]) ++n;
    return n;
}

HWND editOf(HWND page, const ItemDescription* item) { return GetDlgItem(page, item->controlId); }
// The Browse button must have the id right after the edit's. The ownership test and the store
// handler rely on the same rule.
HWND buttonOf(HWND page, const ItemDescription* item) { return GetDlgItem(page, item->controlId + 1); }

// A missing condition counts as not holding, so such an item is shown and enabled.
bool holds(ConditionWord condition, PageData* d) { return condition != nullptr && evalItemCondition(condition, d); }

void showBoth(HWND edit, HWND button, int show, PageData* d) {
    showItemWindow(edit, show, d);
    if (button) showItemWindow(button, show, d);
}
void enableBoth(HWND edit, HWND button, BOOL on) {
    enableItemWindow(edit, on);
    if (button) enableItemWindow(button, on);
}

// Each event goes out at every update while its state applies.
void visibilityStep(HWND page, const ItemDescription* item, PageData* d) {
    HWND edit = editOf(page, item), button = buttonOf(page, item);
    if (edit == nullptr) return;
    if (holds(item->hideCondition, d)) {
        raiseOwnEvent(edit, d, item, IE_HIDDEN);
        if (isWindowShown(edit)) {
            // Sent only on the change from shown to hidden. Because fileNameUpdate runs this step
            // before loading, a load that follows sets the limit again.
            SendMessageW(edit, EM_LIMITTEXT, kHiddenLimit, 0);
            showBoth(edit, button, SW_HIDE, d);
        }
    } else {
        raiseOwnEvent(edit, d, item, IE_SHOWN);
        if (!isWindowShown(edit)) showBoth(edit, button, SW_SHOWNORMAL, d);
    }
    // The lock is tested before the item's own condition, so a locked control stays disabled even
    // when disableCondition does not hold.
    if (isControlLocked(d, item->controlId)) {
        raiseOwnEvent(edit, d, item, IE_DISABLED);
        enableBoth(edit, button, FALSE);
    } else if (holds(item->disableCondition, d)) {
        raiseOwnEvent(edit, d, item, IE_DISABLED);
        if (IsWindowEnabled(edit)) {
            SendMessageW(edit, EM_LIMITTEXT, kHiddenLimit, 0);
            enableBoth(edit, button, FALSE);
        }
    } else {
        raiseOwnEvent(edit, d, item, IE_ENABLED);
        if (!IsWindowEnabled(edit)) enableBoth(edit, button, TRUE);
    }
}

// Leaves kLoadingItem set, also on the early return, and the caller has to clear it. Setting the
// text can make the edit send EN_UPDATE, and fileNameStoreValue ignores such notifications while
// the flag is set; otherwise a load could be written back as if typed.
void load(HWND edit, const ItemDescription* item, PageData* d) {
    d->flags |= kLoadingItem;
    const LONG m = maximumLength(d, item);
    // The length m counts the terminator, but the edit's limit does not.
    SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(m - 1), 0);
    const WCHAR* setting = settingText(d, item);
    if (setting == nullptr) return;
    std::u16string shown(static_cast<size_t>(m), u'\0');
    const int got = GetWindowTextW(edit, shown.data(), m);
    shown.resize(static_cast<size_t>(std::max(got, 0)));
    const std::u16string wanted(setting, textLength(setting, m - 1));
    // An equal text is not set again, as that would reset the caret and selection while the user
    // is typing. If either text is empty it is set regardless.
    if (shown != wanted || shown.empty() || wanted.empty()) SetWindowTextW(edit, wanted.c_str());
}

// The edit's text into the setting; 1 when the setting changed.
LONG storeText(HWND edit, const ItemDescription* item, PageData* d, LONG_PTR result) {
    WCHAR* setting = settingText(d, item);
    // With no valid place for the setting nothing is written, and the caller's result passes
    // through.
    if (setting == nullptr) return static_cast<LONG>(result);
    const LONG m = maximumLength(d, item);
    std::u16string typed(static_cast<size_t>(m), u'\0');
    const int got = GetWindowTextW(edit, typed.data(), m);
    typed.resize(static_cast<size_t>(std::clamp(got, 0, m - 1)));
    // Cleared before the comparison, so it happens for an unchanged text too. A later EN_UPDATE is
    // then stored only if the user has edited again.
    SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
    if (typed == std::u16string(setting, textLength(setting, m - 1))) return 0;
    // Clearing all m characters removes the tail of a longer old text and supplies the terminator,
    // since typed has at most m - 1 characters.
    std::fill(setting, setting + m, WCHAR{0});
    std::copy(typed.begin(), typed.end(), setting);
    d->flags |= kChangedThisPass;
    return 1;
}

// A list whose last character is its separator: every separator becomes a
// NUL, and two more end the list.
std::u16string separatedList(LPCWSTR text) {
    // The text chooses its own separator by ending in it: "Text|*.txt|" becomes Text, NUL, *.txt,
    // NUL and then the two closing NULs. A text that does not end in its separator would lose each
    // occurrence of its last character.
    std::u16string list = text ? std::u16string(text) : std::u16string();
    if (!list.empty()) {
        const char16_t separator = list.back();
        std::replace(list.begin(), list.end(), separator, u'\0');
    }
    // Added for a missing text as well, so the first character can always be read and a NUL there
    // means an empty list.
    list.push_back(u'\0');
    list.push_back(u'\0');
    return list;
}

struct BrowseTexts {
    DWORD mode = 0;
    DWORD helpId = 0;
    std::u16string title;
    std::u16string extension;
    std::u16string filter;
};

BrowseTexts browseTexts(PageData* d, const ItemDescription* item) {
    BrowseTexts t;
    LPCWSTR first = entryText(d, item, 1, 0);
    if (first) {
        // Each parseNumber call moves the pointer on, so the order of the reads is fixed:
        // "1,500,Save as" gives mode 1, help id 500 and the title "Save as". Without this text the
        // mode stays 0, which opens the Open dialog.
        LPCWSTR at = first;
        t.mode = parseNumber(&at, u',');
        t.helpId = parseNumber(&at, u',');
        t.title = at;
    }
    t.extension = separatedList(entryText(d, item, 2, 1));
    t.filter = separatedList(entryText(d, item, 3, 2));
    return t;
}

// An empty edit opens the older dialog on "*." and the default extension,
// in lower case, so that it lists the files of that kind.
void startPattern(WCHAR (&file)[kBrowseFileChars], const std::u16string& extensions) {
    // Built from c_str() so that it ends at the first NUL; only the first extension of the list
    // goes into the pattern. "TXT" gives "*.txt".
    const std::u16string first(extensions.c_str());
    const std::u16string pattern = u"*." + first;
    const size_t n = std::min(pattern.size(), static_cast<size_t>(kBrowseFileChars - 1));
    std::copy(pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(n), file);
    file[n] = 0;
    CharLowerBuffW(file, static_cast<DWORD>(n));
}

BOOL runBrowse(HWND page, HWND edit, const ItemDescription* item, PageData* d) {
    // All four entries are needed: the length limit, the mode with help id and title, the
    // extensions, and the filter list.
    if (item->entries == nullptr || item->entryCount < 4) return FALSE;
    const BrowseTexts t = browseTexts(d, item);
    WCHAR file[kBrowseFileChars] = {};
    GetWindowTextW(edit, file, kBrowseFileChars);
    if (file[0] == 0 && Module().versionQuery == 0) startPattern(file, t.extension);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    const bool child = (GetWindowLongW(page, GWL_STYLE) & WS_CHILD) != 0;
    // A modal dialog disables its owner while it is open, so a page that is a child window names
    // its parent instead of itself.
    ofn.hwndOwner = child ? GetParent(page) : page;
    // The structure only points into t and file, so both must stay alive and unchanged until the
    // dialog returns. An empty list is passed as null.
    ofn.lpstrFilter = t.filter[0] ? t.filter.c_str() : nullptr;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    // Holds the dialog to the smaller of the local buffer and the setting: a maximum of 101 gives
    // 101, one of 260 gives 256.
    ofn.nMaxFile = static_cast<DWORD>(std::min<LONG>(maximumLength(d, item), kBrowseFileChars));
    ofn.lpstrTitle = t.title.c_str();
    ofn.Flags = kBrowseFlags;
    ofn.lpstrDefExt = t.extension[0] ? t.extension.c_str() : nullptr;
    browseHelpId = t.helpId;
    // With the legacy look the file dialog gets it through this thread's
    // hook, made with the module that made the page.
    const bool legacy = Module().legacyLook == 1;
    if (legacy) InstallDialogHook(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(page, GWLP_HINSTANCE)));
    // Only mode 1 saves; every other value opens.
    const BOOL chosen = t.mode == 1 ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    // The hook and the help id are taken back before the result is looked at, so a cancelled
    // dialog leaves neither behind.
    if (legacy) RemoveDialogHook();
    browseHelpId = 0;
    if (!chosen) return FALSE;
    SetWindowTextW(edit, file);
    const WCHAR* slash = std::find(file, file + textLength(file, kBrowseFileChars), u'\\');
    // Without a backslash the search ends on the terminator and from becomes -1, so nothing is
    // selected. For "C:\a\b.txt" it is 2, and the selection runs from the first backslash to the
    // end of the text.
    const LONG from = slash[0] == u'\\' ? static_cast<LONG>(slash - file) : -1;
    if (from >= 0) SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(from), -1);
    return chosen;
}

// The pattern of the n-th filter pair, or null.
LPCWSTR nthPattern(LPCWSTR filter, LRESULT n) {
    // A list with no selection reports -1, which ends here as no pattern.
    if (filter == nullptr || n < 0) return nullptr;
    size_t at = 0;
    // Filters are pairs of description and pattern, each ended by a NUL, with an empty string
    // after the last. In Text, *.txt, All, *.* the index 1 gives "*.*". A description with no
    // pattern after it ends the search with null.
    for (LRESULT pair = 0; at < kMaxFilterChars && filter[at]; ++pair) {
        while (at < kMaxFilterChars && filter[at]) ++at;  // the description
        if (++at >= kMaxFilterChars || filter[at] == 0) return nullptr;
        if (pair == n) return filter + at;
        while (at < kMaxFilterChars && filter[at]) ++at;  // the pattern
        ++at;
    }
    return nullptr;
}

void followFileType(HWND dialog, HWND list) {
    auto* ofn = static_cast<OPENFILENAMEW*>(GetPropW(dialog, prop(kDialogDataProperty)));
    if (ofn == nullptr || ofn->lpstrDefExt == nullptr || ofn->lpstrFilter == nullptr) return;
    if (list == nullptr) list = GetDlgItem(dialog, kFileTypeList);
    const LPCWSTR pattern = nthPattern(ofn->lpstrFilter, SendMessageW(list, CB_GETCURSEL, 0, 0));
    if (pattern == nullptr || pattern[0] != u'*' || pattern[1] != u'.') return;
    // A pattern such as "*.*" names no extension, so the dialog is given none to append.
    if (pattern[2] == u'*') {
        ofn->lpstrDefExt = nullptr;
        return;
    }
    auto* kept = static_cast<HookedExtension*>(GetPropW(dialog, prop(kExtensionProperty)));
    if (kept == nullptr) return;
    size_t n = 0;
    // Copies what follows "*." up to a semicolon or the end, so "*.htm;*.html" gives "htm".
    for (LPCWSTR c = pattern + 2; *c && *c != u';' && n + 1 < kExtensionChars; ++c) kept->text[n++] = *c;
    kept->text[n] = 0;
    // The buffer belongs to the block kept with the dialog, so the pointer stays valid until
    // WM_DESTROY puts the caller's own back.
    ofn->lpstrDefExt = kept->text;
}

}  // namespace

// Nonzero only while runBrowse has a dialog open whose text gave a help id.
DWORD browseHelpContext() noexcept { return browseHelpId; }

INT fileNameUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    // The first pass does nothing and reports 0; the edit is filled by a later update or refresh.
    if (item == nullptr || d == nullptr || first) return 0;
    visibilityStep(page, item, d);
    HWND edit = editOf(page, item);
    if (edit) {
        // The host gets the first chance to supply the value, and the setting is loaded only when
        // it does not.
        if (!hostLoadsValue(edit, d, item)) load(edit, item, d);
    }
    // Ends the loading state that load leaves set, so that typing is stored again.
    d->flags &= ~kLoadingItem;
    return 1;
}

INT fileNameRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    return fileNameUpdate(page, item, d, 0);
}

INT fileNameCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT code, INT) noexcept {
    if (item == nullptr || d == nullptr) return 0;
    LONG id = controlId;
    HWND edit = editOf(page, item);
    // An item with an event sends the command to the host, and this function then stores nothing
    // itself. A nonzero answer counts as a change.
    if (item->eventId > 0) {
        const LONG_PTR answer = raiseItemEvent(edit, d, item->controlId, code, item->eventId, IE_VALUECHANGED, item, &id);
        if (answer != 0) d->flags |= kChangedThisPass;
        return static_cast<INT>(answer);
    }
    // Starts from a result of 0, so a notification that stores nothing reports no change. The id
    // tells the store handler whether the edit or the button sent it.
    return static_cast<INT>(fileNameStoreValue(edit, item, d, code, &id, 0));
}

BOOL fileNameOwnsControl(const ItemDescription* item, INT controlId) noexcept {
    return item && (controlId == item->controlId || controlId == item->controlId + 1);
}

INT fileNameSetDefault(HWND, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept {
    if (phase != 0) return 1;
    if (item == nullptr || d == nullptr || item->settingCode == kNoSetting || item->resetsToDefault == 0) return 0;
    WCHAR* current = settingText(d, item);
    const WCHAR* from = settingText(d, item, static_cast<const BYTE*>(source), true);
    if (current == nullptr || from == nullptr) return 0;
    // Uses the whole capacity and not the shorter limit from the first entry, so a reset clears
    // all the room the setting has.
    const LONG capacity = capacityOf(item);
    const size_t n = textLength(from, capacity - 1), have = textLength(current, capacity - 1);
    // Returns 0 when the text already matches. This also covers a source that is the current block
    // itself, which the clearing below would otherwise wipe before the copy.
    if (n == have && std::equal(from, from + n, current)) return 0;
    std::fill(current, current + capacity, WCHAR{0});
    std::copy(from, from + n, current);
    return 1;
}

INT fileNameLock(HWND page, const ItemDescription* item, PageData*) noexcept {
    if (item == nullptr) return 0;
    HWND edit = editOf(page, item);
    if (edit) enableBoth(edit, buttonOf(page, item), FALSE);
    return 1;
}

LONG_PTR fileNameLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept {
    if (item == nullptr || d == nullptr || control == nullptr) return result;
    // Remembers whether a load was already under way. Clearing the flag unconditionally would end
    // an outer load early and let its notifications be stored.
    const bool was = (d->flags & kLoadingItem) != 0;
    load(control, item, d);
    if (!was) d->flags &= ~kLoadingItem;
    return result;
}

LONG_PTR fileNameStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR code, void* eventData,
                            LONG_PTR result) noexcept {
    if (item == nullptr || d == nullptr || control == nullptr || (d->flags & kLoadingItem)) return result;
    // The event data, when given, points to the id of the sending control; without it the edit is
    // taken as the sender.
    const LONG from = eventData ? *static_cast<const LONG*>(eventData) : item->controlId;
    HWND page = GetParent(control);
    HWND edit = editOf(page, item);
    if (edit == nullptr) return result;
    if (from == item->controlId + 1) {
        // A cancelled dialog or a notification other than a click leaves the setting alone and
        // passes the result through.
        if (code != BN_CLICKED || !runBrowse(page, edit, item, d)) return result;
        return storeText(edit, item, d, result);
    }
    // The modify flag tells typing from text set by the program, so only the user's own edits are
    // stored here.
    if (from != item->controlId || code != EN_UPDATE || SendMessageW(edit, EM_GETMODIFY, 0, 0) == 0) return result;
    return storeText(edit, item, d, result);
}

}  // namespace uic

extern "C" UINT_PTR uiFileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    using namespace uic;
    switch (message) {
    case WM_INITDIALOG: {
        SetPropW(dialog, prop(kDialogDataProperty), reinterpret_cast<HANDLE>(lParam));
        // The extension the hook sets lives as long as the dialog.
        auto* kept = static_cast<HookedExtension*>(LocalAlloc(LPTR, sizeof(HookedExtension)));
        const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        if (kept) kept->original = ofn ? ofn->lpstrDefExt : nullptr;
        // If the property cannot be set, nothing else would hold the block, so it is freed at
        // once. followFileType does nothing when the block is missing.
        if (kept && !SetPropW(dialog, prop(kExtensionProperty), kept)) LocalFree(kept);
        return 1;
    }
    case WM_DESTROY: {
        // RemovePropW returns the stored pointer as it takes the property off, so both pointers
        // are still at hand for the clean-up.
        auto* ofn = static_cast<OPENFILENAMEW*>(RemovePropW(dialog, prop(kDialogDataProperty)));
        auto* kept = static_cast<HookedExtension*>(RemovePropW(dialog, prop(kExtensionProperty)));
        // Must come before the block is freed, or the caller's structure would keep a pointer into
        // freed memory. An extension pointer that is not the hook's own is left as it is.
        if (kept && ofn && ofn->lpstrDefExt == kept->text) ofn->lpstrDefExt = kept->original;
        if (kept) LocalFree(kept);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kFileTypeList && HIWORD(wParam) == CBN_SELCHANGE)
            followFileType(dialog, reinterpret_cast<HWND>(lParam));
        return 0;
    default: return 0;
    }
}
