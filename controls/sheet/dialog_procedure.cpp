// The dialog procedure of the host's triggered dialogs. Each open dialog
// pushes a frame holding what it changes in the PageData and a copy of the
// settings it opened with, so that Cancel returns to them and nested
// dialogs restore the one below. A thread keyboard hook turns F1 into a key
// message the dialog's items can answer.
#include "sheet/page_messages.h"

#include "controls/item_engine.h"
#include "controls/legacy_look.h"
#include "controls/module_frame.h"
#include "controls/pool.h"

#include <win/help.h>
#include <win/sync.h>
#include <win/user_dialogs.h>
#include <win/user_input.h>
#include <win/user_windows.h>

#include <cstring>

namespace uic {
namespace {

// Runs the modal dialogs opened from a page or from one another, with a stack of frames linked
// through savedDialogs. initDialog finds the PageData through the owner window, pushes a frame and
// takes a use of the keyboard hook; closeDialog undoes both, or WM_DESTROY does if no close came
// first. Edits go into the live settings, so OK merely drops the frame while Cancel copies the
// saved settings back. Popping the frame also removes the window property, after which the
// procedure ignores the dialog's remaining messages.
constexpr LPARAM kAltQualified = 1L << 29;
// In a keyboard hook's flags bit 29 is set while Alt is down and bit 31 when the key is being
// released.
constexpr LPARAM kReleased = static_cast<LPARAM>(1UL << 31);

LRESULT f1Hook(int code, WPARAM key, LPARAM flags) {
    HWND active = GetActiveWindow();
    // Only a plain press counts: a release, or F1 with Alt, Ctrl or Shift, goes on to the next
    // hook. The DWLP_USER test limits this to windows that have stored something there, as the
    // dialogs sharing this hook do with their PageData.
    if (code == HC_ACTION && key == VK_F1 && (flags & (kAltQualified | kReleased)) == 0 &&
        (GetKeyState(VK_CONTROL) & 0x8000) == 0 && (GetKeyState(VK_SHIFT) & 0x8000) == 0 && active &&
        GetWindowLongPtrW(active, DWLP_USER) != 0) {
        SendMessageW(active, WM_KEYDOWN, VK_F1, flags);
        // A nonzero result swallows the key, so the focused control does not receive F1 as well.
        return 1;
    }
    return CallNextHookEx(nullptr, code, key, flags);
}

bool pushFrame(HWND dialog, PageData* d, const PageDescription* trigger) {
    // One block holds the frame and, behind it, settingsLength bytes for the settings copy, so a
    // single PoolFree releases both.
    auto* frame = static_cast<SavedDialogFrame*>(PoolAlloc(sizeof(SavedDialogFrame) + d->settingsLength));
    if (frame == nullptr) return false;
    frame->tag = kSavedDialogTag;
    frame->headerSize = sizeof(SavedDialogFrame);
    // These three fields describe the page or dialog below and must be saved before they are
    // overwritten further down.
    frame->dialogItems = d->dialogItems;
    frame->currentWindow = d->currentWindow;
    frame->owner = d->owner;
    frame->previous = static_cast<SavedDialogFrame*>(d->savedDialogs);
    std::memcpy(savedSettings(frame), currentCopy(d), d->settingsLength);
    d->savedDialogs = frame;
    d->currentWindow = dialog;
    d->owner = dialog;
    d->dialogItems = &trigger->templateId;
    return true;
}

SavedDialogFrame* topFrame(PageData* d) {
    auto* frame = static_cast<SavedDialogFrame*>(d->savedDialogs);
    return frame && frame->tag == kSavedDialogTag ? frame : nullptr;
}

void popFrame(HWND dialog, PageData* d) {
    SavedDialogFrame* frame = topFrame(d);
    if (frame == nullptr) return;
    d->dialogItems = frame->dialogItems;
    d->currentWindow = frame->currentWindow;
    d->owner = frame->owner;
    d->savedDialogs = frame->previous;
    // EndDialog leads to a WM_DESTROY. With the property gone that message finds no PageData, so
    // the hook is not released and the frame below not popped a second time.
    RemovePropW(dialog, reinterpret_cast<LPCWSTR>(kPageDataProperty));
    PoolFree(frame);
}

BOOL initDialog(HWND dialog, const PageDescription* trigger) {
    // The new dialog has no PageData property of its own yet, so the data comes from its owner.
    HWND owner = GetWindow(dialog, GW_OWNER);
    PageData* d = owner ? pageDataOf(owner) : nullptr;
    if (d == nullptr || trigger == nullptr) return FALSE;
    SetPropW(dialog, reinterpret_cast<LPCWSTR>(kPageDataProperty), d);
    SetPropW(dialog, reinterpret_cast<LPCWSTR>(kItemTableProperty), const_cast<LONG*>(&trigger->templateId));
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
    if (!pushFrame(dialog, d, trigger)) {
        // Without the property the coming WM_DESTROY is ignored; otherwise it would release a hook
        // use never taken and pop the frame of the dialog below.
        RemovePropW(dialog, reinterpret_cast<LPCWSTR>(kPageDataProperty));
        EndDialog(dialog, 0);
        return FALSE;
    }
    holdKeyboardHook(d);
    // The frame's settings copy was taken before this count goes up.
    if (trigger->openCounter != kNoSetting && decodeSetting(d, trigger->openCounter) >= 0)
        setCurrentValue(d, trigger->openCounter, getCurrentValue(d, trigger->openCounter) + 1);
    expandHashText(dialog, d);
    prepareControls(dialog, d, trigger, true);
    if (HWND help = GetDlgItem(dialog, kHelpCommand)) expandHashText(help, d);
    if (trigger->pageEventId > 0)
        raisePageEvent(dialog, d, trigger->templateId, trigger->pageEventId, IE_CREATED, 0, trigger);
    createItems(dialog, d, trigger);
    refreshItems(dialog, d, trigger, nullptr);
    uiAttachLegacyLook(dialog, WM_INITDIALOG, 0);
    return TRUE;
}

// OK or Cancel, after the page event allowed it.
void closeDialog(HWND dialog, PageData* d, const PageDescription* trigger, bool ok) {
    // 2 stands for Cancel and 1 for OK, the same values the page event is asked with before
    // closing.
    LONG closeCode = 2;
    INT_PTR dialogResult = 0;
    if (ok) {
        // Any answer but 1 leaves the dialog open, with its frame and hook use still in place.
        if (asksConditions(dialog) && conditionMessage(d, 3, 0) != 1) return;
        closeCode = 1;
        dialogResult = 1;
    } else if (SavedDialogFrame* frame = topFrame(d)) {
        // Must come before popFrame, which frees the saved copy.
        std::memcpy(currentCopy(d), savedSettings(frame), d->settingsLength);
    }
    cancelSheetTooltip(d);
    destroyItems(dialog, d, trigger, closeCode);
    releaseKeyboardHook(d);
    popFrame(dialog, d);
    EndDialog(dialog, dialogResult);
}

bool queryLoad(HWND dialog, PageData* d, const PageDescription* trigger, LONG value) {
    // Without a page event nobody can object, so closing is allowed; otherwise a zero answer keeps
    // the dialog open.
    if (trigger->pageEventId <= 0) return true;
    return raisePageEvent(dialog, d, trigger->templateId, trigger->pageEventId, IE_QUERYLOAD, value, trigger) != 0;
}

void dialogCommand(HWND dialog, PageData* d, const PageDescription* trigger, INT id, INT code, INT value) {
    cancelSheetTooltip(d);
    if (id == IDOK || id == IDCANCEL) {
        if (queryLoad(dialog, d, trigger, id == IDOK ? 1 : 2)) closeDialog(dialog, d, trigger, id == IDOK);
        return;
    }
    if (id == kApplyCommand) {
        if (asksConditions(dialog) && conditionMessage(d, 3, 0) != 1) return;
        // Apply moves the point Cancel returns to. A setting opened at 3, changed to 5, applied,
        // then changed to 7 goes back to 5.
        if (SavedDialogFrame* frame = topFrame(d)) std::memcpy(savedSettings(frame), currentCopy(d), d->settingsLength);
        return;
    }
    // Only commands that sharedCommand does not claim reach the controls.
    if (sharedCommand(dialog, d, trigger, id)) return;
    routeControlCommand(dialog, d, trigger, id, code, value);
}

}  // namespace

void holdKeyboardHook(PageData* d) noexcept {
    // One hook serves all holders on this thread. Two nested dialogs raise the count to 2, and the
    // hook goes when the second release brings it to 0.
    if (d->keyboardHook == nullptr)
        d->keyboardHook = SetWindowsHookExW(WH_KEYBOARD, &f1Hook, nullptr, GetCurrentThreadId());
    // A hook that could not be installed is not counted, and releaseKeyboardHook then returns at
    // its null test.
    if (d->keyboardHook) ++d->keyboardHookUses;
}

void releaseKeyboardHook(PageData* d) noexcept {
    if (d->keyboardHook == nullptr || --d->keyboardHookUses > 0) return;
    UnhookWindowsHookEx(d->keyboardHook);
    d->keyboardHook = nullptr;
    d->keyboardHookUses = 0;
}

INT_PTR CALLBACK triggeredDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    // Handled before the property lookup, because initDialog is what sets the property.
    if (message == WM_INITDIALOG) return initDialog(dialog, reinterpret_cast<const PageDescription*>(lParam));
    auto* d = static_cast<PageData*>(GetPropW(dialog, reinterpret_cast<LPCWSTR>(kPageDataProperty)));
    if (d == nullptr || d->tag != kPageDataTag) return 0;
    const PageDescription* trigger = windowDescription(dialog);
    if (trigger == nullptr) return 0;
    INT_PTR painted = 0;
    if (itemPaintMessage(dialog, d, trigger, message, wParam, lParam, painted)) return painted;
    // Key messages are offered to helpMessage only while versionQuery is 0; other messages always
    // are.
    if (message != WM_KEYDOWN || Module().versionQuery == 0) {
        LONG_PTR helped = 0;
        if (helpMessage(dialog, d, trigger, message, wParam, lParam, helped)) {
            // The request was recognised but brought no help, so the contents are shown instead.
            // Keys get no such fallback.
            if (helped == 0 && message != WM_KEYDOWN) sheetHelp(d, dialog, HELP_CONTENTS, 0);
            return TRUE;
        }
    }
    switch (message) {
    case WM_CLOSE:
        // The title bar's close button is Cancel, with its whole close
        // sequence: the settings return and the frame and hook go.
        dialogCommand(dialog, d, trigger, IDCANCEL, 0, 0);
        return TRUE;
    case WM_SYSCOLORCHANGE:
        if (Module().legacyLook) BuildLegacyColours(Module().instance);
        return 0;
    case WM_DESTROY:
        // A dialog that goes without OK or Cancel (its owner went) still
        // gives its frame and its share of the hook back, as Cancel would.
        uiAttachLegacyLook(dialog, WM_DESTROY, 0);
        // Reached only if closeDialog has not run, since that removes the property checked above.
        if (SavedDialogFrame* frame = topFrame(d)) std::memcpy(currentCopy(d), savedSettings(frame), d->settingsLength);
        destroyItems(dialog, d, trigger, 2);
        releaseKeyboardHook(d);
        popFrame(dialog, d);
        return 0;
    case WM_COMMAND: dialogCommand(dialog, d, trigger, LOWORD(wParam), HIWORD(wParam), 0); return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        cancelSheetTooltip(d);
        auto bar = reinterpret_cast<HWND>(lParam);
        // A scroll message without a control window comes from the dialog's own bar and is routed
        // as id 0. The cast keeps the sign of the position: 0xFFFF arrives as -1.
        routeControlCommand(dialog, d, trigger, bar ? GetDlgCtrlID(bar) : 0, LOWORD(wParam),
                            static_cast<SHORT>(HIWORD(wParam)));
        return TRUE;
    }
    case WM_SYSCOMMAND: cancelSheetTooltip(d); return 0;
    default: return 0;
    }
}

}  // namespace uic
