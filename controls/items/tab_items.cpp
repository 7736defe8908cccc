// Type 36: a row of tabs over one setting, on the common controls' tab
// control or the core's own tab strip. A tab is present while its entry's
// condition holds, its number is the setting's value when selected, and a
// tab may name a child item set shown while it is selected.
#include "items/builtin_types.h"

#include "controls/child_sets.h"
#include "controls/item_engine.h"
#include "controls/tab_strip.h"
#include "controls/themes.h"

#include <win/commctrl.h>
#include <win/strings.h>
#include <win/user.h>
#include <win/user_dialogs.h>
#include <win/user_windows.h>

#include <string>

namespace uic {
namespace {

// Keeps a row of tabs in step with one setting, on either of two tab controls that the Tabs class
// hides behind one set of calls. The first update prepares the control and allows the child sets;
// later updates run synchronise, which walks the entries in order, inserts or removes tabs, then
// settles selection, child sets and setting. A user's choice arrives as a command or notification
// and goes to selectionChange, or to the host as an event when the item has a positive event id. A
// tab's number is kept in its control data, because its position shifts as others come and go. The
// property named here holds the standard control's previous window procedure from the first update
// until tabItemDestroy.
constexpr char16_t kOldTabProcProperty[] = u"TLVXOLDTABPROC";
// Notification codes are unsigned in the header, where this one is 0U - 551; as a LONG it is -551
// and compares equal to the code tabItemNotify casts the same way.
constexpr LONG kStandardSelChange = static_cast<LONG>(TCN_SELCHANGE);
constexpr int kClassNameLength = 64;

// Tells the two controls apart by window class, ignoring case. When the class cannot be read the
// buffer stays zeroed, compares unequal, and the control counts as the strip.
bool isStandard(HWND control) {
    WCHAR name[kClassNameLength] = {};
    GetClassNameW(control, name, kClassNameLength);
    return lstrcmpiW(name, u"SysTabControl32") == 0;
}

// Entry 0 is no tab: it names the strip's metrics text. Tab t is therefore entry t + 1 wherever
// this list is indexed.
const EntryPair* entryList(const ItemDescription* item) { return static_cast<const EntryPair*>(item->entries); }
// Five entries give tabs 0 to 3. A null list, or one holding just the metrics entry, gives 0, so
// the loops over tabs read no entry.
LONG tabCount(const ItemDescription* item) {
    return item->entries && item->entryCount > 1 ? static_cast<LONG>(item->entryCount - 1) : 0;
}

// A tab's text without its set prefix (one to three digits and a ","),
// and the set it names (counted from 1; 0 none). The text lives in the
// lookup's buffer until the next lookup.
LPCWSTR tabText(PageData* d, const ItemDescription* item, LONG tab, LONG* set) {
    LPCWSTR text = lookupSheetText(d, d->moduleInstance, d->resourceInstance,
                                   static_cast<UINT>(entryList(item)[tab + 1].value), 0);
    // Set before the null check, so a caller that passes `set` gets 0 for a missing text as well.
    if (set) *set = 0;
    if (text == nullptr) return u"";
    int digits = 0;
    LONG n = 0;
    while (digits < 3 && text[digits] >= u'0' && text[digits] <= u'9') n = n * 10 + (text[digits++] - u'0');
    // "2,Word" leaves n = 2 and yields "Word". "12" has no comma and "1234," has a digit where the
    // comma must be, so both come back whole with set 0.
    if (digits == 0 || text[digits] != u',') return text;
    if (set) *set = n;
    return text + digits + 1;
}

// The two controls behind one set of operations.
class Tabs {
public:
    // The kind of control is settled once here; each method then picks its message from standard_
    // without asking for the class again.
    explicit Tabs(HWND control) : control_(control), standard_(isStandard(control)) {}
    bool standard() const { return standard_; }
    LONG count() const {
        return static_cast<LONG>(SendMessageW(control_, standard_ ? TCM_GETITEMCOUNT : TCXM_GETCOUNT, 0, 0));
    }
    // The tab's number (low 16 bits of its data); -1 when it cannot be read.
    LONG number(LONG index) const {
        if (!standard_) return static_cast<LONG>(SendMessageW(control_, TCXM_GETITEMDATA, index, 0)) & 0xFFFF;
        TCITEMW tab{};
        tab.mask = TCIF_PARAM;
        if (!SendMessageW(control_, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&tab))) return -1;
        return static_cast<LONG>(tab.lParam) & 0xFFFF;
    }
    // i at the tab numbered t; i - 32767 at the first tab numbered above it
    // (tabs ascend, so that is where t goes); -1 for neither.
    LONG find(LONG t) const {
        // Relies on ascending numbers to stop early. With tabs 0 and 2, looking for 1 stops at
        // index 1 and gives 1 - 32767 = -32766, while looking for 3 runs off the end and gives -1.
        const LONG n = count();
        for (LONG i = 0; i < n; ++i) {
            const LONG number_ = number(i);
            if (number_ == t) return i;
            if (number_ > t) return i - 32767;
        }
        return -1;
    }
    // The strip takes its place from `found`, the standard control from `position`. For the strip,
    // -32766 + 32767 turns back into index 1, and -1 is passed on as it is. Call it just for a tab
    // that find did not locate, or the sum is no position.
    LONG insert(LONG found, LONG position, LPCWSTR text, LONG t) const {
        if (!standard_) {
            const WPARAM at = found == -1 ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(found + 32767);
            const auto index = static_cast<LONG>(SendMessageW(control_, TCXM_INSERTTAB, at, reinterpret_cast<LPARAM>(text)));
            // The strip gets its number in a second message, which needs the index the insertion
            // returned; find depends on that number in later passes.
            if (index >= 0) SendMessageW(control_, TCXM_SETITEMDATA, static_cast<WPARAM>(index), t);
            return index;
        }
        // TCITEMW takes a pointer to writable text, so the constant text is copied and the copy
        // lives until the message returns.
        std::u16string copy = text;
        TCITEMW tab{};
        tab.mask = TCIF_TEXT | TCIF_PARAM;
        tab.pszText = copy.data();
        tab.lParam = t;
        return static_cast<LONG>(SendMessageW(control_, TCM_INSERTITEMW, position, reinterpret_cast<LPARAM>(&tab)));
    }
    void remove(LONG index) const { SendMessageW(control_, standard_ ? TCM_DELETEITEM : TCXM_DELETETAB, index, 0); }
    LONG selection() const {
        return static_cast<LONG>(SendMessageW(control_, standard_ ? TCM_GETCURSEL : TCXM_GETCURSEL, 0, 0));
    }
    // Selecting by message makes the standard control send no TCN_SELCHANGE, so synchronise has to
    // show the sets and store the number itself.
    void select(LONG index) const { SendMessageW(control_, standard_ ? TCM_SETCURSEL : TCXM_SETCURSEL, index, 0); }
    // The selected tab's number for the standard control's default of 0.
    LONG selectedNumber(LONG index) const {
        const LONG n = number(index);
        return standard_ && n < 0 ? 0 : n;
    }

private:
    HWND control_;
    bool standard_;
};

// Marks the set of tab w as wanted and those of the other tabs as unwanted, including tabs that
// are not present now. Texts count sets from 1 and the calls from 0, so "2,Word" marks set 1. The
// sync comes once, after all the marks are made.
void showSetsOf(HWND page, const ItemDescription* item, PageData* d, LONG w) {
    for (LONG t = 0; t < tabCount(item); ++t) {
        LONG set = 0;
        tabText(d, item, t, &set);
        if (set != 0) SetChildSetWanted(page, d, set - 1, t == w);
    }
    SyncChildSets(page, d);
}

void store(PageData* d, const ItemDescription* item, LONG w) {
    setCurrentValue(d, item->settingCode, w);
    d->flags |= kChangedThisPass;
}

// p is the position the next present tab should have. As the walk ascends and has already removed
// absent lower tabs, p equals the number of tabs before t. It advances for a found tab and a new
// one alike.
void insertOrKeep(const Tabs& tabs, PageData* d, const ItemDescription* item, LONG t, LONG& p, bool& changed,
                  LONG& index) {
    const LONG found = tabs.find(t);
    if (found >= 0) {
        ++p;
        index = found;
        return;
    }
    const std::u16string text = tabText(d, item, t, nullptr);  // copied before the next lookup
    const LONG made = tabs.insert(found, p, text.c_str(), t);
    index = tabs.standard() ? p : made;
    if (tabs.standard()) changed = true;
    ++p;
}

// Brings tabs, selection, child sets and setting into agreement. If the setting is 1 and the
// condition of tab 1 fails while tabs 0 and 2 are present, s stays -1, the first tab is selected
// and 0 is stored.
INT synchronise(HWND page, const ItemDescription* item, PageData* d) {
    HWND control = GetDlgItem(page, item->controlId);
    if (control == nullptr) return 1;
    const Tabs tabs(control);
    const LONG v = getCurrentValue(d, item->settingCode);
    // Read before the walk, since the first filling of the standard control needs a full repaint
    // afterwards.
    const bool hadTabs = tabs.count() > 0;
    LONG p = 0, s = -1;
    bool changed = false;
    for (LONG t = 0; t < tabCount(item); ++t) {
        if (evalItemCondition(entryList(item)[t + 1].condition, d)) {
            LONG i = -1;
            insertOrKeep(tabs, d, item, t, p, changed, i);
            // s stays right for the rest of the walk: later steps insert or remove higher numbers,
            // which sit after this tab.
            if (t == v) s = i;
        } else if (const LONG found = tabs.find(t); found >= 0) {
            tabs.remove(found);
            if (tabs.standard()) changed = true;
            if (t == v) s = -1;
        }
    }
    if (tabs.standard() && !hadTabs) InvalidateRect(control, nullptr, TRUE);
    // Read after the walk, because inserting and removing tabs can move the control's own
    // selection.
    const LONG c = tabs.selection();
    // With no tab there is nothing to select: the setting keeps its value.
    if ((c == -1 || c != s) && tabs.count() > 0) {
        if (s == -1) s = 0;
        tabs.select(s);
        const LONG w = tabs.selectedNumber(s);
        showSetsOf(page, item, d, w);
        // Storing just a differing number keeps a pass that changes nothing from setting the
        // changed flag.
        if (w != getCurrentValue(d, item->settingCode)) store(d, item, w);
    } else if (s >= 0) {
        // The standard control selects its first tab itself: its set is
        // shown although the selection did not move.
        showSetsOf(page, item, d, tabs.selectedNumber(s));
    }
    if (changed) RepaintChildSets(page, d, 0);
    return 1;
}

// Shows the chosen tab's set and stores its number, returning 1 for a changed setting and the
// caller's `result` otherwise. Codes that are no selection change leave w at -1, so they neither
// show nor store.
LONG_PTR selectionChange(HWND control, const ItemDescription* item, PageData* d, LONG code, LONG_PTR result) {
    if (control == nullptr) return result;
    const Tabs tabs(control);
    LONG w = -1;
    const bool acts = tabs.standard() ? code == kStandardSelChange : code == TCXN_SELCHANGE;
    const LONG selected = acts ? tabs.selection() : -1;
    if (selected != -1) w = tabs.number(selected);
    HWND page = GetParent(control);
    if (w != -1) {
        // Runs even when the setting already has this number, so the sets are brought in line with
        // the selection either way.
        showSetsOf(page, item, d, w);
        if (w != getCurrentValue(d, item->settingCode)) {
            store(d, item, w);
            return 1;
        }
    }
    if (tabs.standard()) RepaintChildSets(page, d, 1);
    return result;
}

// Looks up the previous procedure in the window property for each message. The paint request is
// posted, so the page handles it after this WM_PAINT has been passed on.
LRESULT CALLBACK tabSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, reinterpret_cast<LPCWSTR>(kOldTabProcProperty)));
    // The page repaints the items it draws over the tab control.
    if (message == WM_PAINT) PostMessageW(GetParent(window), WM_USER + 1, 0, 0);
    return previous ? CallWindowProcW(previous, window, message, wParam, lParam)
                    : DefWindowProcW(window, message, wParam, lParam);
}

// Entry 0's text gives width and height in dialog units, as "60,14;". With base units of 8 by 16
// that becomes 60 * 8 / 4 = 120 and 14 * 16 / 8 = 28 pixels.
void readMetrics(HWND control, const ItemDescription* item, PageData* d) {
    LPCWSTR text = loadSheetText(d, d->moduleInstance, static_cast<UINT>(entryList(item)[0].value), 0);
    const LONG w = static_cast<LONG>(parseNumber(&text, u','));
    const LONG h = static_cast<LONG>(parseNumber(&text, u';'));
    const LONG units = GetDialogBaseUnits();
    // A text without its numbers keeps the strip's own size, rather than
    // tabs of no width.
    if (w > 0) SendMessageW(control, TCXM_SETTABWIDTH, static_cast<WPARAM>(MulDiv(w, LOWORD(units), 4)), 0);
    if (h > 0) SendMessageW(control, TCXM_SETTABHEIGHT, static_cast<WPARAM>(MulDiv(h, HIWORD(units), 8)), 0);
}

void firstUpdate(HWND page, const ItemDescription* item, PageData* d, HWND control) {
    const bool standard = isStandard(control);
    if (!standard && item->entries && item->entryCount > 0) readMetrics(control, item, d);
    // The property also marks the control as subclassed. Without this test a second first update
    // would save tabSubclass as its own predecessor, and each message would call itself without
    // end.
    if (standard && GetPropW(control, reinterpret_cast<LPCWSTR>(kOldTabProcProperty)) == nullptr) {
        const LONG_PTR old = GetWindowLongPtrW(control, GWLP_WNDPROC);
        // Stored before the procedure is exchanged, so that tabSubclass finds it from its first
        // message on.
        SetPropW(control, reinterpret_cast<LPCWSTR>(kOldTabProcProperty), reinterpret_cast<HANDLE>(old));
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&tabSubclass));
    }
    if (tabCount(item) == 0) return;
    // Allows the sets of absent tabs too, as a condition may come to hold later and synchronise
    // will then want that set.
    for (LONG t = 0; t < tabCount(item); ++t) {
        LONG set = 0;
        tabText(d, item, t, &set);
        if (set != 0) SetChildSetAllowed(page, d, set - 1, 1);
    }
    // A dialog's tab control draws without the visual style.
    if ((GetWindowLongW(page, GWL_STYLE) & WS_CHILD) == 0) SheetSetWindowTheme(control, u"", u"");
}

// Hands the change to the host's event. A nonzero answer counts as a change of the page, just as
// store marks it.
LONG_PTR raiseChange(HWND control, const ItemDescription* item, PageData* d, LONG code, void* data) {
    const LONG_PTR answer = raiseItemEvent(control, d, item->controlId, code, item->eventId, IE_VALUECHANGED, item, data);
    if (answer != 0) d->flags |= kChangedThisPass;
    return answer;
}

}  // namespace

// The first call just prepares the control; the tabs appear in a later call with `first` 0. Item
// state is refreshed before the value, and synchronise is left out when the host loads the value
// itself.
INT tabItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (item == nullptr || d == nullptr) return 1;
    HWND control = GetDlgItem(page, item->controlId);
    if (first) {
        if (control) firstUpdate(page, item, d, control);
        return 1;
    }
    RefreshItemState(page, item, d);
    if (!hostLoadsValue(control, d, item)) synchronise(page, item, d);
    return 1;
}

INT tabItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    tabItemUpdate(page, item, d, 0);
    return 1;
}

INT tabItemCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                   INT thumbPosition) noexcept {
    (void)thumbPosition;
    if (item == nullptr || d == nullptr || controlId != item->controlId) return 0;
    HWND control = GetDlgItem(page, controlId);
    if (item->eventId > 0) {
        // The array is local to this call, so the pointer given to the event is good only until
        // raiseChange returns.
        LONG_PTR words[5] = {controlId, reinterpret_cast<LONG_PTR>(d), controlId, notification,
                             reinterpret_cast<LONG_PTR>(control)};
        return static_cast<INT>(raiseChange(control, item, d, notification, words));
    }
    return static_cast<INT>(selectionChange(control, item, d, notification, 0));
}

INT tabItemNotify(HWND page, const ItemDescription* item, PageData* d, const NMHDR* header) noexcept {
    if (item == nullptr || d == nullptr || header == nullptr) return 0;
    HWND control = GetDlgItem(page, item->controlId);
    const auto code = static_cast<LONG>(header->code);
    if (item->eventId > 0) return static_cast<INT>(raiseChange(control, item, d, code, const_cast<NMHDR*>(header)));
    return static_cast<INT>(selectionChange(control, item, d, code, 0));
}

INT tabItemApply(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item && d && item->eventId > 0)
        raiseItemEvent(GetDlgItem(page, item->controlId), d, item->controlId, 0, item->eventId, IE_APPLY, item, nullptr);
    return 1;
}

INT tabItemSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept {
    (void)source;
    if (phase == 0 || item == nullptr || d == nullptr || item->eventId <= 0) return 0;
    raiseItemEvent(GetDlgItem(page, item->controlId), d, item->controlId, 0, item->eventId, IE_DEFAULT, item, nullptr);
    return 1;
}

// Gives the control its previous procedure back before the host hears IE_DESTROY. This part needs
// no page data, so it also runs when d is null.
void tabItemDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr) return;
    HWND control = GetDlgItem(page, item->controlId);
    if (control && isStandard(control)) {
        // Removing the property returns the saved procedure, or null when there is none, so a
        // repeated destroy does not set it twice.
        if (HANDLE old = RemovePropW(control, reinterpret_cast<LPCWSTR>(kOldTabProcProperty)))
            SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    }
    if (d && item->eventId > 0)
        raiseItemEvent(control, d, item->controlId, 0, item->eventId, IE_DESTROY, item, nullptr);
}

LONG_PTR tabItemLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept {
    if (control && item && d) synchronise(GetParent(control), item, d);
    return result;
}

// Here `value` carries the notification code, not a tab number; the number is read from the
// control's selection.
LONG_PTR tabItemStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                           LONG_PTR result) noexcept {
    (void)eventData;
    if (item == nullptr || d == nullptr) return result;
    return selectionChange(control, item, d, static_cast<LONG>(value), result);
}

}  // namespace uic
