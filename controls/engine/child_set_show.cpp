// Showing and hiding child item sets: a set's controls are made from its
// template the first time it is shown; afterwards hiding puts their texts
// aside (so mnemonics and check boxes of a hidden set answer no keys) and
// showing gives them back.
#include "engine/child_set_parts.h"

#include "controls/item_engine.h"
#include "controls/pool.h"
#include "templates/rtl_rules.h"
#include "templates/template_walk.h"

#include <win/strings.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_messages.h>

namespace uic {
namespace {

// Brings each child item set from what its owner wants to what the window shows. SyncChildSets
// compares the wanted and shown marks and lets showSet make, show or hide the controls;
// RepaintChildSets redraws sets already on display. The state of a set carries everything between
// calls: its control array, the saved texts and the visibility and enabled state that hideControl
// records and showControl reads back. Controls are made once and then only hidden, so their
// windows outlive a hide.
constexpr int kClassNameLength = 64;

// With first equal to 1 the page event goes out before the items run, so a listener hears of the
// new controls before an item touches them. The value is also handed to itemUpdate, and 0 stands
// for an ordinary update.
void runSetItems(ChildSetState& s, HWND window, PageData* d, INT first) {
    if (first == 1 && s.set->pageEventId > 0) {
        const PageDescription description = eventDescription(*s.set);
        raisePageEvent(window, d, s.set->templateId, s.set->pageEventId, IE_CREATED, 0, &description);
    }
    for (DWORD i = 0; s.set->items && i < s.set->itemCount; ++i) itemUpdate(window, &s.set->items[i], d, first);
}

bool createControls(ChildSetState& s, HWND window, PageData* d) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    const auto walk = walkTemplate(
        templateResource(d->resourceInstance, MAKEINTRESOURCEW(static_cast<WORD>(s.templateId & 0xFFFF))));
    if (!walk) return false;
    const size_t count = walk->controls.size();
    // A template without controls still asks for one byte, so null means only that the pool
    // failed. Such a set counts as created, with a count of 0.
    auto* controls = static_cast<ChildControl*>(PoolAlloc(count ? count * sizeof(ChildControl) : 1));
    if (controls == nullptr) return false;
    for (size_t i = 0; i < count; ++i) controls[i] = ChildControl{};
    s.controls = controls;
    s.controlCount = static_cast<LONG>(count);
    RECT origin{walk->header.x, walk->header.y, 0, 0};
    MapDialogRect(window, &origin);
    RtlItemMatcher matcher(s.set->items, s.set->itemCount);
    for (size_t i = 0; i < count; ++i) {
        const TemplateControl& c = walk->controls[i];
        // Taken from the template's style because showControl reads it on the first showing,
        // before any hideControl has recorded a live state. Without it a control the template
        // disables would not be told from the others.
        controls[i].enabledState = (c.style & WS_DISABLED) ? 0 : 1;
        controls[i].window =
            createTemplateControl(window, c, d->resourceInstance, d, matcher, font, {origin.left, origin.top});
        if (controls[i].window && s.restricted) EnableWindow(controls[i].window, FALSE);
    }
    s.created = 1;
    return true;
}

// A disabled control may refuse its text: enabled around the call.
template <class Step>
void withEnabled(HWND control, Step step) {
    const bool disabled = IsWindowEnabled(control) == FALSE;
    if (disabled) EnableWindow(control, TRUE);
    step();
    if (disabled) EnableWindow(control, FALSE);
}

// Controls that take typed characters, such as edits, keep their text because it is the user's
// input. A static with SS_NOPREFIX has no mnemonic to silence, so it keeps its text too.
bool keepsText(HWND control) {
    const auto code = static_cast<UINT>(SendMessageW(control, WM_GETDLGCODE, 0, 0));
    if (code & DLGC_WANTCHARS) return true;
    return (code & DLGC_STATIC) && (GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX);
}

void hideControl(ChildControl& c) {
    if (c.window == nullptr) return;
    // Both states must be read before the control is hidden and disabled below, or showControl
    // would restore the hidden state.
    c.wasVisible = (GetWindowLongW(c.window, GWL_STYLE) & WS_VISIBLE) ? 1 : 0;
    c.enabledState = IsWindowEnabled(c.window) ? 1 : 0;
    ShowWindow(c.window, SW_HIDE);
    if (!keepsText(c.window)) {
        withEnabled(c.window, [&] {
            const int length = GetWindowTextLengthW(c.window);
            PoolFree(c.savedText);
            // One more than the length leaves room for the terminating null: "Collate" has 7
            // characters and takes 8.
            c.savedText = static_cast<WCHAR*>(PoolAlloc(sizeof(WCHAR) * (static_cast<SIZE_T>(length) + 1)));
            if (c.savedText) GetWindowTextW(c.window, c.savedText, length + 1);
            SetWindowTextW(c.window, u"");
        });
    }
    EnableWindow(c.window, FALSE);
}

void showControl(ChildControl& c, bool restricted) {
    if (c.window == nullptr) return;
    if (c.savedText) {
        withEnabled(c.window, [&] { SetWindowTextW(c.window, c.savedText); });
        PoolFree(c.savedText);
        c.savedText = nullptr;
    }
    if (c.wasVisible) ShowWindow(c.window, SW_SHOW);
    // A restricted sheet keeps every control of its sets read-only, as the
    // lock pass keeps the page's own.
    EnableWindow(c.window, c.enabledState && !restricted);
}

void showSet(ChildSetState& s, HWND window, PageData* d, bool show) {
    if (s.templateId == 0) return;
    if (!show) {
        for (LONG i = 0; s.created && i < s.controlCount; ++i) hideControl(s.controls[i]);
        return;
    }
    // A failed creation leaves created at 0, so neither the event nor the items run here. Another
    // attempt comes only when the set is hidden and wanted again, since the caller marks it shown
    // either way.
    if (!s.created) {
        if (!createControls(s, window, d)) return;
        runSetItems(s, window, d, 1);
    }
    for (LONG i = 0; i < s.controlCount; ++i) showControl(s.controls[i], s.restricted != 0);
    runSetItems(s, window, d, 0);
    // The item updates just above may have enabled controls, so a restricted set is disabled once
    // more after them.
    if (s.restricted == 0) return;
    for (LONG i = 0; i < s.controlCount; ++i)
        if (s.controls[i].window) EnableWindow(s.controls[i].window, FALSE);
}

// SS_LEFT is 0, so a left-aligned static fails the style test, while a centred one (SS_CENTER, 1)
// passes.
bool redrawnClass(HWND control) {
    WCHAR name[kClassNameLength] = {};
    GetClassNameW(control, name, kClassNameLength);
    if (lstrcmpiW(name, u"msctls_trackbar32") == 0) return true;
    return lstrcmpiW(name, u"static") == 0 && (GetWindowLongW(control, GWL_STYLE) & 0xF) != 0;
}

}  // namespace

void SyncChildSets(HWND window, PageData* d) noexcept {
    if (d == nullptr) return;
    StatesLock states(window);
    // The states are taken in list order, each finished before the next. A set that is not allowed
    // is skipped whole, so withdrawing permission from a shown set does not hide it.
    states.each([&](ChildSetState& s) {
        if (!s.allowed) return;
        if (s.wanted && !s.shown) {
            showSet(s, window, d, true);
            s.shown = 1;  // also when its controls could not be made
        } else if (!s.wanted && s.shown) {
            showSet(s, window, d, false);
            s.shown = 0;
        }
    });
}

void RepaintChildSets(HWND window, PageData* d, LONG flag) noexcept {
    (void)d;
    StatesLock states(window);
    states.each([&](ChildSetState& s) {
        if (!s.created || !s.allowed || !s.shown) return;
        HWND focused = nullptr;
        for (LONG i = 0; i < s.controlCount; ++i) {
            HWND control = s.controls[i].window;
            if (control == nullptr || !IsWindowVisible(control)) continue;
            if (GetFocus() == control) focused = control;
            if (flag != 0 && !redrawnClass(control)) continue;
            ShowWindow(control, SW_HIDE);
            ShowWindow(control, SW_SHOWNA);
        }
        // Hiding a focused control can cost it the focus, so it is given back once the whole set
        // is redrawn.
        if (focused && GetFocus() != focused) SetFocus(focused);
    });
}

}  // namespace uic
