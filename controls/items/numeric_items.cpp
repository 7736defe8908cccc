// The numeric items: an edit with its spinner (types 9, 31, 33) bound to a
// 32-bit setting, the custom paper fields converted between the model's
// device units (300 per inch) and tenths of a millimetre or hundredths of an
// inch, the paper limits shown (types 32, 30) and the bare spinner (21).
#include "items/builtin_types.h"

#include "controls/item_engine.h"
#include "controls/sheet_services.h"
#include "controls/spinner.h"

#include <win/commctrl.h>
#include <win/strings.h>
#include <win/user_controls.h>
#include <win/user_windows.h>

#include <initializer_list>

namespace uic {
namespace {

// The buffer in readTyped holds 32 characters with the terminator, so at most 31 characters of the
// field are read.
constexpr int kStoreLength = 31;
// UDN_DELTAPOS as a signed number. numericNotify passes it to raiseOwnEvent as the notification,
// and numericStoreValue tells a step from an EN_CHANGE by it.
constexpr LONG kDeltaPos = -722;
// Window property on the spinner that carries the value to load, in display units, from loadStep
// to numericLoadValue.
const LPCWSTR kLoadValueProperty = MAKEINTRESOURCEW(1000);  // MAKEINTATOM(1000)

// The windows of one item, found by consecutive ids: for controlId 1003 the edit is 1003, the
// spinner 1004 and the up-down control 1005. A window the page lacks stays null, so test a handle
// before use.
struct Family {
    HWND edit = nullptr, spinner = nullptr, upDown = nullptr;
    bool convert = false, height = false;
};

Family familyOf(HWND page, const ItemDescription* item) {
    Family f;
    f.edit = GetDlgItem(page, item->controlId);
    f.spinner = GetDlgItem(page, item->controlId + 1);
    f.upDown = GetDlgItem(page, item->controlId + 2);
    f.convert = item->typeId == 31 || item->typeId == 33;
    f.height = item->typeId == 31;
    return f;
}

// What the spinner says of itself; without one, 1 to 100 and no decimals.
struct SpinState {
    bool exists = false;
    // Both deferred and formatted make textStore leave the typed text alone; deferred also keeps
    // the loaded mark through a refresh.
    LONG loaded = 0, decimals = 0, formatted = 0, deferred = 0, minimum = 1, maximum = 100;
};

// The result is a snapshot. After a message that changes the range it must be taken again, as
// familyUpdate does.
SpinState spinState(const Family& f) {
    SpinState s;
    if (f.spinner == nullptr) return s;
    s.exists = true;
    s.loaded = static_cast<LONG>(SendMessageW(f.spinner, SPM_GETLOADED, 0, 0));
    s.decimals = static_cast<LONG>(SendMessageW(f.spinner, SPM_GETDECIMALS, 0, 0));
    s.formatted = static_cast<LONG>(SendMessageW(f.spinner, SPM_GETFORMATTEDENTRY, 0, 0));
    s.deferred = static_cast<LONG>(SendMessageW(f.spinner, SPM_GETDEFERRED, 0, 0));
    s.minimum = static_cast<LONG>(SendMessageW(f.spinner, SPM_GETMIN, 0, 0));
    s.maximum = static_cast<LONG>(SendMessageW(f.spinner, SPM_GETMAX, 0, 0));
    return s;
}

LONG clampInto(LONG v, LONG lo, LONG hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The paper units of the model on the current copy.
struct Units {
    bool inches;
    LONG resolution;
    LONG minimum, maximum;  // device units of the axis
};

// Unit and limits are asked of the model at each call, so a switch between millimetres and inches
// counts from the next use. A resolution of zero or less becomes 300, which keeps toDisplay from
// dividing by zero.
Units unitsOf(PageData* d, bool height) {
    Units u{};
    u.inches = paperUnits(d) != 0;
    u.resolution = paperResolution(d);
    if (u.resolution <= 0) u.resolution = 300;
    u.minimum = height ? minPaperHeight(d) : minPaperWidth(d);
    u.maximum = height ? maxPaperHeight(d) : maxPaperWidth(d);
    return u;
}

// MulDiv rounds to the nearest: at 300 per inch, 2480 gives 2480 * 2540 / 3000 = 2100 (210.0 mm)
// or 2480 * 1000 / 3000 = 827 (8.27 in). A hundredth of an inch covers three device units, so
// neighbouring settings can show the same number.
LONG toDisplay(const Units& u, LONG n) { return MulDiv(n, u.inches ? 1000 : 2540, MulDiv(u.resolution, 10, 1)); }
// The inverse up to rounding: 2100 tenths of a millimetre give 2480, and 837 hundredths of an inch
// give 2511.
LONG toDevice(const Units& u, LONG n) { return MulDiv(n, MulDiv(u.resolution, 10, 1), u.inches ? 1000 : 2540); }
// With equal or reversed limits from the model there is no range to apply, and the value passes
// unchanged.
LONG clampDevice(const Units& u, LONG n) { return u.maximum > u.minimum ? clampInto(n, u.minimum, u.maximum) : n; }

LONG setting(PageData* d, const ItemDescription* item) { return getCurrentValue(d, item->settingCode); }

// Marks the pass as changed even when the value is the same, so callers compare with the current
// setting first.
void store(PageData* d, const ItemDescription* item, LONG v) {
    setCurrentValue(d, item->settingCode, v);
    d->flags |= kChangedThisPass;
}

// Gives a whole number scaled by the spinner's decimals: with one decimal, 210.0 reads as 2100.
// The sign of the minimum picks the parser, as it picks the formatter in writeEditText. The result
// is not clamped.
LONG readTyped(HWND edit, const SpinState& s) {
    WCHAR text[kStoreLength + 1];
    GetWindowTextW(edit, text, kStoreLength + 1);
    const DecimalSeparator separator = currentDecimalSeparator();
    if (s.minimum < 0) return readSignedNumber(text, s.decimals, separator);
    return static_cast<LONG>(readUnsignedNumber(text, s.decimals, separator));
}

// While the user types in the field, a text that already stands for the
// value (empty for the minimum, a number past the limit for the limit) is
// theirs: rewriting it would put the caret before what they typed, and the
// next digit would go in front. It is corrected when the field is left.
bool typingStandsFor(const Family& f, const SpinState& s, LONG value) {
    if (GetFocus() != f.edit) return false;
    // With a range of 1 to 999, a typed 1200 clamps to 999 and so stands for the value 999.
    return clampInto(readTyped(f.edit, s), s.minimum, s.maximum) == value;
}

// The edit's text of a value, written when the spinner keeps a formatted
// text (or, without a spinner, for a negative range) or when forced; the
// selection stays. The spinner then takes the value, rewriting the text
// itself when it was not written here.
void writeEditText(const Family& f, const SpinState& s, LONG value, bool force) {
    bool written = false;
    if (s.formatted || (!s.exists && s.minimum < 0) || force) {
        WCHAR text[kNumberTextLength], present[kNumberTextLength];
        const DecimalSeparator separator = currentDecimalSeparator();
        if (s.minimum < 0) {
            formatSignedNumber(value, s.decimals, separator, text);
        } else {
            formatUnsignedNumber(static_cast<DWORD>(value), s.decimals, separator, text);
        }
        GetWindowTextW(f.edit, present, kNumberTextLength);
        // An equal text is left alone, since SetWindowTextW would raise another EN_CHANGE. The
        // selection is read before the write because the write resets it.
        if (lstrcmpW(text, present) != 0) {
            DWORD start = 0, end = 0;
            SendMessageW(f.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            SetWindowTextW(f.edit, text);
            SendMessageW(f.edit, EM_SETSEL, start, static_cast<LPARAM>(end));
        }
        written = true;
    }
    const bool reformat = !written && !typingStandsFor(f, s, value);
    if (f.spinner) SendMessageW(f.spinner, SPM_SETVALUE, static_cast<WPARAM>(value), reformat ? 1 : 0);
}

// A hidden or disabled item's value as the spinner shows it.
LONG shownValue(PageData* d, const ItemDescription* item, const Family& f, const SpinState& s, LONG v) {
    if (f.convert) {
        const Units u = unitsOf(d, f.height);
        v = toDisplay(u, clampDevice(u, v));
    }
    // Outside the range the minimum is shown, not the nearest limit: with 1 to 999, 1200 shows as
    // 1.
    return v < s.minimum || v > s.maximum ? s.minimum : v;
}

void showAll(const Family& f, int show, PageData* d) {
    for (HWND w : {f.edit, f.spinner, f.upDown})
        if (w) showItemWindow(w, show, d);
}

void enableAll(const Family& f, BOOL enable) {
    for (HWND w : {f.edit, f.spinner, f.upDown})
        if (w) EnableWindow(w, enable);
}

// The update-in-progress mark, put back as it was on every way out.
class UpdatingMark {
public:
    // Just the kLoadingItem bit is remembered, so kChangedThisPass set in the meantime survives,
    // and a nested mark leaves the bit set for the outer one. While it is set, numericCommand does
    // not store an EN_CHANGE and numericNotify ignores steps.
    explicit UpdatingMark(PageData* d) : d_(d), was_(d->flags & kLoadingItem) { d_->flags |= kLoadingItem; }
    ~UpdatingMark() { d_->flags = (d_->flags & ~kLoadingItem) | was_; }
    UpdatingMark(const UpdatingMark&) = delete;
    UpdatingMark& operator=(const UpdatingMark&) = delete;

private:
    PageData* d_;
    DWORD was_;
};

// Offers the load to the host first and falls back to numericLoadValue when the host declines. The
// spinner must exist, because the value travels as its property.
void loadStep(HWND page, const ItemDescription* item, PageData* d, const Family& f, LONG show) {
    // A property that is already there is used as it is and left for whoever set it. The value 0
    // looks like a missing property, but numericLoadValue reads 0 in both cases.
    const bool setHere = GetPropW(f.spinner, kLoadValueProperty) == nullptr;
    if (setHere) SetPropW(f.spinner, kLoadValueProperty, reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(show)));
    if (!hostLoadsValue(f.edit, d, item)) numericLoadValue(f.edit, item, d, 0);
    if (setHere) RemovePropW(f.spinner, kLoadValueProperty);
}

// A control counts as shown by its own visible style, not by whether its page
// is on the screen yet: a dialog's first update runs before the dialog shows,
// and the fields of the unit not chosen must be hidden by then.
INT familyUpdate(HWND page, const ItemDescription* item, PageData* d) {
    // The order is range, visibility, enabling, loading. A hidden item returns before the last
    // two, so it is neither enabled nor loaded while hidden.
    const Family f = familyOf(page, item);
    if (f.edit == nullptr) return 1;
    SpinState s = spinState(f);
    const LONG value = setting(d, item);
    LONG show = value;
    if (f.convert && f.spinner) {
        const Units u = unitsOf(d, f.height);
        show = toDisplay(u, clampDevice(u, value));
        SendMessageW(f.spinner, SPM_SETVALUEANDRANGE, static_cast<WPARAM>(show), 0);
        // The limits go through the same rounding as the value: widths 1162 to 3508 become 984 to
        // 2970 in tenths of a millimetre, or 387 to 1169 in hundredths of an inch.
        SendMessageW(f.spinner, SPM_SETRANGE, static_cast<WPARAM>(toDisplay(u, u.minimum)), toDisplay(u, u.maximum));
        const SpinState now = spinState(f);
        // A changed range can mean a changed unit. The text is then written again here, because a
        // deferred field that is already loaded would not be loaded below.
        if (now.minimum != s.minimum || now.maximum != s.maximum) {
            writeEditText(f, now, show, false);
            SendMessageW(f.spinner, SPM_SETVALUE, static_cast<WPARAM>(show), now.formatted ? 0 : 1);
        }
        s.minimum = now.minimum;
        s.maximum = now.maximum;
    }
    if (show < s.minimum || show > s.maximum) show = s.minimum;
    // Text written from here on raises EN_CHANGE like typing does; the mark keeps it from being
    // stored as the user's entry. Its destructor covers the early returns.
    UpdatingMark mark(d);
    if (item->hideCondition && evalItemCondition(item->hideCondition, d)) {
        // The edit's own style records the last state, so the text change and IE_HIDDEN happen
        // once, on the way from shown to hidden.
        if (isWindowShown(f.edit)) {
            // A hiddenValue of -1 stands for the current value. The hidden value goes to the edit
            // and the spinner, while the setting is not stored here.
            if (item->hiddenValue == -1 || item->hiddenValue != value) {
                const LONG hidden = item->hiddenValue == -1 ? value : item->hiddenValue;
                writeEditText(f, s, shownValue(d, item, f, s, hidden), true);
            }
            raiseOwnEvent(f.edit, d, item, IE_HIDDEN);
            showAll(f, SW_HIDE, d);
        }
        return 1;
    }
    if (!isWindowShown(f.edit)) {
        raiseOwnEvent(f.edit, d, item, IE_SHOWN);
        showItemWindow(f.edit, SW_SHOW, d);
        // The up-down control stands in for the spinner when the spinner names it.
        if (f.spinner && SendMessageW(f.spinner, SPM_GETUPDOWN, 0, 0) != 0) {
            showItemWindow(f.upDown, SW_SHOW, d);
        } else if (f.spinner) {
            showItemWindow(f.spinner, SW_SHOW, d);
        }
    }
    const bool locked = isControlLocked(d, item->controlId) != 0;
    const bool disabled = item->disableCondition && evalItemCondition(item->disableCondition, d);
    // Either a lock or a true condition disables; both must be gone to enable again. The edit's
    // state is the record, so a repeated update raises no second event.
    if ((locked || disabled) && IsWindowEnabled(f.edit)) {
        // A lock alone leaves the text as it is. The forced value stays in show, so the load below
        // works from what was just written.
        if (disabled && (item->disabledValue == -1 || item->disabledValue != value)) {
            const LONG forced = item->disabledValue == -1 ? value : item->disabledValue;
            show = shownValue(d, item, f, s, forced);
            writeEditText(f, s, show, true);
        }
        raiseOwnEvent(f.edit, d, item, IE_DISABLED);
        enableAll(f, FALSE);
    } else if (!locked && !disabled && !IsWindowEnabled(f.edit)) {
        raiseOwnEvent(f.edit, d, item, IE_ENABLED);
        enableAll(f, TRUE);
    }
    if (s.exists && !s.loaded) loadStep(page, item, d, f, show);
    return 1;
}

// A deferred spinner keeps its mark, so later updates do not overwrite what the user typed;
// numericSetDefault clears it there.
void resetLoaded(HWND page, const ItemDescription* item) {
    HWND spinner = GetDlgItem(page, item->controlId + 1);
    if (spinner && !SendMessageW(spinner, SPM_GETDEFERRED, 0, 0)) SendMessageW(spinner, SPM_SETLOADED, 0, 0);
}

// Answers 1 when the setting changed and the caller's result when it already held the value. That
// early return also ends the round when a rewritten text raises EN_CHANGE again.
LONG_PTR textStore(HWND edit, const ItemDescription* item, PageData* d, LONG_PTR result) {
    const Family f = familyOf(GetParent(edit), item);
    const SpinState s = spinState(f);
    const LONG typed = readTyped(edit, s);
    const LONG value = setting(d, item);
    const bool keepsText = s.deferred || s.formatted;
    if (f.convert) {
        const Units u = unitsOf(d, f.height);
        // Conversion comes first and the clamp works in device units: 50 tenths of a millimetre
        // become 59 units, which a minimum of 1162 turns into 1162.
        const LONG h = clampDevice(u, toDevice(u, typed));
        if (h == value) return result;
        // The spinner counts in display units, so it gets the typed number while the setting gets
        // h.
        if (f.spinner) SendMessageW(f.spinner, SPM_SETVALUE, static_cast<WPARAM>(typed), keepsText ? 0 : 1);
        if (!keepsText) SendMessageW(edit, EM_SETSEL, 0, -1);
        store(d, item, h);
        return 1;
    }
    const LONG v = clampInto(typed, s.minimum, s.maximum);
    if (v == value) return result;
    const bool reformat = !keepsText && !typingStandsFor(f, s, v);
    if (f.spinner) SendMessageW(f.spinner, SPM_SETVALUE, static_cast<WPARAM>(v), reformat ? 1 : 0);
    store(d, item, v);
    return 1;
}

// The field left: a text that does not read as the value the item holds
// (emptied, past a limit) shows that value again.
void correctLeftText(PageData* d, const ItemDescription* item, const Family& f) {
    const SpinState s = spinState(f);
    if (!s.exists || s.formatted) return;
    LONG shown = setting(d, item);
    if (f.convert) {
        const Units u = unitsOf(d, f.height);
        shown = toDisplay(u, clampDevice(u, shown));
    }
    // Numbers are compared, not texts, so another spelling of the same value stays.
    if (readTyped(f.edit, s) == shown) return;
    // Without the mark, the EN_CHANGE of the write below would be taken for typing. A width left
    // as 50 with 1162 stored is rewritten as 98.4.
    UpdatingMark mark(d);
    WCHAR text[kNumberTextLength];
    const DecimalSeparator separator = currentDecimalSeparator();
    if (s.minimum < 0) {
        formatSignedNumber(shown, s.decimals, separator, text);
    } else {
        formatUnsignedNumber(static_cast<DWORD>(shown), s.decimals, separator, text);
    }
    SetWindowTextW(f.edit, text);
    SendMessageW(f.spinner, SPM_SETVALUE, static_cast<WPARAM>(shown), 0);
}

LONG_PTR deltaStep(HWND page, const ItemDescription* item, PageData* d, const NMUPDOWN* step, LONG_PTR result) {
    if (step == nullptr) return result;
    const Family f = familyOf(page, item);
    const SpinState s = spinState(f);
    const LONG value = setting(d, item);
    LONG next = 0, display = 0;
    if (f.convert) {
        const Units u = unitsOf(d, f.height);
        // The step is made in the unit the user sees and converted back: 2480 shows as 2100, a
        // delta of 1 gives 2101, and 2481 is stored. The clamped result is converted once more so
        // that the spinner agrees with the setting.
        next = clampDevice(u, toDevice(u, toDisplay(u, value) + step->iDelta));
        if (next == value) return 1;
        display = toDisplay(u, next);
    } else {
        // The sum is limited in 64 bits before it is narrowed, so a value near the end of the LONG
        // range cannot wrap.
        const long long sum = static_cast<long long>(value) + step->iDelta;
        next = static_cast<LONG>(sum < s.minimum ? s.minimum : (sum > s.maximum ? s.maximum : sum));
        if (next == value) return result;
        display = next;
    }
    // Posted, so the spinner follows after the current notification has returned, while the
    // setting is stored at once.
    if (f.spinner) PostMessageW(f.spinner, SPM_SETVALUE, static_cast<WPARAM>(display), 1);
    store(d, item, next);
    return 1;
}

}  // namespace

INT numericUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (item == nullptr || d == nullptr) return 0;
    resetLoaded(page, item);
    // The first pass ends with the mark cleared; the next update fills the field.
    if (first) return 1;
    return familyUpdate(page, item, d);
}

INT numericRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr || d == nullptr) return 0;
    resetLoaded(page, item);
    return familyUpdate(page, item, d);
}

INT numericCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                   INT thumbPosition) noexcept {
    // numericOwnsControl also claims the spinner's id, but commands from it end here with 0.
    if (item == nullptr || d == nullptr || controlId != item->controlId) return 0;
    const Family f = familyOf(page, item);
    if (notification == EN_SETFOCUS) {
        const SpinState s = spinState(f);
        if (s.deferred || s.formatted) {
            // Posted so that the selection is made after the focus change has been handled. A
            // field that keeps its text is selected whole, so that typing replaces it.
            PostMessageW(f.edit, EM_SETSEL, 0, -1);
        } else {
            SendMessageW(f.edit, EM_SETSEL, 0, 0);
        }
        return 0;
    }
    // Done before the event below, so the host hears of the lost focus with the corrected text in
    // place.
    if (notification == EN_KILLFOCUS && (d->flags & kLoadingItem) == 0) correctLeftText(d, item, f);
    const bool updating = (d->flags & kLoadingItem) != 0;
    if (notification == EN_CHANGE && !updating) {
        // Without an event id the item stores the text itself; with one, the host's event answers,
        // and a nonzero answer marks the pass as changed.
        if (item->eventId <= 0) return static_cast<INT>(textStore(f.edit, item, d, 0));
        LONG word = controlId;
        const LONG_PTR answer = raiseOwnEvent(f.edit, d, item, IE_VALUECHANGED, EN_CHANGE, &word);
        if (answer != 0) d->flags |= kChangedThisPass;
        return static_cast<INT>(answer);
    }
    if (item->eventId <= 0) return 0;
    // An EN_CHANGE during an update also gets here: the host is told, but without the control id
    // that a typed change passes along.
    const LONG_PTR answer = raiseOwnEvent(f.edit, d, item, IE_VALUECHANGED, notification);
    if (answer != 0) d->flags |= kChangedThisPass;
    return static_cast<INT>(answer);
}

INT numericNotify(HWND page, const ItemDescription* item, PageData* d, const NMHDR* header) noexcept {
    if (item == nullptr || d == nullptr || header == nullptr) return 0;
    if (header->idFrom != static_cast<UINT_PTR>(item->controlId + 2) || header->code != UDN_DELTAPOS) return 0;
    if (d->flags & kLoadingItem) return 0;
    // NMHDR is the first member of NMUPDOWN, so the cast holds once the code has been checked.
    auto* step = reinterpret_cast<NMUPDOWN*>(const_cast<NMHDR*>(header));
    if (item->eventId > 0) {
        const LONG_PTR answer = raiseOwnEvent(GetDlgItem(page, item->controlId), d, item, IE_VALUECHANGED, kDeltaPos, step);
        if (answer != 0) d->flags |= kChangedThisPass;
        return static_cast<INT>(answer);
    }
    return static_cast<INT>(deltaStep(page, item, d, step, 0));
}

BOOL numericOwnsControl(const ItemDescription* item, INT controlId) noexcept {
    return item && (controlId == item->controlId || controlId == item->controlId + 1);
}

INT numericSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept {
    if (item == nullptr || phase == 0) return 0;
    // Clears the mark on a deferred spinner too, unlike resetLoaded. The text changes at the next
    // update or refresh, not here.
    if (HWND spinner = GetDlgItem(page, item->controlId + 1)) SendMessageW(spinner, SPM_SETLOADED, 0, 0);
    return 1;
}

INT numericLock(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr) return 0;
    const Family f = familyOf(page, item);
    // No event is raised. The next familyUpdate goes by the edit's state and enables it again if
    // neither a lock nor the condition holds.
    if (f.edit) EnableWindow(f.edit, FALSE);
    if (f.spinner) EnableWindow(f.spinner, FALSE);
    return 1;
}

LONG_PTR numericLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept {
    if (control == nullptr || item == nullptr || d == nullptr) return result;
    const Family f = familyOf(GetParent(control), item);
    const SpinState s = spinState(f);
    if (!s.exists) return result;
    // The caller must have set the property; without it the value reads as 0 and is clamped into
    // the range.
    auto v = static_cast<LONG>(reinterpret_cast<LONG_PTR>(GetPropW(f.spinner, kLoadValueProperty)));
    v = clampInto(v, s.minimum, s.maximum);
    writeEditText(f, s, v, false);
    if (s.deferred) SendMessageW(f.edit, EM_SETSEL, 0, -1);
    SendMessageW(f.spinner, SPM_SETLOADED, 1, 0);
    const bool reformat = !s.formatted && !typingStandsFor(f, s, v);
    SendMessageW(f.spinner, SPM_SETVALUE, static_cast<WPARAM>(v), reformat ? 1 : 0);
    LONG stored = v;
    if (f.convert) {
        const Units u = unitsOf(d, f.height);
        stored = clampDevice(u, toDevice(u, v));
    }
    // The shown value is converted back before the comparison. 2480 shown as 210.0 mm comes back
    // as 2480 and nothing is stored, while a copies setting of 0 in a range of 1 to 999 is shown
    // and stored as 1.
    if (stored != setting(d, item)) store(d, item, stored);
    return result;
}

LONG_PTR numericStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                           LONG_PTR result) noexcept {
    if (control == nullptr || item == nullptr || d == nullptr) return result;
    // Here value is the notification, not a number to store, and a step needs its NMUPDOWN as
    // event data; deltaStep returns the result unchanged for null.
    if (value == kDeltaPos) return deltaStep(GetParent(control), item, d, static_cast<const NMUPDOWN*>(eventData), result);
    if (value != EN_CHANGE) return result;
    return textStore(control, item, d, result);
}

// --- The paper limits -----------------------------------------------------------

namespace {

LONG limitShown(PageData* d, LONG n) {
    LONG resolution = paperResolution(d);
    if (resolution <= 0) resolution = 300;
    // Inches come from the rounded millimetres: 1162 gives 984 tenths of a millimetre, and 984
    // gives 387 hundredths of an inch.
    const LONG tenthsOfMm = MulDiv(n, 254, resolution);
    return paperUnits(d) ? MulDiv(tenthsOfMm, 10000, 25400) : tenthsOfMm;
}

void writeInt(HWND page, INT id, LONG v) {
    BOOL read = FALSE;
    const UINT present = GetDlgItemInt(page, id, &read, FALSE);
    // A field that holds no number yet makes read false and is filled; one that shows the value
    // already is not written again.
    if (!read || present != static_cast<UINT>(v)) SetDlgItemInt(page, id, static_cast<UINT>(v), FALSE);
}

// The fields and their labels: the minimum with its neighbours, the maximum
// with the one after it.
void forGroup(HWND page, const ItemDescription* item, void (*apply)(HWND, BOOL), BOOL on) {
    HWND low = GetDlgItem(page, item->controlId), high = GetDlgItem(page, item->controlId + 1);
    // Neighbours are taken by z-order, so the labels must stand directly beside the numbers in the
    // page. When the maximum follows the minimum at once it appears twice and gets the same call
    // twice.
    HWND group[] = {low, low ? GetWindow(low, GW_HWNDPREV) : nullptr, low ? GetWindow(low, GW_HWNDNEXT) : nullptr, high,
                    high ? GetWindow(high, GW_HWNDNEXT) : nullptr};
    for (HWND w : group)
        if (w) apply(w, on);
}

void showWindow(HWND w, BOOL on) { ShowWindow(w, on ? SW_SHOWNA : SW_HIDE); }
void enableWindow(HWND w, BOOL on) { EnableWindow(w, on); }

INT paperRange(HWND page, const ItemDescription* item, PageData* d) {
    HWND low = GetDlgItem(page, item->controlId);
    if (low == nullptr) return 1;
    const bool height = item->typeId == 30;
    writeInt(page, item->controlId, limitShown(d, height ? minPaperHeight(d) : minPaperWidth(d)));
    writeInt(page, item->controlId + 1, limitShown(d, height ? maxPaperHeight(d) : maxPaperWidth(d)));
    // The minimum's window stands for the group: its style and enabled state decide whether the
    // group has to change.
    const bool hide = item->hideCondition && evalItemCondition(item->hideCondition, d);
    if (hide && isWindowShown(low)) forGroup(page, item, &showWindow, FALSE);
    if (!hide && !isWindowShown(low)) forGroup(page, item, &showWindow, TRUE);
    // A lock wins over the disable condition, which is then not evaluated.
    if (isControlLocked(d, item->controlId)) {
        forGroup(page, item, &enableWindow, FALSE);
        return 1;
    }
    const BOOL enable = !(item->disableCondition && evalItemCondition(item->disableCondition, d));
    if ((IsWindowEnabled(low) != FALSE) != (enable != FALSE)) forGroup(page, item, &enableWindow, enable);
    return 1;
}

}  // namespace

INT paperRangeUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    // The first pass writes nothing and answers 1 for an item.
    if (item == nullptr || d == nullptr || first) return item != nullptr;
    return paperRange(page, item, d);
}

INT paperRangeRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    return item && d ? paperRange(page, item, d) : 0;
}

INT paperRangeLock(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item) forGroup(page, item, &enableWindow, FALSE);
    return 1;
}

// --- The spinner item -------------------------------------------------------------

INT spinnerItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (item == nullptr || d == nullptr || first) return item != nullptr;
    return spinnerItemRefresh(page, item, d);
}

INT spinnerItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr || d == nullptr) return 0;
    RefreshItemState(page, item, d);
    const LONG v = setting(d, item);
    SetDlgItemInt(page, item->controlId, static_cast<UINT>(v), FALSE);
    // The trailing 0 keeps the spinner from rewriting the text just set.
    if (HWND control = GetDlgItem(page, item->controlId)) SendMessageW(control, SPM_SETVALUE, static_cast<WPARAM>(v), 0);
    return 1;
}

INT spinnerItemCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                       INT thumbPosition) noexcept {
    if (item == nullptr || d == nullptr || controlId != item->controlId) return 0;
    BOOL read = FALSE;
    const auto v = static_cast<LONG>(GetDlgItemInt(page, controlId, &read, FALSE));
    // Text that is no unsigned number is ignored. The comparison keeps the refresh's own write
    // from coming back as a change.
    if (!read || v == setting(d, item)) return 0;
    store(d, item, v);
    return 1;
}

}  // namespace uic
