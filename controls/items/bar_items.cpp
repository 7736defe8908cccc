// The scroll bar and trackbar items (types 11, 22, 39 and 40): a 32-bit
// setting is the position of the bar. The bar's own template text gives its
// range, page step, companions and value-text format; it is read once into
// the bar's "DSS" record so that later text changes cannot move the range
// under a stored value. Types 22 and 40 write the value into their first
// companion and carry the companions along with the bar's state.
#include "items/bar_record.h"
#include "items/builtin_types.h"

#include "controls/item_engine.h"
#include "controls/rtl_layout.h"

#include <win/commctrl.h>
#include <win/ini.h>
#include <win/memory.h>
#include <win/strings.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_windows.h>

#include <cstdio>
#include <cstring>

namespace uic {
namespace {

constexpr char16_t kRecordProperty[] = u"DSS";
// Template text beyond 79 characters is cut off by GetWindowTextW, so any fields past that point
// would read 0.
constexpr int kBarTextChars = 79;
constexpr WCHAR kPercent = 37;

LPCWSTR recordProperty() { return reinterpret_cast<LPCWSTR>(kRecordProperty); }

bool isTrackbar(LONG typeId) { return typeId == 39 || typeId == 40; }
bool carriesCompanions(LONG typeId) { return typeId == 22 || typeId == 40; }

HWND barOf(HWND page, const ItemDescription* item) { return GetDlgItem(page, item->controlId); }

// Only looks the record up: null until barRecord has made one. Callers that must not set up the
// bar as a side effect use this form.
BarRecord* recordOf(HWND bar) { return static_cast<BarRecord*>(GetPropW(bar, recordProperty())); }

// A scroll bar is given its range only; its page step stays in the record, where barStoreValue
// applies it. A trackbar is told range, page and tick frequency.
void setUpBar(HWND bar, const BarRecord& r, bool trackbar) {
    if (!trackbar) {
        SetScrollRange(bar, SB_CTL, r.minimum, r.maximum, FALSE);
        return;
    }
    // The range travels as two 16-bit halves, each read back sign-extended.
    const LPARAM range = static_cast<LPARAM>(
        MAKELONG(static_cast<WORD>(static_cast<SHORT>(r.minimum)), static_cast<WORD>(static_cast<SHORT>(r.maximum))));
    // Both ends must lie within -32768 to 32767 to survive the packing: -100 travels as 0xFF9C and
    // is read back as -100.
    SendMessageW(bar, TBM_SETRANGE, TRUE, range);
    SendMessageW(bar, TBM_SETPAGESIZE, 0, r.page);
    // A frequency of 0, which is also what an absent field gives, leaves the control's own setting
    // alone.
    if (r.tickFrequency != 0) SendMessageW(bar, TBM_SETTICFREQ, static_cast<WPARAM>(r.tickFrequency), 0);
}

// The record of a bar, made and the bar set up at its first use.
BarRecord* barRecord(HWND bar, LONG typeId) {
    if (bar == nullptr) return nullptr;
    // The window property is the cache: once it is set, the text is not parsed again and the range
    // is not set again.
    if (BarRecord* r = recordOf(bar)) return r;
    auto* r = static_cast<BarRecord*>(LocalAlloc(LPTR, sizeof(BarRecord)));
    if (r == nullptr) return nullptr;
    WCHAR text[kBarTextChars + 1] = {};
    GetWindowTextW(bar, text, kBarTextChars + 1);
    *r = parseBarText(text, isTrackbar(typeId));
    // Until the property holds the record nothing else owns it, so a failure frees it here. The
    // bar is then still not set up, and the next call starts afresh.
    if (!SetPropW(bar, recordProperty(), r)) {
        LocalFree(r);
        return nullptr;
    }
    setUpBar(bar, *r, isTrackbar(typeId));
    return r;
}

void freeRecord(HWND bar) {
    if (bar == nullptr) return;
    // The property must go together with the memory; if it stayed, recordOf would hand out a freed
    // pointer.
    if (BarRecord* r = recordOf(bar)) LocalFree(r);
    RemovePropW(bar, recordProperty());
}

// Horizontal bars of a reading-order page run from right to left.
bool reversed(HWND bar, LONG typeId) {
    RtlLookup lookup(bar);
    if (!lookup.readingOrder()) return false;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(bar, GWL_STYLE));
    // Each kind has its own vertical bit, SBS_VERT being 1 and TBS_VERT 2. On a trackbar bit 1 is
    // TBS_AUTOTICKS, so testing the scroll bar's bit would take a ticked horizontal trackbar for a
    // vertical one.
    return (style & (isTrackbar(typeId) ? TBS_VERT : SBS_VERT)) == 0;
}

void forEachCompanion(HWND page, const BarRecord& r, void (*op)(HWND, PageData*), PageData* d) {
    for (LONG id : r.companion) {
        // Id 0 marks an unused companion field, and an id with no control on the page is passed
        // over.
        if (id == 0) continue;
        if (HWND c = GetDlgItem(page, id)) op(c, d);
    }
}

void hideOne(HWND w, PageData* d) { showItemWindow(w, SW_HIDE, d); }
void showOne(HWND w, PageData* d) { showItemWindow(w, SW_SHOWNORMAL, d); }
void disableOne(HWND w, PageData*) { enableItemWindow(w, FALSE); }
void enableOne(HWND w, PageData*) { enableItemWindow(w, TRUE); }

void setBarAndCompanions(HWND page, HWND bar, const BarRecord* r, void (*op)(HWND, PageData*), PageData* d) {
    op(bar, d);
    // The record may be null, as when barLock meets a bar that was never updated; then only the
    // bar itself changes.
    if (r) forEachCompanion(page, *r, op, d);
}

void setPosition(HWND bar, LONG typeId, LONG p, BOOL redraw) {
    if (isTrackbar(typeId)) SendMessageW(bar, TBM_SETPOS, redraw, p);
    else SetScrollPos(bar, SB_CTL, p, redraw);
}

void writeValueText(HWND page, const BarRecord& r, LONG v) {
    if (r.companion[0] == 0 || GetDlgItem(page, r.companion[0]) == nullptr) return;
    WCHAR separator[8] = u".";
    // Read at each write, so a changed regional setting shows in the next value text.
    GetProfileStringW(u"Intl", u"sDecimal", u".", separator, 8);
    WCHAR text[64];
    formatBarValue(r, v, separator, text, 64);
    SetDlgItemTextW(page, r.companion[0], text);
}

// The position from the setting, or the host's load when it asks for it; a
// disabled scroll bar is enabled for the moment of the load.
void loadPosition(HWND bar, const ItemDescription* item, PageData* d) {
    const bool scrollBar = !isTrackbar(item->typeId);
    const bool disabled = scrollBar && !IsWindowEnabled(bar);
    if (disabled) EnableWindow(bar, TRUE);
    if (!hostLoadsValue(bar, d, item)) setPosition(bar, item->typeId, getCurrentValue(d, item->settingCode), TRUE);
    if (disabled) EnableWindow(bar, FALSE);
}

bool holds(ConditionWord condition, PageData* d) { return condition != nullptr && evalItemCondition(condition, d); }

// A forced value goes in when it is not -1 and the setting holds another.
bool force(PageData* d, const ItemDescription* item, LONG value) {
    // -1 means that no value is forced, so -1 itself can never be forced. Leaving an equal value
    // alone keeps repeated refreshes from marking a change each time.
    if (value == -1 || item->settingCode == kNoSetting || getCurrentValue(d, item->settingCode) == value) return false;
    setCurrentValue(d, item->settingCode, value);
    d->flags |= kChangedThisPass;
    return true;
}

// Types 22 and 40: the bar's state and its companions' together.
void ownStateStep(HWND page, HWND bar, const ItemDescription* item, PageData* d, const BarRecord* r) {
    // Hiding and disabling act on the change of state: the forced value goes in only while the bar
    // is still shown or enabled. Both steps run, so with hiddenValue 0 and disabledValue 5, and
    // both conditions newly true on an unlocked bar, the setting ends at 5.
    const bool shown = isWindowShown(bar) != 0;
    if (holds(item->hideCondition, d)) {
        if (shown) {
            force(d, item, item->hiddenValue);
            setBarAndCompanions(page, bar, r, hideOne, d);
        }
    } else if (!shown) {
        setBarAndCompanions(page, bar, r, showOne, d);
    }
    const bool enabled = IsWindowEnabled(bar) != FALSE;
    // A lock comes before the disable condition: it disables without forcing a value, and keeps
    // the last branch from enabling the bar again.
    if (isControlLocked(d, item->controlId)) {
        setBarAndCompanions(page, bar, r, disableOne, d);
    } else if (holds(item->disableCondition, d)) {
        if (enabled) {
            if (force(d, item, item->disabledValue))
                setPosition(bar, item->typeId, item->disabledValue, isTrackbar(item->typeId) ? TRUE : FALSE);
            setBarAndCompanions(page, bar, r, disableOne, d);
        }
    } else if (!enabled) {
        setBarAndCompanions(page, bar, r, enableOne, d);
    }
}

INT barUpdateNow(HWND page, const ItemDescription* item, PageData* d) {
    HWND bar = barOf(page, item);
    if (bar == nullptr) return 1;
    if (!carriesCompanions(item->typeId)) {
        RefreshItemState(page, item, d);
        // Called here for its effect: the range must be set before the position, because the
        // control clamps a position to the range it has at that moment.
        if (barRecord(bar, item->typeId) == nullptr) return 1;
        loadPosition(bar, item, d);
        return 1;
    }
    const BarRecord* r = barRecord(bar, item->typeId);
    if (r == nullptr) return 1;
    ownStateStep(page, bar, item, d, r);
    // Read after ownStateStep, so a value forced there is the one shown in the text.
    const LONG v = getCurrentValue(d, item->settingCode);
    loadPosition(bar, item, d);
    writeValueText(page, *r, v);
    return 1;
}

LONG clampInto(long long p, const BarRecord& r) {
    // The range may be written backwards: with 100 to 0, a position of 120 still becomes 100. The
    // position comes as 64 bits so that adding a page to a large value cannot overflow.
    const long long low = r.minimum < r.maximum ? r.minimum : r.maximum;
    const long long high = r.minimum < r.maximum ? r.maximum : r.minimum;
    return static_cast<LONG>(p < low ? low : (p > high ? high : p));
}

}  // namespace

// --- The record's text and value text ---------------------------------------

BarRecord parseBarText(LPCWSTR text, bool trackbar) noexcept {
    // The fields in the order the bar's kind writes them.
    BarRecord r{};
    LONG* const scrollOrder[] = {&r.minimum,      &r.maximum,      &r.page,         &r.companion[0], &r.companion[1],
                                 &r.companion[2], &r.companion[3], &r.decimals,     &r.suffix};
    // The tick frequency shifts the later fields by one. The text 0,100,10,5 gives a trackbar a
    // tick frequency of 5, but a scroll bar a first companion with id 5.
    LONG* const trackOrder[] = {&r.minimum,      &r.maximum,      &r.page,         &r.tickFrequency,
                                &r.companion[0], &r.companion[1], &r.companion[2], &r.companion[3],
                                &r.decimals,     &r.suffix};
    LONG* const* fields = trackbar ? trackOrder : scrollOrder;
    const int fieldCount = trackbar ? 10 : 9;
    if (text == nullptr) return r;
    LPCWSTR at = text;
    for (int f = 0; f < fieldCount && *at; ++f) {
        // The sign counts only as the first character of a field. Other characters that are not
        // digits are skipped, so an empty field reads 0.
        const bool negative = *at == u'-';
        long long value = 0;
        for (; *at && *at != u',' && *at != u';'; ++at)
            if (*at >= u'0' && *at <= u'9' && value <= 0x7FFFFFFFLL) value = value * 10 + (*at - u'0');
        // Digits stop being added once the value has passed the 32-bit limit, so the 64-bit sum
        // cannot overflow, and it is then cut to 2147483647. The negative end is therefore
        // -2147483647.
        if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
        *fields[f] = static_cast<LONG>(negative ? -value : value);
        if (*at != u',') break;  // ";" or the end closes the last field
        ++at;
    }
    return r;
}

void formatBarValue(const BarRecord& r, LONG v, LPCWSTR separator, LPWSTR out, int capacity) noexcept {
    if (out == nullptr || capacity <= 0) return;
    const WCHAR suffix = r.suffix == 0 ? kPercent : static_cast<WCHAR>(r.suffix);
    char narrow[48];
    // Widened before the sign is turned, since -2147483648 has no positive 32-bit counterpart.
    const long long magnitude = v < 0 ? -static_cast<long long>(v) : v;
    if (r.decimals >= 1 && r.decimals <= 3) {
        const long long scale = r.decimals == 1 ? 10 : (r.decimals == 2 ? 100 : 1000);
        // The sign is written apart from the digits because the whole part can be 0: -5 with one
        // decimal gives -0.5, where a plain division would lose the minus.
        std::snprintf(narrow, sizeof narrow, "%s%lld", v < 0 ? "-" : "", magnitude / scale);
        // The character 1 holds the separator's place until the wide text is built. The remainder
        // is padded with zeros: 1205 with two decimals splits into 12 and 5 and is written as 12,
        // separator, 05.
        std::snprintf(narrow + std::strlen(narrow), sizeof narrow - std::strlen(narrow), "\x01%0*lld",
                      static_cast<int>(r.decimals), magnitude % scale);
    } else {
        std::snprintf(narrow, sizeof narrow, "%ld", static_cast<long>(v));
    }
    // The separator is the user's and may be any text (at most 7 units).
    int n = 0;
    auto put = [&](WCHAR c) {
        // One unit is kept for the terminator; whatever does not fit is dropped from the end, the
        // suffix first.
        if (n < capacity - 1) out[n++] = c;
    };
    for (const char* c = narrow; *c; ++c) {
        if (*c == '\x01') {
            for (LPCWSTR s = separator ? separator : u"."; *s; ++s) put(*s);
        } else {
            put(static_cast<WCHAR>(*c));
        }
    }
    put(suffix);
    out[n] = 0;
}

// --- The slots ----------------------------------------------------------------

INT barUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (item == nullptr || d == nullptr) return 0;
    if (!first) return barUpdateNow(page, item, d);
    // The first call only turns a bar on a reading-order page around. The record, range and
    // position wait for a call with first 0, such as barRefresh makes.
    HWND bar = barOf(page, item);
    RtlLookup lookup(page);
    if (bar && lookup.readingOrder())
        ReverseHorizontalBar(lookup.state(), bar,
                             isTrackbar(item->typeId) ? ReversedBarKind::Trackbar : ReversedBarKind::ScrollBar);
    return 1;
}

INT barRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    return barUpdate(page, item, d, 0);
}

INT barCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT code, INT position) noexcept {
    if (item == nullptr || d == nullptr) return 0;
    HWND bar = barOf(page, item);
    // The thumb position is the high word of the scroll message, signed.
    LONG thumb = static_cast<SHORT>(position);
    // With an event of its own, the item hands the code and the thumb's address to raiseOwnEvent,
    // and a nonzero answer marks the change here. Otherwise barStoreValue gets the same data
    // directly and sets the mark itself.
    if (controlId == item->controlId && item->eventId > 0) {
        const LONG_PTR answer = raiseOwnEvent(bar, d, item, IE_VALUECHANGED, code, &thumb);
        if (answer != 0) d->flags |= kChangedThisPass;
        return static_cast<INT>(answer);
    }
    return static_cast<INT>(barStoreValue(bar, item, d, code, &thumb, 0));
}

void barDestroy(HWND page, const ItemDescription* item, PageData*) noexcept {
    if (item == nullptr) return;
    HWND bar = barOf(page, item);
    freeRecord(bar);
    if (bar) RestoreReversedBar(bar);
}

INT barLock(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr) return 0;
    HWND bar = barOf(page, item);
    if (bar == nullptr) return 0;
    // Uses the record only if it is already there, and does not look at the type: companions named
    // by a bar of type 11 or 39 are disabled too.
    setBarAndCompanions(page, bar, recordOf(bar), disableOne, d);
    return 1;
}

LONG_PTR barLoadValue(HWND bar, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept {
    if (item == nullptr || d == nullptr || bar == nullptr) return result;
    // Moves the thumb only; the value text of types 22 and 40 is written by the update and store
    // paths.
    setPosition(bar, item->typeId, getCurrentValue(d, item->settingCode), TRUE);
    return result;
}

LONG_PTR barStoreValue(HWND bar, const ItemDescription* item, PageData* d, LONG_PTR code, void* eventData,
                       LONG_PTR result) noexcept {
    if (item == nullptr || d == nullptr || bar == nullptr) return result;
    const BarRecord* r = barRecord(bar, item->typeId);
    if (r == nullptr) return result;
    // Steps start from the setting and not from where the bar stands, because a trackbar has
    // already moved itself by the time its message arrives.
    const LONG old = getCurrentValue(d, item->settingCode);
    const LONG thumb = eventData ? *static_cast<const LONG*>(eventData) : 0;
    const bool back = reversed(bar, item->typeId);
    const long long step = back ? -1 : 1;
    long long p = old;
    // The SB_ and TB_ codes share these numbers, so one switch serves both kinds. With range 0 to
    // 100, page 10 and setting 40, code 3 gives 50, or 30 on a reversed bar.
    switch (code) {
    case 0: p -= step; break;
    case 1: p += step; break;
    case 2: p -= step * r->page; break;
    case 3: p += step * r->page; break;
    case 4:
    case 5: p = back ? MirrorRangeValue(thumb, r->minimum, r->maximum) : thumb; break;
    // Codes 6 and 7 mean the ends of the value range and are not swapped on a reversed bar.
    case 6: p = r->minimum; break;
    case 7: p = r->maximum; break;
    // Other codes, such as the end of scrolling (8), keep the old value. It still passes the clamp
    // below, so a setting of 120 in a range of 0 to 100 is stored as 100.
    default: break;
    }
    const LONG value = clampInto(p, *r);
    if (value == old) {
        // The trackbar moved itself to its own end, the other end of the
        // reversed picture: put the thumb back where the value is.
        if (isTrackbar(item->typeId) && back && (code == 6 || code == 7)) SendMessageW(bar, TBM_SETPOS, TRUE, value);
        return result;
    }
    setCurrentValue(d, item->settingCode, value);
    if (getCurrentValue(d, item->settingCode) != value) return result;  // outside the copies
    d->flags |= kChangedThisPass;
    // A scroll bar control does not move its own thumb, so without this the thumb would spring
    // back after the drag.
    setPosition(bar, item->typeId, value, TRUE);
    if (carriesCompanions(item->typeId)) writeValueText(GetParent(bar), *r, value);
    return 1;
}

BOOL trackbarRegisterClass(HINSTANCE, LPCWSTR) noexcept { return TRUE; }

BOOL trackbarUnregisterClass(HINSTANCE module, LPCWSTR classPrefix) noexcept {
    if (classPrefix == nullptr) return FALSE;
    WCHAR name[256];
    const int n = lstrlenW(classPrefix);
    // The suffix takes 9 characters and its terminator one more, so prefixes of up to 245
    // characters are accepted and the copies below stay inside the buffer.
    if (n + 10 >= 256) return FALSE;
    lstrcpyW(name, classPrefix);
    lstrcpyW(name + n, u"_Trackbar");
    WNDCLASSW existing{};
    // The lookup comes first, so a class that does not exist answers FALSE without an attempt to
    // remove it.
    return GetClassInfoW(module, name, &existing) ? UnregisterClassW(name, module) : FALSE;
}

}  // namespace uic
